// Reading the image file that a renderer has open as image_stream. The size that opening
// learns bounds every read: headers are read field by field and refused where the file ends,
// the read position only moves forward and only within the file (with a seek, however far),
// and a pixel array is drawn only once it is known to lie wholly inside the file.
#pragma once
#include <cstdint>

// A side longer than this cannot be placed in 16-bit screen coordinates.
constexpr int32_t largest_image_side = 32767;

// Opens image_name as image_stream at offset 0; false when no regular file opens.
bool open_image();
// Closes image_stream if it is open and forgets it.
void close_image();

// Reads one little-endian field of the field's own width; false, with nothing read, when
// the file holds fewer bytes than that from the read position.
bool read_field(uint8_t& field);
bool read_field(uint16_t& field);
bool read_field(uint32_t& field);
bool read_field(int32_t& field);

uint64_t read_position();  // bytes from the start of the file
// Moves the read position forward to `offset` bytes from the start; false, with nothing
// moved, for an offset behind the read position or past the end of the file.
bool move_to(uint64_t offset);
// True when the file holds at least `count` bytes from the read position on.
bool bytes_left(uint64_t count);

// Bytes a row of `width` 4-bit pixels takes in the file: padded to a multiple of 4.
inline uint64_t row_bytes(int32_t width) {
  return 4 * ((uint64_t{static_cast<uint32_t>(width)} + 7) / 8);
}

// Draws the pixel array that starts at the read position: `rows` rows of `width` 4-bit
// pixels (1 to largest_image_side each) in file order, the first on screen row first_row,
// each next one row_step (+1 or -1) further, from column `left`. Within a byte the high
// nibble is the left pixel. Only pixels inside image_clip are plotted and only their bytes
// read: rows and parts of rows outside it are passed with a seek. column and row are the
// cursors and hold scratch values afterwards. The caller has made sure that the whole
// array lies inside the file; drawing stops should the file turn out shorter.
void draw_nibble_rows(int16_t& column, int16_t& row, int32_t left, int32_t first_row, int row_step,
                      int32_t width, int32_t rows);
