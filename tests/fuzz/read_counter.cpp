// The counting wrappers. The header's macros are taken back here, so these call the real ones.
#include "read_counter.h"
#undef getc_unlocked
#undef fread
#undef fseeko
#undef putpixel

#include "platform/graphics.h"
#include "shared/shared.h"

read_counts image_reads;

namespace {
void count_call(size_t delivered, bool met_end) {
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
  count_call(got * size, got < count);
  return got;
}

int counted_fseeko(FILE* stream, off_t offset, int whence) {
  const off_t before = ftello(stream);
  const int result = fseeko(stream, offset, whence);
  const off_t after = ftello(stream);
  ++image_reads.seeks;
  if (result != 0 || before < 0 || after < before)
    ++image_reads.backward;
  else
    image_reads.skipped += static_cast<size_t>(after - before);
  return result;
}

void counted_putpixel(int x, int y, int color) {
  ++image_reads.plots;
  const screen_area& clip = image_clip;
  if (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom || x < 0 || x > 639 || y < 0 ||
      y > 479)
    ++image_reads.plots_outside;
  putpixel(x, y, color);
}
