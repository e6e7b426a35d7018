// The frame store as an indexed PNG. Keeping the indices (rather than only their colours)
// lets a test read back exactly which colour number each pixel holds, even where two
// indices show the same colour; any viewer still shows the colours the screen shows.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/core/frame.h"
#include "platform/core/pointer_overlay.h"
#include "platform/headless/headless.h"

namespace {

// The picture's indices as the screen shows them, with or without the pointer over them.
std::vector<uint8_t> frame_indices(bool with_pointer) {
  pointer_look look = current_pointer();
  look.visible = look.visible && with_pointer;
  std::vector<uint8_t> pixels(size_t(screen_width) * screen_height);
  for (int row = 0; row < screen_height; ++row) shown_row(look, row, &pixels[size_t(row) * screen_width]);
  return pixels;
}

// libpng reports errors by longjmp, so this part holds no C++ objects that need destroying.
bool write_indexed(FILE* file, const uint8_t* pixels, const png_color* palette) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, screen_width, screen_height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  png_set_packing(png);  // one index a byte in, two pixels a byte in the file
  for (int y = 0; y < screen_height; ++y) png_write_row(png, pixels + y * screen_width);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool headless_write_png(const std::string& path, bool with_pointer, std::string* error) {
  std::vector<uint8_t> pixels = frame_indices(with_pointer);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) {
    rgb_colour colour = index_rgb(static_cast<uint8_t>(i));
    palette[i] = {colour.r, colour.g, colour.b};
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    if (error) *error = "cannot create " + path;
    return false;
  }
  bool written = write_indexed(file, pixels.data(), palette);
  written = std::fclose(file) == 0 && written;
  if (!written && error) *error = "cannot write " + path;
  return written;
}
