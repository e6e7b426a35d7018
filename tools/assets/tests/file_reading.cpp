/*
 * Checks raw file bytes against one narrow layout each for bitmaps, icons and sounds, and unpacks
 * what passes into plain pixel or sample vectors. The caller loads a file with read_bytes and
 * hands the bytes to a parser, which stops at the first mismatch and returns its result with the
 * reason in `fault`. Both image parsers share nibble_rows, and multi-byte fields go through the
 * little-endian getters.
 */
#include "file_reading.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Bytes 34 12 (hex) give 0x1234. Nothing here checks bounds, so callers must compare sizes first.
uint32_t get16(const std::vector<uint8_t>& f, size_t at) {
  return f[at] | f[at + 1] << 8;
}
uint32_t get32(const std::vector<uint8_t>& f, size_t at) {
  return get16(f, at) | get16(f, at + 2) << 16;
}

// Reads `height` 4-bit rows, stored bottom up with rows padded to 4 bytes, starting at `at`.
std::vector<uint8_t> nibble_rows(const std::vector<uint8_t>& f, size_t at, int width, int height) {
  // Rounds the row's bits up to whole 32-bit words: width 10 is 40 bits, so 71 / 32 * 4 = 8 bytes.
  size_t stride = size_t(width * 4 + 31) / 32 * 4;
  std::vector<uint8_t> out(size_t(width) * height);
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      uint8_t byte = f[at + size_t(height - 1 - row) * stride + size_t(x / 2)];
      // The left pixel of each pair sits in the high half of the byte.
      out[size_t(row) * width + x] = x % 2 == 0 ? byte >> 4 : byte & 0x0F;
    }
  }
  return out;
}

}  // namespace

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty vector, which the parsers' size checks turn into
  // a fault.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bmp_picture parse_bmp(const std::vector<uint8_t>& f) {
  bmp_picture p;
  if (f.size() < 54 || f[0] != 'B' || f[1] != 'M') return p.fault = "no BM header", p;
  if (get32(f, 14) != 40) return p.fault = "not a BITMAPINFOHEADER", p;
  p.width = int(int32_t(get32(f, 18)));
  p.height = int(int32_t(get32(f, 22)));
  if (p.width <= 0 || p.height <= 0) return p.fault = "not a bottom-up picture of positive size", p;
  if (get16(f, 28) != 4) return p.fault = "not 4 bits per pixel", p;
  if (get32(f, 30) != 0) return p.fault = "compressed", p;
  size_t offset = get32(f, 10);
  size_t stride = size_t(p.width * 4 + 31) / 32 * 4;
  // 64 is sixteen palette entries of 4 bytes. An 8 by 2 picture with offset 118 and stride 4 must
  // be exactly 126 bytes, so trailing bytes fail too.
  if (offset < 54 + 64 || offset + stride * p.height != f.size()) return p.fault = "sizes do not add up", p;
  if (get32(f, 2) != f.size()) return p.fault = "bfSize is not the file size", p;
  p.colour_table.assign(f.begin() + 54, f.begin() + 54 + 64);
  p.indices = nibble_rows(f, offset, p.width, p.height);
  p.valid = true;
  return p;
}

ico_icon parse_ico(const std::vector<uint8_t>& f) {
  ico_icon icon;
  if (f.size() < 22 + 40 || get16(f, 0) != 0 || get16(f, 2) != 1 || get16(f, 4) != 1)
    return icon.fault = "not a one-image icon", icon;
  icon.width = f[6];
  icon.height = f[7];
  size_t offset = get32(f, 18);
  if (offset != 22) return icon.fault = "image not at offset 22", icon;
  if (get16(f, 12) != 4) return icon.fault = "directory entry not 4 bits per pixel", icon;
  // The image header's height counts colour rows plus mask rows, so a 32-pixel icon states 64.
  if (get32(f, 22) != 40 || int(get32(f, 26)) != icon.width || int(get32(f, 30)) != 2 * icon.height)
    return icon.fault = "image header does not match the entry", icon;
  if (get16(f, 36) != 4 || get32(f, 38) != 0) return icon.fault = "image not 4-bit BI_RGB", icon;
  size_t colour = 22 + 40 + 64;
  size_t colour_bytes = size_t(icon.width * 4 + 31) / 32 * 4 * icon.height;
  size_t mask_stride = size_t(icon.width + 31) / 32 * 4;
  // For 32 by 32: 126 + 512 + 128 = 766 bytes.
  if (colour + colour_bytes + mask_stride * icon.height != f.size())
    return icon.fault = "sizes do not add up", icon;
  if (get32(f, 14) != f.size() - 22) return icon.fault = "dwBytesInRes is not the image size", icon;
  icon.indices = nibble_rows(f, colour, icon.width, icon.height);
  size_t mask = colour + colour_bytes;
  icon.transparent.resize(size_t(icon.width) * icon.height);
  for (int row = 0; row < icon.height; ++row) {
    for (int x = 0; x < icon.width; ++x) {
      uint8_t byte = f[mask + size_t(icon.height - 1 - row) * mask_stride + size_t(x / 8)];
      // The leftmost pixel is the top bit: x = 10 tests 0x20 in the row's second byte.
      icon.transparent[size_t(row) * icon.width + x] = byte & (0x80 >> (x % 8));
    }
  }
  icon.valid = true;
  return icon;
}

wav_sound parse_wav(const std::vector<uint8_t>& f) {
  wav_sound s;
  if (f.size() < 12 || std::memcmp(f.data(), "RIFF", 4) != 0 || std::memcmp(f.data() + 8, "WAVE", 4) != 0)
    return s.fault = "not RIFF WAVE", s;
  if (get32(f, 4) != f.size() - 8) return s.fault = "RIFF size is not the file size", s;
  bool have_format = false;
  for (size_t at = 12; at + 8 <= f.size();) {
    size_t length = get32(f, at + 4);
    if (at + 8 + length > f.size()) return s.fault = "chunk runs past the end", s;
    if (std::memcmp(f.data() + at, "fmt ", 4) == 0 && length >= 16) {
      s.format = int(get16(f, at + 8));
      s.channels = int(get16(f, at + 10));
      s.rate = int(get32(f, at + 12));
      s.bits = int(get16(f, at + 22));
      have_format = true;
    } else if (std::memcmp(f.data() + at, "data", 4) == 0 && have_format && s.bits == 16) {
      // Samples stay interleaved as stored, and an odd last byte is dropped. Data ahead of the
      // format chunk is skipped, since its sample width is not yet known.
      for (size_t i = 0; i + 1 < length; i += 2) s.samples.push_back(int16_t(get16(f, at + 8 + i)));
    }
    // Chunks are padded to even length, with the pad byte not counted in `length`: 5 advances by
    // 14.
    at += 8 + length + (length & 1);
  }
  if (!have_format) return s.fault = "no fmt chunk", s;
  // Decided last, so a non-PCM result still carries the format fields that were read.
  s.valid = s.format == 1;
  if (!s.valid) s.fault = "not PCM";
  return s;
}
