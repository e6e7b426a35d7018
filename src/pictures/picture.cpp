#include "pictures/picture.h"

#include <cstdint>
#include <cstdlib>

#include "pictures/image_file.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "screens/text.h"
#include "shared/shared.h"

namespace {

constexpr size_t file_header_size = 14;
constexpr size_t info_header_size = 40;

struct picture_layout {
  int32_t width;
  int32_t height;  // rows, whichever way they are stored
  bool top_down;   // a negative biHeight: the first row in the file is the top one
};

// Reads both headers into local blocks (nothing is kept from an earlier picture), checks
// that the file is an uncompressed 4-bit picture that 16-bit coordinates can place, and
// moves the read position to the pixel data.
bool read_picture_layout(picture_layout* layout) {
  unsigned char header[file_header_size + info_header_size];
  if (!read_block(header, sizeof header)) return false;
  const unsigned char* info = header + file_header_size;
  const uint32_t pixel_offset = le32(header + 10);
  const uint32_t info_size = le32(info);
  const int64_t width = le32_signed(info + 4);
  const int64_t stored_height = le32_signed(info + 8);
  const uint16_t bit_count = le16(info + 14);
  const uint32_t compression = le32(info + 16);
  if (header[0] != 'B' || header[1] != 'M') return false;
  if (info_size < info_header_size || bit_count != 4 || compression != 0) return false;
  const int64_t height = std::llabs(stored_height);
  if (width < 1 || width > largest_image_side || height < 1 || height > largest_image_side) return false;
  if (pixel_offset < file_header_size + uint64_t{info_size} || !skip_bytes(pixel_offset - sizeof header))
    return false;
  layout->width = static_cast<int32_t>(width);
  layout->height = static_cast<int32_t>(height);
  layout->top_down = stored_height < 0;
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
  clearviewport();
  closegraph();
  end_program(1);
}

}  // namespace

void show_picture() {
  image_stream = open_data_file(image_name);
  if (image_stream == nullptr) return;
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
