#include "pictures/picture.h"

#include <cstdint>
#include <cstdlib>

#include "pictures/image_file.h"
#include "pictures/image_headers.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "screens/text.h"
#include "shared/shared.h"
#include "shared/way_out.h"

namespace {

struct picture_layout {
  int32_t width;
  int32_t height;  // rows, whichever way they are stored
  bool top_down;   // a negative biHeight: the first row in the file is the top one
};

// Reads both headers (nothing is kept from an earlier picture), checks that the file is an
// uncompressed 4-bit picture that 16-bit coordinates can place and whose pixel array lies
// wholly inside the file, and moves the read position to that array.
bool read_picture_layout(picture_layout* layout) {
  bitmap_file_header file;
  bitmap_info_header info;
  if (!read_header(file) || !read_header(info)) return false;
  if (file.bfType != ('B' | 'M' << 8)) return false;
  if (info.biSize < bitmap_info_header_size || info.biBitCount != 4 || info.biCompression != 0) return false;
  if (info.biClrUsed > 16) return false;
  const int64_t width = info.biWidth;
  const int64_t height = std::llabs(int64_t{info.biHeight});
  if (width < 1 || width > largest_image_side || height < 1 || height > largest_image_side) return false;
  // The colour table lies between the headers and the pixel array; it is passed, not read.
  if (file.bfOffBits < bitmap_file_header_size + uint64_t{info.biSize} || !move_to(file.bfOffBits))
    return false;
  if (!bytes_left(height * row_bytes(static_cast<int32_t>(width)))) return false;
  layout->width = static_cast<int32_t>(width);
  layout->height = static_cast<int32_t>(height);
  layout->top_down = info.biHeight < 0;
  return true;
}

// The memory check: a picture needs fewer pixels than there are bytes free. Counted in
// 64 bits, so no size wraps round to a small one. A failed check says so, waits for a key
// and ends the program.
void check_memory(uint64_t pixels) {
  if (pixels < farcoreleft()) return;
  setcolor(15);
  text_x = 0;
  text_y = 50;
  text_at(text_x, text_y, "Coreleft> not enough heap space. %lu bytes were requested",
          static_cast<unsigned long>(pixels));
  text_at(text_x, text_y, "          There are %lu bytes of available RAM.\n",
          static_cast<unsigned long>(farcoreleft()));
  text_at(text_x, text_y, "          Try reducing the size of the image.\n");
  text_at(text_x, text_y, "Coreleft> Press any key to halt.");
  read_key();
  close_image();
  close_graphics_and_end();
}

}  // namespace

void show_picture() {
  if (!open_image()) return;
  picture_layout layout{};
  if (read_picture_layout(&layout)) {
    check_memory(uint64_t{static_cast<uint32_t>(layout.width)} * static_cast<uint32_t>(layout.height));
    // The top row always lands one row above picture_y; icon_x and icon_y are the cursors.
    const int32_t top_row = picture_y - 1;
    const int32_t bottom_row = picture_y + layout.height - 2;
    if (layout.top_down) {
      draw_nibble_rows(icon_x, icon_y, picture_x, top_row, +1, layout.width, layout.height);
    } else {
      draw_nibble_rows(icon_x, icon_y, picture_x, bottom_row, -1, layout.width, layout.height);
    }
  }
  close_image();
}
