// The converter's own image and sound code for the browser, compiled to WebAssembly: the page
// decodes a photo (createImageBitmap) or a recording (decodeAudioData, getUserMedia) and
// hands the pixels or samples here; what comes back are the bytes of the same BMP, ICO or
// WAV file that lettrino-convert writes on the desktop from the same pixels or samples.
// Each call returns a buffer from malloc (free it with convert_free) and its size, or null
// with a one-line reason that convert_error() returns.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats.h"
#include "made_files.h"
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

bool image_of(const uint8_t* rgba, int width, int height, rgba_image& image) {
  if (!rgba || width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    last_error = "no image";
    return false;
  }
  image.width = width;
  image.height = height;
  image.pixels.assign(rgba, rgba + size_t(width) * size_t(height) * 4);
  return true;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* convert_error() {
  return last_error.c_str();
}

EMSCRIPTEN_KEEPALIVE void convert_free(uint8_t* bytes) {
  std::free(bytes);
}

// A picture and an icon, made as lettrino-convert makes them from the same pixels.
EMSCRIPTEN_KEEPALIVE uint8_t* convert_picture(const uint8_t* rgba, int width, int height, int* size) {
  rgba_image image;
  if (!image_of(rgba, width, height, image)) return nullptr;
  return handed_out(picture_file_bytes(image), size);
}

EMSCRIPTEN_KEEPALIVE uint8_t* convert_icon(const uint8_t* rgba, int width, int height, int* size) {
  rgba_image image;
  if (!image_of(rgba, width, height, image)) return nullptr;
  return handed_out(icon_file_bytes(image), size);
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
