// The two image files the program draws, as bytes.
#pragma once
#include <cstdint>
#include <vector>

// An uncompressed 4-bit BMP: BITMAPFILEHEADER, BITMAPINFOHEADER, the 16-colour table of
// the palette, then the rows bottom up, two pixels a byte (high nibble left), each row
// padded to a multiple of 4 bytes. `indices` holds width * height colour indices, top down.
std::vector<uint8_t> bmp_file(const std::vector<uint8_t>& indices, int width, int height);

// A one-image ICO: ICONDIR, one ICONDIRENTRY whose image starts at offset 22, then the
// image as a BITMAPINFOHEADER of twice the height, the colour table, the 4-bit colour
// bitmap and the 1-bit AND mask (1 = transparent), rows bottom up and padded to 4 bytes.
// Width and height are at most 255.
std::vector<uint8_t> ico_file(const std::vector<uint8_t>& indices, const std::vector<bool>& transparent,
                              int width, int height);
