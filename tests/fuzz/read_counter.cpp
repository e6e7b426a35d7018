// The counting wrappers. The header's macros are taken back here, so these call the real ones.
#include "read_counter.h"
#undef getc_unlocked
#undef fread

read_counts image_reads;

namespace {
void count_call(size_t delivered, bool met_end) {
  if (image_reads.ends > 0) ++image_reads.after_end;
  ++image_reads.calls;
  image_reads.bytes += delivered;
  if (met_end) ++image_reads.ends;
}
}  // namespace

int counted_getc(FILE* stream) {
  const int byte = getc_unlocked(stream);
  count_call(byte == EOF ? 0 : 1, byte == EOF);
  return byte;
}

size_t counted_fread(void* block, size_t size, size_t count, FILE* stream) {
  const size_t got = fread(block, size, count, stream);
  ++image_reads.blocks;
  count_call(got * size, got < count);
  return got;
}
