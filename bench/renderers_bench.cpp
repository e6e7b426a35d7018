// The icon and picture renderers on the headless backend, with their files in the page
// cache: time per pixel for one 32 x 32 icon and one 200 x 200 picture, and the images of a
// whole lesson (the ring of 29 icons and the picture). Each figure includes opening,
// reading and closing the file; the picture's includes its free-memory query, which reads
// the host's figures (/proc) as the real program does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "pictures/icon.h"
#include "pictures/picture.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "shared/shared.h"

namespace {

const char* const icon_file = FIXTURES_DIR "/shape32.ico";      // 32 x 32, 4 bits
const char* const picture_file = FIXTURES_DIR "/shape200.bmp";  // 200 x 200, 4 bits
const char* const lesson_icon = ASSETS_DIR "/a1.ico";           // the shipped files of letter a
const char* const lesson_picture = ASSETS_DIR "/apple.bmp";

// The 29 places of a lesson's ring of icons, in drawing order.
const int16_t ring[29][2] = {
    {168, 66},  {201, 66},  {234, 66},  {267, 66},  {300, 66},  {333, 66},  {366, 66},  {399, 66},
    {400, 100}, {400, 133}, {400, 166}, {400, 199}, {400, 232}, {400, 265}, {400, 298}, {368, 299},
    {335, 299}, {302, 299}, {269, 299}, {236, 299}, {203, 299}, {170, 299}, {168, 299}, {168, 266},
    {168, 233}, {168, 200}, {168, 167}, {168, 134}, {168, 101},
};

// A fresh screen, with the files at hand; false (and the benchmark skipped) when one is missing.
bool open_screen(benchmark::State& state, std::initializer_list<const char*> files) {
  headless_reset();
  int16_t driver = DETECT;
  int16_t mode = 0;
  initgraph(&driver, &mode, "");
  for (const char* file : files) {
    FILE* stream = fopen(file, "rb");
    if (stream == nullptr) {
      state.SkipWithError((std::string("missing ") + file).c_str());
      return false;
    }
    fclose(stream);
  }
  return true;
}

// Time per pixel, shown in seconds with an SI prefix (2.5n is 2.5 ns).
void pixel_counter(benchmark::State& state, double pixels) {
  state.counters["time_per_pixel"] =
      benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_icon_32x32(benchmark::State& state) {
  if (!open_screen(state, {icon_file})) return;
  image_name = icon_file;
  icon_x = 100;
  icon_y = 200;
  for (auto _ : state) show_icon();
  pixel_counter(state, 32 * 32);
}
BENCHMARK(BM_icon_32x32);

void BM_picture_200x200(benchmark::State& state) {
  if (!open_screen(state, {picture_file})) return;
  image_name = picture_file;
  picture_x = 200;
  picture_y = 100;
  for (auto _ : state) show_picture();
  pixel_counter(state, 200 * 200);
}
BENCHMARK(BM_picture_200x200);

// What the lesson of a draws between clearing the picture area and its last sound, from the
// shipped files.
void BM_lesson_images(benchmark::State& state) {
  if (!open_screen(state, {lesson_icon, lesson_picture})) return;
  for (auto _ : state) {
    image_name = lesson_icon;
    for (const auto& place : ring) {
      icon_x = place[0];
      icon_y = place[1];
      show_icon();
    }
    image_name = lesson_picture;
    picture_x = 200;
    picture_y = 100;
    show_picture();
  }
  pixel_counter(state, 29 * 32 * 32 + 200 * 200);
  state.SetLabel("29 icons and a picture");
}
BENCHMARK(BM_lesson_images)->Unit(benchmark::kMicrosecond);

}  // namespace
