#include "pictures/icon.h"

#include <cstdint>

#include "pictures/display_palette.h"
#include "pictures/image_file.h"
#include "pictures/image_headers.h"
#include "shared/shared.h"

namespace {

// Reads the directory, its first entry and that image's bitmap header, and leaves the read
// position on the image's colour bitmap. The entry gives the size (a width or height of 0,
// which the format reads as 256, draws nothing). Of the rest only what a read depends on
// is tested: the offsets, the bit depth, the compression, the colour count, and that all
// the bitmap's rows lie inside the file. The directory's type and count and the bitmap
// header's width and height (often the colour bitmap and the mask together) are not.
bool read_icon_image(int32_t* width, int32_t* height) {
  icon_directory directory;
  icon_directory_entry entry;
  if (!read_header(directory) || !read_header(entry)) return false;
  if (entry.bWidth == 0 || entry.bHeight == 0) return false;

  bitmap_info_header bitmap;
  const uint64_t image = entry.dwImageOffset;
  if (!move_to(image) || !read_header(bitmap)) return false;
  if (bitmap.biSize < bitmap_info_header_size || bitmap.biBitCount != 4 || bitmap.biCompression != 0)
    return false;
  if (bitmap.biClrUsed > 16) return false;
  const uint64_t colours = bitmap.biClrUsed != 0 ? bitmap.biClrUsed : 16;
  if (!move_to(image + bitmap.biSize + 4 * colours)) return false;  // past the colour table
  if (!bytes_left(entry.bHeight * row_bytes(entry.bWidth))) return false;
  *width = entry.bWidth;
  *height = entry.bHeight;
  return true;
}

}  // namespace

void show_icon() {
  int32_t width = 0;
  int32_t height = 0;
  const bool drawable = open_image() && read_icon_image(&width, &height);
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
