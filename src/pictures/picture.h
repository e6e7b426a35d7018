// Draws the 4-bit picture file image_name with its left edge at picture_x and its top row
// one row above picture_y, after checking its size against the free memory (a failed
// check shows why, waits for a key and ends the program). Uses icon_x and icon_y as cursors.
#pragma once

void show_picture();
