#include "pictures/image_headers.h"

#include "pictures/image_file.h"

bool read_header(bitmap_file_header& h) {
  return read_field(h.bfType) && read_field(h.bfSize) && read_field(h.bfReserved1) &&
         read_field(h.bfReserved2) && read_field(h.bfOffBits);
}

bool read_header(bitmap_info_header& h) {
  return read_field(h.biSize) && read_field(h.biWidth) && read_field(h.biHeight) && read_field(h.biPlanes) &&
         read_field(h.biBitCount) && read_field(h.biCompression) && read_field(h.biSizeImage) &&
         read_field(h.biXPelsPerMeter) && read_field(h.biYPelsPerMeter) && read_field(h.biClrUsed) &&
         read_field(h.biClrImportant);
}

bool read_header(icon_directory& h) {
  return read_field(h.idReserved) && read_field(h.idType) && read_field(h.idCount);
}

bool read_header(icon_directory_entry& h) {
  return read_field(h.bWidth) && read_field(h.bHeight) && read_field(h.bColorCount) &&
         read_field(h.bReserved) && read_field(h.wPlanes) && read_field(h.wBitCount) &&
         read_field(h.dwBytesInRes) && read_field(h.dwImageOffset);
}
