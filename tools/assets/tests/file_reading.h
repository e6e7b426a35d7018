// Small independent readers of the three file kinds, for checking what the tool wrote.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> read_bytes(const std::string& path);

struct bmp_picture {
  bool valid = false;  // a 4-bit BI_RGB BMP with a BITMAPINFOHEADER whose sizes add up
  std::string fault;   // why not, when not valid
  int width = 0, height = 0;
  std::vector<uint8_t> indices;  // rows top down
  std::vector<uint8_t> colour_table;
};
bmp_picture parse_bmp(const std::vector<uint8_t>& file);

struct ico_icon {
  bool valid = false;  // one 4-bit image at offset 22, colour bitmap and AND mask present
  std::string fault;
  int width = 0, height = 0;
  std::vector<uint8_t> indices;   // rows top down
  std::vector<bool> transparent;  // from the AND mask, rows top down
};
ico_icon parse_ico(const std::vector<uint8_t>& file);

struct wav_sound {
  bool valid = false;  // RIFF WAVE, PCM
  std::string fault;
  int format = 0, channels = 0, rate = 0, bits = 0;
  std::vector<int16_t> samples;  // only filled for 16-bit
};
wav_sound parse_wav(const std::vector<uint8_t>& file);
