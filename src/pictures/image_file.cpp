#include "pictures/image_file.h"

#include <algorithm>
#include <cstdio>

#include "platform/files.h"
#include "platform/graphics.h"
#include "shared/shared.h"

// Single bytes come through getc_unlocked: the program has one thread, so the stream needs
// no lock taken for every byte.

namespace {
uint64_t file_size;  // as opening found it
uint64_t position;   // the read position, kept here so that a move to it costs no seek

// A 2- or 4-byte field, least significant byte first.
template <typename field_type>
bool read_little_endian(field_type& field) {
  if (!bytes_left(sizeof field)) return false;
  uint32_t value = 0;
  for (unsigned i = 0; i < sizeof field; ++i) {
    const int byte = getc_unlocked(image_stream);
    if (byte == EOF) return false;
    value |= static_cast<uint32_t>(byte) << (8 * i);
  }
  position += sizeof field;
  field = static_cast<field_type>(value);
  return true;
}
}  // namespace

bool open_image() {
  file_size = 0;
  position = 0;
  image_stream = open_data_file(image_name, &file_size);
  // A stream made from a descriptor does not know its offset until it has seeked once; once
  // it does, a seek to a place already in its buffer costs no system call.
  if (image_stream != nullptr) fseeko(image_stream, 0, SEEK_SET);
  return image_stream != nullptr;
}

void close_image() {
  if (image_stream != nullptr) fclose(image_stream);
  image_stream = nullptr;
}

bool read_field(uint8_t& field) {
  return read_little_endian(field);
}
bool read_field(uint16_t& field) {
  return read_little_endian(field);
}
bool read_field(uint32_t& field) {
  return read_little_endian(field);
}
bool read_field(int32_t& field) {
  return read_little_endian(field);
}

uint64_t read_position() {
  return position;
}

bool move_to(uint64_t offset) {
  if (offset == position) return true;
  if (offset < position || offset > file_size) return false;
  if (fseeko(image_stream, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  position = offset;
  return true;
}

bool bytes_left(uint64_t count) {
  return position <= file_size && count <= file_size - position;
}

void draw_nibble_rows(int16_t& column, int16_t& row, int32_t left, int32_t first_row, int row_step,
                      int32_t width, int32_t rows) {
  const uint64_t start = position;
  const uint64_t stride = row_bytes(width);
  // The columns and rows to plot: the image's rectangle within image_clip, itself kept to
  // the screen. Positions are counted in 32 bits, so none wraps round onto the screen.
  const int32_t first_column = std::max<int32_t>({left, image_clip.left, 0});
  const int32_t last_column = std::min<int32_t>({left + width - 1, image_clip.right, 639});
  const int32_t top = std::max<int32_t>(image_clip.top, 0);
  const int32_t bottom = std::min<int32_t>(image_clip.bottom, 479);
  if (first_column > last_column || top > bottom) return;
  // Row k lands on first_row + k * row_step; the k whose rows lie from top to bottom.
  const int32_t k_from = std::max<int32_t>(0, row_step > 0 ? top - first_row : first_row - bottom);
  const int32_t k_to = std::min<int32_t>(rows - 1, row_step > 0 ? bottom - first_row : first_row - top);
  // The bytes of each row that hold the columns to plot.
  const int32_t first_byte = (first_column - left) / 2;
  const int32_t last_byte = (last_column - left) / 2;
  for (int32_t k = k_from; k <= k_to; ++k) {
    if (!move_to(start + k * stride + first_byte)) return;
    row = static_cast<int16_t>(first_row + k * row_step);
    for (int32_t b = first_byte; b <= last_byte; ++b) {
      const int byte = getc_unlocked(image_stream);
      if (byte == EOF) return;
      const int32_t x = left + 2 * b;  // the high nibble's column, the low one's is x + 1
      if (x >= first_column) {
        column = static_cast<int16_t>(x);
        putpixel(column, row, byte >> 4);
      }
      if (x + 1 <= last_column) {
        column = static_cast<int16_t>(x + 1);
        putpixel(column, row, byte & 15);
      }
    }
    position += last_byte - first_byte + 1;
  }
}
