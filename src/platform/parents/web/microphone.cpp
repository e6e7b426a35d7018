// The microphone through the page (getUserMedia, 48 kHz mono): a count-in of three beats at
// the desktop's pace, then the samples go through the rule of capture.h, as on the desktop.
// The page wakes the corner's loop whenever samples come, about twelve times a second.
#include <emscripten.h>

#include <string>
#include <vector>

#include "platform/parents.h"
#include "platform/parents/common/capture.h"
#include "platform/parents/common/corner_files.h"
#include "platform/parents/web/page_jobs.h"

namespace {

constexpr double beat_ms = 700;  // the converter's count-in pace
constexpr int count_in_beats = 3;

double started_ms;                                              // when the count-in began
std::vector<float> arrived = std::vector<float>(capture_rate);  // a second of samples from the page
bool listening;  // between microphone_start and the recording's end or cancel

int beats_left() {
  int gone = int((emscripten_get_now() - started_ms) / beat_ms);
  return gone >= count_in_beats ? 0 : count_in_beats - gone;
}

}  // namespace

bool microphone_start(char* message) {
  microphone_cancel();
  char reason[parents_line_size];
  web_corner_microphone_open(capture_rate);
  if (!wait_for_job(reason, sizeof reason)) {
    set_message(message, reason);
    return false;
  }
  started_ms = emscripten_get_now();
  listening = true;
  return true;
}

void microphone_poll(microphone_news* news) {
  int beats = listening ? beats_left() : 0;
  if (listening) {
    // What came during the count-in is not part of the recording.
    for (int n; (n = web_corner_samples(arrived.data(), int(arrived.size()))) > 0;)
      if (beats == 0 && !capture.done) capture_add(arrived.data(), size_t(n));
  }
  news->count_in = beats;
  news->level = capture.level;
  news->seconds = capture_seconds();
  news->stopped = listening && capture.done;
  if (news->stopped) {
    web_corner_microphone_close();
    listening = false;
  }
}

void microphone_cancel() {
  if (listening) web_corner_microphone_close();
  listening = false;
  capture_reset();
}
