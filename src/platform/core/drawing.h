// What the drawing calls of the platform core share among themselves: clipped plotting
// into the frame store and the state that initgraph puts back. Not for the program.
#pragma once
#include <cstdint>

void frame_load_startup_palette();

// False, and graphresult then reports grNoInitGraph, while the screen is not open:
// like the classic library, nothing is drawn before initgraph or after closegraph.
bool drawing_allowed();

// Clipped to the screen; coordinates are 64-bit so that far-off points cannot overflow.
void plot(int64_t x, int64_t y, uint8_t colour);
void fill_rect(int64_t left, int64_t top, int64_t right, int64_t bottom, uint8_t colour);  // inclusive
void draw_line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t colour);            // both ends drawn

extern uint8_t drawing_colour;  // setcolor's colour, 0-15

void text_style_reset();  // DEFAULT_FONT, HORIZ_DIR, size 1
