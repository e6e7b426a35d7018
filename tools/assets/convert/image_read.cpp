#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bytes.h"
#include "image.h"
#include "shrink.h"

namespace {

const char not_an_image[] =
    "not an image this converter can read (PNG, JPEG, GIF, BMP, TIFF, WebP, SVG, HEIC)";

struct unref {
  void operator()(void* object) const {
    if (object) g_object_unref(object);
  }
};
template <typename T>
using held = std::unique_ptr<T, unref>;

bool start_loader(std::string& error) {
  static const bool started = [] {
    if (VIPS_INIT("lettrino-convert") != 0) return false;
    // A loader's warnings on stderr would bury our one-line message; a damaged file is
    // reported through the error that fail_on turns its warnings into.
    g_log_set_handler(
        "VIPS", G_LOG_LEVEL_WARNING, [](const char*, GLogLevelFlags, const char*, void*) {}, nullptr);
    // One image at a time: no cache of earlier operations, one worker thread, which keeps
    // the memory a large photo needs small.
    vips_cache_set_max(0);
    vips_concurrency_set(1);
    return true;
  }();
  if (!started) error = "the image loader (libvips) did not start";
  return started;
}

// libvips' error text, first line only, and cleared for the next image.
std::string loader_error() {
  std::string text = vips_error_buffer();
  vips_error_clear();
  text = text.substr(0, text.find('\n'));
  return text.empty() ? "unknown reason" : text;
}

// The steps after loading, each done as rows are asked for: sRGB, 8 bits, and an alpha band
// (opaque when the file has none).
bool to_rgba_bands(held<VipsImage>& image, std::string& error) {
  VipsImage* step = nullptr;
  if (vips_colourspace(image.get(), &step, VIPS_INTERPRETATION_sRGB, nullptr) != 0) {
    error = "damaged image (" + loader_error() + ")";
    return false;
  }
  image.reset(step);
  if (vips_cast_uchar(image.get(), &step, nullptr) != 0) {
    error = "damaged image (" + loader_error() + ")";
    return false;
  }
  image.reset(step);
  int bands = vips_image_get_bands(image.get());
  if (bands == 3) {
    if (vips_bandjoin_const1(image.get(), &step, 255, nullptr) != 0) {
      error = loader_error();
      return false;
    }
    image.reset(step);
  } else if (bands > 4) {
    if (vips_extract_band(image.get(), &step, 0, "n", 4, nullptr) != 0) {
      error = loader_error();
      return false;
    }
    image.reset(step);
  } else if (bands != 4) {
    error = "unsupported image layout (" + std::to_string(bands) + " bands)";
    return false;
  }
  return true;
}

// A drawing, already drawn at the box's size by the loader.
bool to_rgba(held<VipsImage> image, rgba_image& out, std::string& error) {
  if (!to_rgba_bands(image, error)) return false;
  size_t size = 0;
  void* memory = vips_image_write_to_memory(image.get(), &size);
  if (!memory) {
    error = "damaged or truncated image (" + loader_error() + ")";
    return false;
  }
  out.width = vips_image_get_width(image.get());
  out.height = vips_image_get_height(image.get());
  const uint8_t* bytes = static_cast<const uint8_t*>(memory);
  out.pixels.assign(bytes, bytes + size);
  g_free(memory);
  return out.pixels.size() == size_t(out.width) * size_t(out.height) * 4;
}

// A raster image decoded at its full size a strip of rows at a time, top to bottom, each strip
// added into the shrink to the box and then let go; the shrink turns it upright by its EXIF
// orientation. So the memory is a strip and the box, whatever the image's size, and the
// pixels are those the browser's converter makes of the same decoded image.
constexpr int strip_rows = 16;

bool shrink_rows(held<VipsImage> image, int box, rgba_image& out, std::string& error) {
  const int orientation = vips_image_get_orientation(image.get());
  if (!to_rgba_bands(image, error)) return false;
  const int width = vips_image_get_width(image.get()), height = vips_image_get_height(image.get());
  box_shrink shrink(width, height, box, orientation);
  held<VipsRegion> region(vips_region_new(image.get()));
  std::vector<uint8_t> strip;
  for (int top = 0; top < height; top += strip_rows) {
    VipsRect rows = {0, top, width, std::min(strip_rows, height - top)};
    // Decoding happens here, so a file that ends early fails here.
    if (vips_region_prepare(region.get(), &rows) != 0) {
      error = "damaged or truncated image (" + loader_error() + ")";
      return false;
    }
    strip.resize(size_t(width) * size_t(rows.height) * 4);
    for (int y = 0; y < rows.height; ++y)
      std::memcpy(&strip[size_t(y) * size_t(width) * 4], VIPS_REGION_ADDR(region.get(), 0, top + y),
                  size_t(width) * 4);
    shrink.add_rows(strip.data(), top, rows.height);
  }
  out = shrink.finish();
  return true;
}

// Why the loader failed, from its error text.
std::string load_failure() {
  std::string reason = loader_error();
  // ImageMagick, the loader of last resort, claims files it then finds no decoder for.
  return reason.find("no decode delegate") != std::string::npos ? not_an_image
                                                                : "damaged image (" + reason + ")";
}

// The most pixels an image's header may claim, checked before anything is decoded, so that a
// small file that claims a huge image (a 110-byte GIF of 65000 x 65000) is refused at once.
// JPEG, PNG, TIFF and WebP are read a few rows at a time (JPEG also made smaller while it is
// decoded), so a 108-megapixel phone photo fits; the other loaders (GIF, HEIC, ImageMagick's
// BMP and the rest) decode the whole image into memory, 4 bytes or more a pixel.
constexpr double streamed_pixels = 120e6;
constexpr double whole_pixels = 40e6;

bool streamed_loader(const char* loader) {
  for (const char* name : {"Jpeg", "Png", "Tiff", "Webp"})
    if (std::strstr(loader, name)) return true;
  return false;
}

// False with a reason when the header cannot be read or claims more pixels than allowed.
bool size_allowed(const std::string& name, const char* loader, std::string& error) {
  held<VipsImage> header(vips_image_new_from_file(name.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                                  VIPS_FAIL_ON_ERROR, nullptr));
  if (!header) {
    error = load_failure();
    return false;
  }
  const double width = vips_image_get_width(header.get()), height = vips_image_get_height(header.get());
  const double limit = streamed_loader(loader) ? streamed_pixels : whole_pixels;
  if (width * height <= limit) return true;
  char text[200];
  std::snprintf(
      text, sizeof text,
      "the image claims %.0f x %.0f pixels, more than the %.0f million this converter reads in this "
      "format; make it smaller first",
      width, height, limit / 1e6);
  error = text;
  return false;
}

bool load(const std::string& name, int box, rgba_image& image, std::string& error) {
  const char* loader = vips_foreign_find_load(name.c_str());
  if (!loader) {
    vips_error_clear();
    error = not_an_image;
    return false;
  }
  bool drawing = std::strstr(loader, "Svg") || std::strstr(loader, "Pdf");
  // A drawing is drawn at the box's size, whatever size it claims.
  if (!drawing && !size_allowed(name, loader, error)) return false;
  // libjpeg reports data that ends before the image does ("premature end of data segment")
  // only as a warning, and fills the rest with grey; its other warnings are about damaged
  // data too. So a JPEG fails on any warning, every other format on errors and truncation.
  const VipsFailOn fail_on = std::strstr(loader, "Jpeg") ? VIPS_FAIL_ON_WARNING : VIPS_FAIL_ON_ERROR;
  if (drawing) {
    VipsImage* loaded = nullptr;
    if (vips_thumbnail(name.c_str(), &loaded, box, "height", box, "size", VIPS_SIZE_BOTH, "fail_on", fail_on,
                       nullptr) != 0) {
      error = load_failure();
      return false;
    }
    return to_rgba(held<VipsImage>(loaded), image, error);
  }
  held<VipsImage> loaded(
      vips_image_new_from_file(name.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, "fail_on", fail_on, nullptr));
  if (!loaded) {
    error = load_failure();
    return false;
  }
  return shrink_rows(std::move(loaded), box, image, error);
}

}  // namespace

bool read_image(const std::string& path, int box, rgba_image& image, std::string& error) {
  if (!start_loader(error)) return false;
  // Opened by us and handed to the loader as /proc/self/fd/N: a FIFO does not block, and a
  // name with "[...]" in it is not taken for loader options.
  int fd = open_regular_file(path, error);
  if (fd < 0) return false;
  std::string name = "/proc/self/fd/" + std::to_string(fd);
  bool ok = load(name, box, image, error);
  close(fd);
  return ok;
}
