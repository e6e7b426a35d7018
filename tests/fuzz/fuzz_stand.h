// What both fuzz harnesses share: the headless stand with the graphics screen open, an
// in-memory file (memfd) that holds each input under a path the renderer opens like any
// other, and the checks every input must pass.
#pragma once
#include <cstddef>
#include <cstdint>

// Once per process: the screen open, the free-memory figure as high as it goes (so that no
// picture a 16-bit screen can place fails the memory check), the input file made.
void fuzz_stand_start();
// The input as the file's whole content; image_name names it; an empty frame store and
// palette; the read counts at zero.
void fuzz_stand_load(const uint8_t* data, size_t size);
// After a renderer call: the file is closed, no descriptor was left open, no read met the end
// of the file (the renderer tests every read against the size opening learnt), the read
// position only moved forward and never past the end (bytes read and seeked over together at
// most the file's size), and every pixel plotted lay inside image_clip, each at most once.
void fuzz_stand_check(size_t size);
// Aborts with a message unless `condition`, so that libFuzzer saves the input.
void fuzz_require(bool condition, const char* what);
// True when a pixel outside columns [left, right] x rows [top, bottom] is not 0.
bool fuzz_ink_outside(int left, int top, int right, int bottom);
