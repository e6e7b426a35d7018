// Screens as colour indices: reading the headless stand's indexed PNG snaps, and a diff
// that names where two frames part (column, row, and both colour indices). Header-only,
// so unit tests can use it too on the frame store itself.
#pragma once
#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct indexed_image {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;                  // row-major colour indices
  std::vector<std::array<uint8_t, 3>> palette;  // the RGB colour each index shows

  uint8_t at(int column, int row) const { return pixels[static_cast<size_t>(row) * width + column]; }
};

namespace frame_image_detail {
// libpng unwinds by longjmp: only plain locals live between setjmp and the reads.
inline bool read_rows(FILE* file, indexed_image* image, std::string* why) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    *why = "not a readable PNG";
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
    png_destroy_read_struct(&png, &info, nullptr);
    *why = "not an indexed PNG";
    return false;
  }
  png_set_packing(png);  // one index a byte, whatever the bit depth
  png_read_update_info(png, info);
  image->width = static_cast<int>(png_get_image_width(png, info));
  image->height = static_cast<int>(png_get_image_height(png, info));
  image->pixels.assign(static_cast<size_t>(image->width) * image->height, 0);
  for (int y = 0; y < image->height; ++y) png_read_row(png, image->pixels.data() + y * image->width, nullptr);
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  image->palette.clear();
  for (int i = 0; i < count; ++i)
    image->palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}
}  // namespace frame_image_detail

// False with a message when the file is missing or not an indexed PNG.
inline bool read_indexed_png(const std::string& path, indexed_image* image, std::string* error = nullptr) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    if (error) *error = "cannot open " + path;
    return false;
  }
  std::string why;
  bool ok = frame_image_detail::read_rows(file, image, &why);
  std::fclose(file);
  if (!ok && error) *error = path + ": " + why;
  return ok;
}

// Empty when the two frames hold the same indices; otherwise how many pixels differ and
// the first few in reading order, each as "column C row R: expected E, got A".
inline std::string frame_diff(const uint8_t* expected, const uint8_t* actual, int width, int height,
                              int listed = 8) {
  long differing = 0;
  std::string first;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      size_t at = static_cast<size_t>(row) * width + column;
      if (expected[at] == actual[at]) continue;
      if (differing++ < listed) {
        first += "\n  column " + std::to_string(column) + " row " + std::to_string(row) + ": expected " +
                 std::to_string(expected[at]) + ", got " + std::to_string(actual[at]);
      }
    }
  }
  if (differing == 0) return {};
  return std::to_string(differing) + " pixel(s) differ; first:" + first;
}

// The same for two images, their sizes and palettes included.
inline std::string frame_diff(const indexed_image& expected, const indexed_image& actual, int listed = 8) {
  if (expected.width != actual.width || expected.height != actual.height) {
    return "size differs: expected " + std::to_string(expected.width) + " x " +
           std::to_string(expected.height) + ", got " + std::to_string(actual.width) + " x " +
           std::to_string(actual.height);
  }
  std::string report =
      frame_diff(expected.pixels.data(), actual.pixels.data(), expected.width, expected.height, listed);
  if (expected.palette != actual.palette) {
    if (!report.empty()) report += "\n";
    report += "palettes differ:";
    for (size_t i = 0; i < std::max(expected.palette.size(), actual.palette.size()); ++i) {
      auto text = [i](const std::vector<std::array<uint8_t, 3>>& p) {
        if (i >= p.size()) return std::string("none");
        // Appended to a string that starts with "(", rather than "(" + std::string, which GCC 12
        // at -O3 warns of with a false -Wrestrict.
        std::string shown = "(";
        shown +=
            std::to_string(p[i][0]) + ", " + std::to_string(p[i][1]) + ", " + std::to_string(p[i][2]) + ")";
        return shown;
      };
      if (text(expected.palette) != text(actual.palette))
        report += "\n  index " + std::to_string(i) + ": expected " + text(expected.palette) + ", got " +
                  text(actual.palette);
    }
  }
  return report;
}
