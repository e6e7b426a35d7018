// Counts the renderers' stream reads in the fuzz build. Force-included into the renderers'
// own sources there, it routes getc_unlocked and fread through counting wrappers around the
// real calls on the real stream, so a harness can prove that no input makes a renderer read
// on past the end of its file. (glibc inlines getc_unlocked, so a link-time wrap would miss it.)
#pragma once
#include <cstddef>
#include <cstdio>

struct read_counts {
  size_t calls;      // getc_unlocked and fread calls on image_stream
  size_t blocks;     // of them, fread calls (the header blocks)
  size_t bytes;      // bytes those calls delivered
  size_t ends;       // calls that met the end of the file (EOF, or a block that came up short)
  size_t after_end;  // calls made after one had met the end
};
extern read_counts image_reads;

int counted_getc(FILE* stream);
size_t counted_fread(void* block, size_t size, size_t count, FILE* stream);

#define getc_unlocked(stream) counted_getc(stream)
#define fread(block, size, count, stream) counted_fread(block, size, count, stream)
