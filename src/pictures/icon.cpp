#include "pictures/icon.h"

#include <cstdint>
#include <cstring>

#include "pictures/display_palette.h"
#include "pictures/image_file.h"
#include "platform/files.h"
#include "shared/shared.h"

namespace {

constexpr size_t directory_size = 6;  // idReserved, idType, idCount
constexpr size_t entry_size = 16;     // one directory entry
constexpr size_t bitmap_header_size = 40;
const unsigned char png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Reads the directory and the first image's bitmap header, checks that the image is one
// this renderer can draw as stored, and leaves the read position on its colour bitmap.
// The header is authoritative for the layout; the directory entry must agree with it, so
// an entry width or height of 0 (which the format reads as 256) draws nothing.
bool read_icon_image(int32_t* width, int32_t* height) {
  unsigned char directory[directory_size + entry_size];
  if (!read_block(directory, sizeof directory)) return false;
  const uint16_t image_count = le16(directory + 4);
  if (le16(directory) != 0 || le16(directory + 2) != 1 || image_count == 0) return false;
  const unsigned char* entry = directory + directory_size;
  const int32_t entry_width = entry[0];
  const int32_t entry_height = entry[1];
  const uint32_t image_offset = le32(entry + 12);
  if (image_offset < directory_size + entry_size * image_count) return false;

  unsigned char header[bitmap_header_size];
  if (!skip_bytes(image_offset - sizeof directory) || !read_block(header, sizeof header)) return false;
  if (memcmp(header, png_signature, sizeof png_signature) == 0) return false;
  const uint32_t header_size = le32(header);
  const int32_t bitmap_width = le32_signed(header + 4);
  const int32_t bitmap_height = le32_signed(header + 8);  // the colour bitmap and the mask together
  const uint16_t bit_count = le16(header + 14);
  const uint32_t compression = le32(header + 16);
  const uint32_t colours_used = le32(header + 32);
  if (header_size < bitmap_header_size || bit_count != 4 || compression != 0) return false;
  if (bitmap_width != entry_width || bitmap_height != 2 * entry_height) return false;

  const uint64_t colour_count = colours_used != 0 ? colours_used : 16;
  if (!skip_bytes(header_size - sizeof header + 4 * colour_count)) return false;
  *width = entry_width;
  *height = entry_height;
  return true;
}

}  // namespace

void show_icon() {
  image_stream = open_data_file(image_name);
  int32_t width = 0;
  int32_t height = 0;
  const bool drawable = image_stream != nullptr && read_icon_image(&width, &height);
  // Installed for every icon, also one that draws nothing: callers count on the palette.
  setallpalette(&display_palette);
  if (drawable) {
    // Local cursors: the caller's icon_x and icon_y stay as they were.
    int16_t column = 0;
    int16_t row = 0;
    draw_nibble_rows(column, row, icon_x, icon_y + height + 1, -1, width, height);
  }
  close_image();
}
