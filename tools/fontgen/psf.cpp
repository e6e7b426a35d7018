#include <zlib.h>

#include <stdexcept>

#include "fontgen.h"

namespace {

std::vector<uint8_t> gunzip(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) throw std::runtime_error("cannot open " + path);
  std::vector<uint8_t> data;
  uint8_t chunk[4096];
  int got;
  while ((got = gzread(file, chunk, sizeof chunk)) > 0) data.insert(data.end(), chunk, chunk + got);
  bool failed = got < 0;
  gzclose(file);
  if (failed) throw std::runtime_error("cannot decompress " + path);
  return data;
}

}  // namespace

bitmap_font read_psf(const std::string& path) {
  std::vector<uint8_t> data = gunzip(path);
  constexpr uint8_t mode_512 = 1, mode_has_table = 2;
  if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04)
    throw std::runtime_error(path + ": not a PSF1 font");
  const uint8_t mode = data[2];
  const size_t height = data[3];
  const size_t glyphs = (mode & mode_512) ? 512 : 256;
  if (height != 8) throw std::runtime_error(path + ": glyphs are not 8 rows high");
  if (!(mode & mode_has_table)) throw std::runtime_error(path + ": no unicode table");
  size_t table = 4 + glyphs * height;
  if (data.size() < table) throw std::runtime_error(path + ": truncated");

  // The unicode table lists, glyph by glyph, the code points it draws (little-endian
  // 16-bit), then 0xFFFF; a 0xFFFE starts combining sequences, which we skip.
  bitmap_font font{};
  std::array<bool, 256> found{};
  size_t at = table;
  for (size_t glyph = 0; glyph < glyphs; glyph++) {
    bool in_sequence = false;
    for (;;) {
      if (at + 2 > data.size()) throw std::runtime_error(path + ": unicode table truncated");
      unsigned code = data[at] | data[at + 1] << 8;
      at += 2;
      if (code == 0xFFFF) break;
      if (code == 0xFFFE) in_sequence = true;
      if (in_sequence || code > 255 || found[code]) continue;
      found[code] = true;
      for (size_t row = 0; row < 8; row++) font[code][row] = data[4 + glyph * height + row];
    }
  }
  return font;
}
