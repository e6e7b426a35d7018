// Small, valid image files that the tests write where the program looks for its data:
// a one-colour 4-bit icon or picture of any size.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../program/bytes.h"

namespace tiny_images {

// BITMAPINFOHEADER, a 16-entry grey colour table (which the program must ignore), then
// `rows` rows of 4-bit pixels in `colour`, each padded to a multiple of 4 bytes.
inline void put_dib(std::vector<uint8_t>& out, int w, int h_in_header, int rows, int colour) {
  append32(out, 40);
  append32(out, w);
  append32(out, h_in_header);
  append16(out, 1);
  append16(out, 4);
  for (int i = 0; i < 6; ++i) append32(out, 0);
  for (int i = 0; i < 16; ++i) out.insert(out.end(), {uint8_t(i * 16), uint8_t(i * 16), uint8_t(i * 16), 0});
  const int stride = (w + 7) / 8 * 4;
  for (int r = 0; r < rows; ++r)
    for (int b = 0; b < stride; ++b) out.push_back(b < (w + 1) / 2 ? uint8_t(colour << 4 | colour) : 0);
}

inline void write(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

inline void write_icon(const std::string& path, int w, int h, int colour) {
  std::vector<uint8_t> out;
  append16(out, 0);
  append16(out, 1);
  append16(out, 1);
  out.insert(out.end(), {uint8_t(w), uint8_t(h), 16, 0});
  append16(out, 1);
  append16(out, 4);
  const int stride = (w + 7) / 8 * 4, mask_stride = (w + 31) / 32 * 4;
  append32(out, 40 + 64 + (stride + mask_stride) * h);
  append32(out, 22);
  put_dib(out, w, 2 * h, h, colour);
  out.insert(out.end(), size_t(mask_stride) * h, 0);
  write(path, out);
}

inline void write_picture(const std::string& path, int w, int h, int colour) {
  std::vector<uint8_t> dib;
  put_dib(dib, w, h, h, colour);
  std::vector<uint8_t> out = {'B', 'M'};
  append32(out, 14 + dib.size());
  append32(out, 0);
  append32(out, 14 + 40 + 64);
  out.insert(out.end(), dib.begin(), dib.end());
  write(path, out);
}

}  // namespace tiny_images
