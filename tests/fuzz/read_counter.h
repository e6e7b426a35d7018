// Counts the renderers' stream reads, seeks and plots in the fuzz build. Force-included into
// the renderers' own sources there, it routes getc_unlocked, fread, fseeko and putpixel
// through counting wrappers around the real calls, so a harness can prove that no input
// makes a renderer read or seek past the end of its file, move backwards, or plot outside
// image_clip. (glibc inlines getc_unlocked, so a link-time wrap would miss it.)
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdio>

struct read_counts {
  size_t calls;          // getc_unlocked and fread calls on image_stream
  size_t bytes;          // bytes those calls delivered
  size_t ends;           // calls that met the end of the file (EOF, or a block that came up short)
  size_t seeks;          // fseeko calls
  size_t skipped;        // bytes the seeks moved forward over
  size_t backward;       // seeks that moved the read position back, or failed
  size_t plots;          // putpixel calls
  size_t plots_outside;  // of them, at a point outside image_clip or the screen
};
extern read_counts image_reads;

int counted_getc(FILE* stream);
size_t counted_fread(void* block, size_t size, size_t count, FILE* stream);
int counted_fseeko(FILE* stream, off_t offset, int whence);
void counted_putpixel(int x, int y, int color);

#define getc_unlocked(stream) counted_getc(stream)
#define fread(block, size, count, stream) counted_fread(block, size, count, stream)
#define fseeko(stream, offset, whence) counted_fseeko(stream, offset, whence)
#define putpixel(x, y, color) counted_putpixel(x, y, color)
