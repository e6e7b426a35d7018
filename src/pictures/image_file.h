// Reading the image file that a renderer has open as image_stream: header blocks with
// their little-endian fields, and rows of 4-bit pixels plotted as their bytes arrive.
#pragma once
#include <cstddef>
#include <cstdint>

// A side longer than this cannot be placed in 16-bit screen coordinates.
constexpr int32_t largest_image_side = 32767;

inline uint16_t le16(const unsigned char* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}
inline uint32_t le32(const unsigned char* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
inline int32_t le32_signed(const unsigned char* bytes) {
  return static_cast<int32_t>(le32(bytes));
}

// Reads size bytes into block; false when the file ends first.
bool read_block(unsigned char* block, size_t size);
// Moves the read position `count` bytes on, by reading past them; false when the file ends
// first. The headers' offsets only ever point forward, and reading on within the stream's
// buffer saves the seek and buffer refill that fseek would cost for every icon.
bool skip_bytes(uint64_t count);
// Closes image_stream if it is open and forgets it.
void close_image();

// Draws `rows` rows of `width` 4-bit pixels (1 to largest_image_side each) in file order:
// the first on screen row first_row, each next one row_step (+1 or -1) further. Within a row
// the high nibble is the left pixel; exactly `width` pixels are plotted from column `left`,
// and each row's padding up to a multiple of 4 bytes is skipped. column and row are the
// cursors and hold scratch values afterwards. Stops where the file's data ends.
void draw_nibble_rows(int16_t& column, int16_t& row, int16_t left, int32_t first_row, int row_step,
                      int32_t width, int32_t rows);
