// The graphics library the program draws with: a 640 x 480 screen of 16 colour indices.
// Names and constants are the classic BGI ones the program was written against; the
// implementation is our own frame store (core/graphics.cpp), shown by a backend.
#pragma once
#include <cstdint>

enum graphics_drivers { DETECT = 0, VGA = 9 };
enum graphics_modes { VGAHI = 2 };

// initgraph's outcome, as graphresult reports it.
enum graphics_errors {
  grOk = 0,
  grNoInitGraph = -1,  // drawing asked for before the screen was opened
  grNotDetected = -2,  // the window could not be opened (the backend's reason says why)
};

enum font_names { DEFAULT_FONT = 0, SMALL_FONT = 2 };
enum text_directions { HORIZ_DIR = 0, VERT_DIR = 1 };
enum fill_patterns { EMPTY_FILL = 0, SOLID_FILL = 1 };

constexpr int MAXCOLORS = 15;

// A palette record: `size` leading entries of `colors` are applied; each entry is a
// 6-bit rgbRGB display colour, and a negative entry leaves its index unchanged.
struct palettetype {
  unsigned char size;
  signed char colors[MAXCOLORS + 1];
};

// Opens the 640 x 480, 16-colour screen. *graphdriver DETECT asks for detection; the
// detected driver and mode are written back. The path is accepted and not needed.
void initgraph(int16_t* graphdriver, int16_t* graphmode, const char* pathtodriver);
int graphresult();  // code of the last initgraph, reset to grOk once read
const char* grapherrormsg(int errorcode);
void closegraph();

void clearviewport();  // whole screen to colour 0
void setallpalette(const palettetype* palette);
void setcolor(int color);
void setfillstyle(int pattern, int color);

void bar(int left, int top, int right, int bottom);  // filled, no outline
void line(int x1, int y1, int x2, int y2);
void rectangle(int left, int top, int right, int bottom);
void putpixel(int x, int y, int color);
unsigned getpixel(int x, int y);

void settextstyle(int font, int direction, int charsize);
void outtextxy(int x, int y, const char* text);  // (x, y) is the text's top-left corner
int textheight(const char* text);
