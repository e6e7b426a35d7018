// The letter board: the bar of letter cells A to Z, the picture frame and the instructions.
#pragma once

void draw_board();          // clears the screen and draws the whole board
void draw_frame();          // the picture frame in colour 14, which it leaves current
void clear_picture_area();  // the inside of the frame back to colour 0
