// The headers of the two image formats, with the formats' own field names, each read field
// by field in file order from the read position. A read that would pass the end of the file
// fails, and the renderer then draws nothing.
#pragma once
#include <cstdint>

// The picture file's first 14 bytes (BITMAPFILEHEADER).
struct bitmap_file_header {
  uint16_t bfType;  // the signature "BM"
  uint32_t bfSize;
  uint16_t bfReserved1;
  uint16_t bfReserved2;
  uint32_t bfOffBits;  // where the pixel array starts
};
constexpr uint32_t bitmap_file_header_size = 14;

// The bitmap's own header (BITMAPINFOHEADER), in a picture after the file header and in an
// icon at its image's offset. biSize may say that a longer header follows; only these 40
// bytes are read.
struct bitmap_info_header {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;  // a picture's rows, negative when stored top down; an icon's often doubled
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;  // 0 for uncompressed rows
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;  // colour table entries; 0 for all that the bit count allows
  uint32_t biClrImportant;
};
constexpr uint32_t bitmap_info_header_size = 40;

// The icon file's first 6 bytes (ICONDIR).
struct icon_directory {
  uint16_t idReserved;
  uint16_t idType;  // 1 for an icon, 2 for a cursor
  uint16_t idCount;
};

// The directory's entry for one image (ICONDIRENTRY), 16 bytes after the directory.
struct icon_directory_entry {
  uint8_t bWidth;  // in pixels
  uint8_t bHeight;
  uint8_t bColorCount;
  uint8_t bReserved;
  uint16_t wPlanes;
  uint16_t wBitCount;
  uint32_t dwBytesInRes;
  uint32_t dwImageOffset;  // where the image's bitmap header starts
};

bool read_header(bitmap_file_header& header);
bool read_header(bitmap_info_header& header);
bool read_header(icon_directory& header);
bool read_header(icon_directory_entry& header);
