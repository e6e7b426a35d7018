// The icon and picture renderers on the headless backend, with their files in the page
// cache: ns per pixel for one 32 x 32 icon and one 200 x 200 picture, and the images of a
// whole lesson (the ring of 29 icons and the picture). Each figure includes opening,
// reading and closing the file; the picture's includes its free-memory query.
#include <benchmark/benchmark.h>

#include "pictures/icon.h"
#include "pictures/picture.h"
#include "platform/graphics.h"
#include "shared/shared.h"

namespace {

const char* const icon_file = FIXTURES_DIR "/shape32.ico";      // 32 x 32, 4 bits
const char* const picture_file = FIXTURES_DIR "/shape200.bmp";  // 200 x 200, 4 bits

// The 29 places of a lesson's ring of icons, in drawing order.
const int16_t ring[29][2] = {
    {168, 66},  {201, 66},  {234, 66},  {267, 66},  {300, 66},  {333, 66},  {366, 66},  {399, 66},
    {400, 100}, {400, 133}, {400, 166}, {400, 199}, {400, 232}, {400, 265}, {400, 298}, {368, 299},
    {335, 299}, {302, 299}, {269, 299}, {236, 299}, {203, 299}, {170, 299}, {168, 299}, {168, 266},
    {168, 233}, {168, 200}, {168, 167}, {168, 134}, {168, 101},
};

void open_screen() {
  int16_t driver = DETECT;
  int16_t mode = 0;
  initgraph(&driver, &mode, "");
}

// Time per pixel, shown in seconds with an SI prefix (2.5n is 2.5 ns).
void pixel_counter(benchmark::State& state, double pixels) {
  state.counters["time_per_pixel"] =
      benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_icon_32x32(benchmark::State& state) {
  open_screen();
  image_name = icon_file;
  icon_x = 100;
  icon_y = 200;
  for (auto _ : state) show_icon();
  pixel_counter(state, 32 * 32);
}
BENCHMARK(BM_icon_32x32);

void BM_picture_200x200(benchmark::State& state) {
  open_screen();
  image_name = picture_file;
  picture_x = 200;
  picture_y = 100;
  for (auto _ : state) show_picture();
  pixel_counter(state, 200 * 200);
}
BENCHMARK(BM_picture_200x200);

// What a lesson draws between clearing the picture area and its last sound.
void BM_lesson_images(benchmark::State& state) {
  open_screen();
  for (auto _ : state) {
    image_name = icon_file;
    for (const auto& place : ring) {
      icon_x = place[0];
      icon_y = place[1];
      show_icon();
    }
    image_name = picture_file;
    picture_x = 200;
    picture_y = 100;
    show_picture();
  }
  pixel_counter(state, 29 * 32 * 32 + 200 * 200);
  state.SetLabel("29 icons and a picture");
}
BENCHMARK(BM_lesson_images)->Unit(benchmark::kMicrosecond);

}  // namespace
