// The icon and picture renderers on the headless backend, with their files in the page
// cache: time per pixel for one 32 x 32 icon and one 200 x 200 picture, the images of a
// whole lesson (the ring of 29 icons and the picture), and whole lessons with the shipped
// files against lessons with a hostile file in a sparse 16 GiB file (an icon offset or colour
// count near 4 GiB, a picture's pixel offset near 4 GiB, a 32767 x 32767 picture): those
// should cost no more than twice a normal lesson. Each figure includes opening, reading and
// closing the files; the picture's includes its free-memory query, which reads the host's
// figures (/proc) as the real program does, except in whole lessons, where the stand answers.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "lessons/lesson.h"
#include "pictures/icon.h"
#include "pictures/picture.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "screens/board.h"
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

// Whole lessons of a, run as a click runs them, in a folder holding a1.ico and apple.bmp:
// the shipped ones, or one of them replaced by a hostile file.
namespace fs = std::filesystem;

struct lesson_files {
  const char* label;
  const char* hostile;  // "a1.ico", "apple.bmp" or none
  size_t at;            // the 32-bit field the hostile file changes
  uint32_t value;
};

const lesson_files lesson_cases[] = {
    {"shipped files", nullptr, 0, 0},
    {"icon offset near 4 GiB, 16 GiB file", "a1.ico", 18, 0xFFFFFFF0u},
    {"icon colour count 2^32 - 1, 16 GiB file", "a1.ico", 22 + 32, 0xFFFFFFFFu},
    {"picture pixel offset near 4 GiB, 16 GiB file", "apple.bmp", 10, 0xFFFFFFF0u},
    {"picture 32767 x 32767, 16 GiB file", "apple.bmp", 18, 32767},
};

// A folder of its own per case, made once, under one folder removed at exit.
std::string lessons_folder;

std::string lesson_folder(const lesson_files& files) {
  if (lessons_folder.empty()) {
    std::string pattern = (fs::temp_directory_path() / "lettrino-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    lessons_folder = pattern;
    std::atexit([] { fs::remove_all(lessons_folder); });
  }
  const fs::path base = lessons_folder;
  const fs::path folder = base / files.label;
  if (fs::exists(folder)) return folder.string();
  fs::create_directories(folder);
  for (const char* name : {"a1.ico", "apple.bmp"}) {
    const fs::path shipped = fs::path(ASSETS_DIR) / name;
    if (files.hostile == nullptr || std::string(name) != files.hostile) {
      fs::create_symlink(shipped, folder / name);
      continue;
    }
    std::ifstream in(shipped, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int i = 0; i < 4; ++i) bytes[files.at + i] = static_cast<char>(files.value >> (8 * i));
    if (files.at == 18 && std::string(name) == "apple.bmp")  // and the height too
      for (int i = 0; i < 4; ++i) bytes[22 + i] = static_cast<char>(files.value >> (8 * i));
    std::ofstream(folder / name, std::ios::binary) << bytes;
    if (truncate((folder / name).c_str(), off_t{16} << 30) != 0) std::abort();
  }
  return folder.string();
}

void BM_lesson(benchmark::State& state) {
  const lesson_files& files = lesson_cases[state.range(0)];
  if (!open_screen(state, {lesson_icon, lesson_picture})) return;
  const fs::path previous = fs::current_path();
  fs::current_path(lesson_folder(files));
  headless_set_free_memory(4000000000u);  // the 32767 x 32767 picture passes its memory check
  draw_board();
  for (auto _ : state) {
    run_lesson(1);
    headless_clear_trace();  // the stand logs every open and cue
  }
  fs::current_path(previous);
  state.SetLabel(files.label);
}
BENCHMARK(BM_lesson)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
