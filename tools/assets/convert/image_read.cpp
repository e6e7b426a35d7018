#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "bytes.h"
#include "image.h"

// jpeglib.h uses FILE and size_t without declaring them, so it comes after <cstdio>.
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace {

// Images larger than this are refused before any pixel memory is taken.
constexpr long max_pixels = 100L * 1000 * 1000;

bool read_png(const std::string& path, rgba_image& image, std::string& error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    error = std::string("not a readable PNG image (") + png.message + ")";
    return false;
  }
  if (static_cast<long>(png.width) * png.height > max_pixels) {
    png_image_free(&png);
    error = "image too large";
    return false;
  }
  png.format = PNG_FORMAT_RGBA;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.assign(PNG_IMAGE_SIZE(png), 0);
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    error = std::string("damaged PNG image (") + png.message + ")";
    png_image_free(&png);
    return false;
  }
  return true;
}

struct jpeg_failure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void on_jpeg_error(j_common_ptr info) {
  auto* failure = reinterpret_cast<jpeg_failure*>(info->err);
  info->err->format_message(info, failure->message);
  std::longjmp(failure->jump, 1);
}

uint16_t get16(const uint8_t* p, bool big) {
  return big ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
}
uint32_t get32(const uint8_t* p, bool big) {
  return big ? (uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3])
             : (uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0]);
}

// The Exif orientation (1 to 8) of an APP1 segment, or 1 when it has none. Phone cameras
// store the sensor's rows and only record how the picture is to be turned.
int exif_orientation(const uint8_t* data, unsigned length) {
  if (length < 14 || std::memcmp(data, "Exif\0\0", 6) != 0) return 1;
  const uint8_t* tiff = data + 6;
  unsigned size = length - 6;
  bool big = tiff[0] == 'M';
  if (!big && tiff[0] != 'I') return 1;
  uint32_t ifd = get32(tiff + 4, big);
  if (ifd + 2 > size) return 1;
  unsigned entries = get16(tiff + ifd, big);
  for (unsigned i = 0; i < entries; ++i) {
    uint32_t at = ifd + 2 + 12 * i;
    if (at + 12 > size) return 1;
    if (get16(tiff + at, big) == 0x0112) {
      int value = get16(tiff + at + 8, big);
      return value >= 1 && value <= 8 ? value : 1;
    }
  }
  return 1;
}

// Turns the decoded rows as the Exif orientation asks, so the picture stands upright.
void apply_orientation(rgba_image& image, int orientation) {
  if (orientation == 1) return;
  int w = image.width, h = image.height;
  bool swap = orientation >= 5;
  rgba_image turned;
  turned.width = swap ? h : w;
  turned.height = swap ? w : h;
  turned.pixels.resize(image.pixels.size());
  for (int y = 0; y < turned.height; ++y) {
    for (int x = 0; x < turned.width; ++x) {
      int sx = x, sy = y;  // the stored pixel that shows at (x, y)
      switch (orientation) {
        case 2:
          sx = w - 1 - x;
          break;
        case 3:
          sx = w - 1 - x;
          sy = h - 1 - y;
          break;
        case 4:
          sy = h - 1 - y;
          break;
        case 5:
          sx = y;
          sy = x;
          break;
        case 6:
          sx = y;
          sy = h - 1 - x;
          break;
        case 7:
          sx = w - 1 - y;
          sy = h - 1 - x;
          break;
        case 8:
          sx = w - 1 - y;
          sy = x;
          break;
      }
      std::memcpy(&turned.pixels[(size_t(y) * turned.width + x) * 4],
                  &image.pixels[(size_t(sy) * w + sx) * 4], 4);
    }
  }
  image = std::move(turned);
}

bool read_jpeg(const std::string& path, rgba_image& image, std::string& error) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  // Everything with a destructor is made before setjmp, so the jump back skips none.
  std::vector<uint8_t> row;
  jpeg_decompress_struct info;
  jpeg_failure failure;
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = on_jpeg_error;
  failure.manager.output_message = [](j_common_ptr) {};  // warnings are not worth a line
  if (setjmp(failure.jump)) {
    error = std::string("damaged JPEG image (") + failure.message + ")";
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file.get());
  jpeg_save_markers(&info, JPEG_APP0 + 1, 0xffff);
  jpeg_read_header(&info, TRUE);
  if (static_cast<long>(info.image_width) * info.image_height > max_pixels) {
    jpeg_destroy_decompress(&info);
    error = "image too large";
    return false;
  }
  int orientation = 1;
  for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
    if (m->marker == JPEG_APP0 + 1) orientation = exif_orientation(m->data, m->data_length);
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  image.width = static_cast<int>(info.output_width);
  image.height = static_cast<int>(info.output_height);
  image.pixels.assign(size_t(image.width) * image.height * 4, 255);
  row.resize(size_t(image.width) * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    uint8_t* out = &image.pixels[size_t(info.output_scanline) * image.width * 4];
    jpeg_read_scanlines(&info, rows, 1);
    for (int x = 0; x < image.width; ++x) std::memcpy(out + 4 * x, &row[3 * x], 3);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  apply_orientation(image, orientation);
  return true;
}

}  // namespace

bool read_image(const std::string& path, rgba_image& image, std::string& error) {
  // A FIFO or a device would block or never end; only a plain file is an image.
  uint64_t size = 0;
  if (!regular_file(path, size, error)) return false;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  uint8_t magic[8] = {};
  size_t got = std::fread(magic, 1, sizeof magic, file.get());
  if (std::ferror(file.get())) {
    error = std::strerror(errno);
    return false;
  }
  file.reset();
  if (got == 8 && png_sig_cmp(magic, 0, 8) == 0) return read_png(path, image, error);
  if (got >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF)
    return read_jpeg(path, image, error);
  error = "not a PNG or JPEG image";
  return false;
}
