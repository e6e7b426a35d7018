#include "formats.h"

#include "bytes.h"
#include "quantise.h"

namespace {

int colour_row_bytes(int width) {
  return (width * 4 + 31) / 32 * 4;
}
int mask_row_bytes(int width) {
  return (width + 31) / 32 * 4;
}

void put_info_header(std::vector<uint8_t>& out, int width, int stored_height, uint32_t image_bytes) {
  put32(out, 40);
  put32(out, uint32_t(width));
  put32(out, uint32_t(stored_height));
  put16(out, 1);  // planes
  put16(out, 4);  // bits per pixel
  put32(out, 0);  // BI_RGB
  put32(out, image_bytes);
  put32(out, 2835);  // 72 dots per inch
  put32(out, 2835);
  put32(out, 16);  // colours used
  put32(out, 0);   // all of them important
}

void put_colour_table(std::vector<uint8_t>& out) {
  for (const rgb& c : palette_colours()) {
    out.push_back(uint8_t(c.blue));
    out.push_back(uint8_t(c.green));
    out.push_back(uint8_t(c.red));
    out.push_back(0);
  }
}

void put_colour_rows(std::vector<uint8_t>& out, const std::vector<uint8_t>& indices, int width, int height) {
  int stride = colour_row_bytes(width);
  for (int y = height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(size_t(stride), 0);
    for (int x = 0; x < width; ++x) {
      uint8_t v = indices[size_t(y) * width + x] & 0x0F;
      row[x / 2] |= x % 2 == 0 ? uint8_t(v << 4) : v;
    }
    out.insert(out.end(), row.begin(), row.end());
  }
}

}  // namespace

std::vector<uint8_t> bmp_file(const std::vector<uint8_t>& indices, int width, int height) {
  uint32_t image_bytes = uint32_t(colour_row_bytes(width)) * height;
  uint32_t offset = 14 + 40 + 64;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  put32(out, offset + image_bytes);
  put32(out, 0);  // two reserved words
  put32(out, offset);
  put_info_header(out, width, height, image_bytes);
  put_colour_table(out);
  put_colour_rows(out, indices, width, height);
  return out;
}

std::vector<uint8_t> ico_file(const std::vector<uint8_t>& indices, const std::vector<bool>& transparent,
                              int width, int height) {
  uint32_t colour_bytes = uint32_t(colour_row_bytes(width)) * height;
  uint32_t mask_bytes = uint32_t(mask_row_bytes(width)) * height;
  uint32_t image_bytes = 40 + 64 + colour_bytes + mask_bytes;
  std::vector<uint8_t> out;
  put16(out, 0);  // reserved
  put16(out, 1);  // an icon
  put16(out, 1);  // one image
  out.push_back(uint8_t(width));
  out.push_back(uint8_t(height));
  out.push_back(16);  // colours
  out.push_back(0);
  put16(out, 1);  // planes
  put16(out, 4);  // bits per pixel
  put32(out, image_bytes);
  put32(out, 22);  // the image follows this entry
  put_info_header(out, width, 2 * height, colour_bytes + mask_bytes);
  put_colour_table(out);
  put_colour_rows(out, indices, width, height);
  int stride = mask_row_bytes(width);
  for (int y = height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(size_t(stride), 0);
    for (int x = 0; x < width; ++x) {
      if (transparent[size_t(y) * width + x]) row[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}
