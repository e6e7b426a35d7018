// The program's shared state: the module-level variables that its pieces hand each other.
// Every one lives for the whole run; those without an initial value start at 0.
#pragma once
#include <cstdint>
#include <cstdio>

// Image placement, set by a caller before each renderer call.
extern const char* image_name;  // file name in the current directory
extern int16_t icon_x;          // column of an icon's left edge
extern int16_t icon_y;          // an icon's top row is drawn two rows below it
extern int16_t picture_x;       // column of a picture's left edge
extern int16_t picture_y;       // a picture's top row is drawn one row above it
extern FILE* image_stream;      // the one image file open at a time, inside one renderer call

// A rectangle of screen pixels, its edges included.
struct screen_area {
  int16_t left, top, right, bottom;
};
constexpr screen_area whole_screen = {0, 0, 639, 479};
// Where the renderers may plot: the whole screen, except while a lesson keeps its icons and
// picture inside the picture area.
extern screen_area image_clip;

// Text cursor of text_at: the top-left corner of the next line.
extern int16_t text_x;
extern int16_t text_y;

// Start-up and main loop.
extern int16_t graph_driver;  // initgraph's driver request (DETECT), written back by it
extern int16_t graph_mode;    // initgraph's mode, written back by it
extern int16_t key_code;      // the main loop's last key byte; the loop runs while it is not ESC

// Letter selection: the cell (1 for A .. 26 for Z) where a poll last saw the pointer, 0 before.
extern int16_t selected_letter;
