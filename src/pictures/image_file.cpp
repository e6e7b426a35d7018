#include "pictures/image_file.h"

#include <cstdio>

#include "platform/graphics.h"
#include "shared/shared.h"

// Single bytes come through getc_unlocked: the program has one thread, so the stream needs
// no lock taken for every byte.

bool read_block(unsigned char* block, size_t size) {
  return fread(block, 1, size, image_stream) == size;
}

bool skip_bytes(uint64_t count) {
  for (; count > 0; --count)
    if (getc_unlocked(image_stream) == EOF) return false;
  return true;
}

void close_image() {
  if (image_stream != nullptr) fclose(image_stream);
  image_stream = nullptr;
}

void draw_nibble_rows(int16_t& column, int16_t& row, int16_t left, int32_t first_row, int row_step,
                      int32_t width, int32_t rows) {
  const int32_t pixel_bytes = (width + 1) / 2;
  const int32_t padding = 4 * ((width + 7) / 8) - pixel_bytes;
  // The cursors are 16-bit like every screen coordinate. Placements and sides stay within
  // 16 bits, so a cursor that wraps lands far off the screen, where putpixel draws nothing.
  row = static_cast<int16_t>(first_row);
  for (int32_t k = 0; k < rows; ++k, row = static_cast<int16_t>(row + row_step)) {
    column = left;
    for (int32_t pixels_left = width; pixels_left > 0; pixels_left -= 2) {
      const int byte = getc_unlocked(image_stream);
      if (byte == EOF) return;
      putpixel(column, row, byte >> 4);
      if (pixels_left == 1) break;  // the low nibble of an odd row's last byte is padding
      column = static_cast<int16_t>(column + 1);
      putpixel(column, row, byte & 15);
      column = static_cast<int16_t>(column + 1);
    }
    for (int32_t p = 0; p < padding; ++p) {
      if (getc_unlocked(image_stream) == EOF) return;
    }
  }
}
