// The converter's own image and sound code for the browser, compiled to WebAssembly: the page
// decodes a photo (ImageDecoder or createImageBitmap) or a recording (decodeAudioData,
// getUserMedia) and hands the pixels or samples here; what comes back are the bytes of the
// same BMP, ICO or WAV file that lettrino-convert writes on the desktop from the same pixels
// or samples. A photo comes a strip of rows at a time into the same shrink to the load box
// the desktop uses, so a large one is never held whole here either.
// Each call that makes a file returns a buffer from malloc (free it with convert_free) and
// its size, or null with a one-line reason that convert_error() returns.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats.h"
#include "made_files.h"
#include "shrink.h"
#include "voice.h"

namespace {

std::string last_error;

uint8_t* handed_out(const std::vector<uint8_t>& bytes, int* size) {
  auto* out = static_cast<uint8_t*>(std::malloc(bytes.size()));
  if (!out) {
    last_error = "out of memory";
    return nullptr;
  }
  std::memcpy(out, bytes.data(), bytes.size());
  *size = int(bytes.size());
  return out;
}

// The image being shrunk, and whether it is to be a picture or an icon.
std::unique_ptr<box_shrink> shrinking;
bool shrinking_icon = false;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* convert_error() {
  return last_error.c_str();
}

EMSCRIPTEN_KEEPALIVE void convert_free(uint8_t* bytes) {
  std::free(bytes);
}

// A picture (icon 0) or an icon (1) of an image of width x height stored pixels, turned by
// the EXIF `orientation` (1 when the decoder has turned it already): 0 when it is too large.
EMSCRIPTEN_KEEPALIVE int convert_image_begin(int icon, int width, int height, int orientation) {
  shrinking.reset();
  // As many pixels as the desktop reads of a streamed format (JPEG, PNG, WebP).
  if (width <= 0 || height <= 0 || double(width) * height > 120e6) {
    last_error = "the image claims " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels, more than the 120 million this converter reads; make it smaller first";
    return 0;
  }
  shrinking_icon = icon != 0;
  shrinking =
      std::make_unique<box_shrink>(width, height, icon ? icon_load_box : picture_load_box, orientation);
  return 1;
}

// `rows` stored rows of straight RGBA from row `first`.
EMSCRIPTEN_KEEPALIVE void convert_image_rows(const uint8_t* rgba, int first, int rows) {
  if (shrinking && rgba) shrinking->add_rows(rgba, first, rows);
}

// The file, made as lettrino-convert makes it from the same pixels.
EMSCRIPTEN_KEEPALIVE uint8_t* convert_image_end(int* size) {
  if (!shrinking) {
    last_error = "no image";
    return nullptr;
  }
  const rgba_image image = shrinking->finish();
  shrinking.reset();
  return handed_out(shrinking_icon ? icon_file_bytes(image) : picture_file_bytes(image), size);
}

// A recording, mono samples at `rate`: the voice cut out of the quiet, at the program's rate
// and loudness, as a WAV file.
EMSCRIPTEN_KEEPALIVE uint8_t* convert_voice(const float* samples, int count, int rate, int* size) {
  if (!samples || count <= 0 || rate < 8000 || rate > 384000) {
    last_error = "the recording is empty";
    return nullptr;
  }
  recording sound;
  sound.rate = rate;
  sound.samples.assign(samples, samples + count);
  std::vector<int16_t> out;
  if (!prepare_voice(sound, out, last_error)) return nullptr;
  return handed_out(wav_file(out, voice_rate), size);
}
}
