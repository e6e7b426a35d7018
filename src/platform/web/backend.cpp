// The web backend's side of backend.h: browser events at every wait point, the picture
// shown at most once a display frame, and waits that hand control back to the browser
// until something happens, so an idle board costs no CPU and the page never freezes.
#include "platform/core/backend.h"

#include <emscripten.h>
#include <emscripten/heap.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/command.h"
#include "platform/core/command_lookup.h"
#include "platform/core/key_queue.h"
#include "platform/core/key_translation.h"
#include "platform/core/mouse_driver.h"
#include "platform/web/dom_codes.h"
#include "platform/web/page.h"
#include "platform/web/shown_picture.h"

namespace {
// A picture that changed is shown at most this often (about 60 times a second).
constexpr double frame_interval_ms = 16;
// The key byte a tap gives where the program waits for a key: a tablet has no keyboard.
constexpr uint8_t tap_key = 13;

bool canvas_open;                               // between backend_open and backend_close
bool touch_pointer;                             // the last pointer event came from a finger or pen
bool waiting_for_key;                           // inside backend_wait_key or backend_text_key
bool unpolled_events;                           // a pump found events since the last mouse poll
bool shown_once;                                // the canvas has shown the picture at least once
double last_show_ms = -1e9;                     // when the picture was last put on the canvas
pointer_look pointer_shown;                     // the pointer as the canvas shows it
uint32_t pixels[screen_height * screen_width];  // the canvas image, RGBA
int exit_status = 1;                            // from the trace's "exit N" line
const char* last_wait;                          // the wait last reported to the page

void report_wait(const char* what) {
  if (last_wait == what) return;
  last_wait = what;
  web_report("wait", what);
}

void handle(const web_event& e) {
  switch (e.type) {
    case web_event_key: {
      uint8_t bytes[2];
      int count = translate_usage(dom_code_usage(e.code), static_cast<uint16_t>(e.modifiers), bytes);
      for (int i = 0; i < count; ++i) key_queue_push(bytes[i]);
      break;
    }
    case web_event_move:
      touch_pointer = e.touch != 0;
      mouse_feed_position(e.x, e.y);
      break;
    case web_event_button:
      touch_pointer = e.touch != 0;
      mouse_feed_position(e.x, e.y);
      // Where the program waits for a key, a finger's tap is that key and no press.
      if (waiting_for_key && e.touch && e.down) {
        key_queue_push(tap_key);
        break;
      }
      mouse_feed_button(e.button, e.down != 0);
      break;
    default:
      break;
  }
}

bool pump_events() {
  bool any = false;
  web_event e;
  while (web_next_event(&e)) {
    handle(e);
    any = true;
  }
  unpolled_events = unpolled_events || any;
  return any;
}

bool has_news() {
  return frame_changed || !shown_once || !same_look(pointer_now(touch_pointer), pointer_shown);
}

void show_area(const pointer_look& pointer, const picture_area& area) {
  if (area.right <= area.left || area.bottom <= area.top) return;
  paint_picture(pixels, pointer, area);
  web_show(pixels, area.left, area.top, area.right - area.left, area.bottom - area.top);
}

// A changed frame is shown whole; a pointer that only moved (most shows on the board) puts
// just its old and new squares on the canvas.
void show_now() {
  pointer_look pointer = pointer_now(touch_pointer);
  if (frame_changed || !shown_once) {
    show_area(pointer, whole_picture);
  } else {
    show_area(pointer, pointer_square(pointer_shown));
    show_area(pointer, pointer_square(pointer));
  }
  pointer_shown = pointer;
  frame_changed = false;
  shown_once = true;
  last_show_ms = emscripten_get_now();
}

double ms_until_due() {
  double left = last_show_ms + frame_interval_ms - emscripten_get_now();
  return left > 0 ? left : 0;
}

bool show_if_due() {
  if (!canvas_open || !has_news() || ms_until_due() > 0) return false;
  show_now();
  return true;
}

// Yields to the browser until an event arrives or `limit_ms` pass (negative: no limit), but
// never past the moment an out-of-date picture is due.
void wait_for_event(double limit_ms) {
  if (canvas_open && has_news()) {
    double due = ms_until_due();
    if (limit_ms < 0 || due < limit_ms) limit_ms = due;
  }
  web_wait(limit_ms);
}

// A cue "plany NAME.wav" plays NAME.wav of the letter set and waits for its end, at most
// cue_time_limit_ms, keeping the events pumped. There is no process to start in a browser:
// any other command, like a missing player, returns at once with -1.
int play_cue(const char* line) {
  std::vector<std::string> words = command_words(line);
  if (words.size() != 2 || words[0] != "plany") return -1;
  web_report("cue", words[1].c_str());
  backend_present();  // what was drawn is on the screen before it is heard
  if (!web_cue_start(words[1].c_str())) {
    web_report("cue-end", "missing");
    return -1;
  }
  report_wait("cue");
  double deadline = emscripten_get_now() + cue_time_limit_ms;
  int status = 0;
  while (!web_cue_done()) {
    double left = deadline - emscripten_get_now();
    if (left <= 0) {
      web_cue_stop();
      status = 1;
      break;
    }
    wait_for_event(left);
    pump_events();
    show_if_due();
  }
  // Buttons pressed while the cue played are not seen, as the lesson never polled them.
  mouse_discard_clicks();
  web_report("cue-end", status == 0 ? "ended" : "stopped at the time limit");
  return status;
}
}  // namespace

bool backend_open(char* reason, size_t reason_size) {
  if (!web_open()) {
    std::snprintf(reason, reason_size, "this browser cannot draw on a canvas");
    return false;
  }
  canvas_open = true;
  shown_once = false;
  return true;
}

void backend_close() {
  canvas_open = false;
}

void backend_pump() {
  pump_events();
  show_if_due();
}

// The core's player starter never runs here (backend_run_command answers every command), so
// there is no player to watch: this only waits, keeping the events handled.
bool backend_wait_command(int, int limit_ms) {
  wait_for_event(limit_ms);
  backend_pump();
  return false;
}

void backend_present() {
  pump_events();
  if (canvas_open && has_news()) show_now();
}

void backend_mouse_poll() {
  // Events that the key test's pump just handled count too: a press it fed to the driver is
  // read by this poll at once. Nor does a poll sleep while keys wait in the queue (the main
  // loop reads one a pass), so keys typed during a lesson are all read right after it.
  bool busy = pump_events() || unpolled_events || !key_queue_empty();
  unpolled_events = false;
  busy = show_if_due() || busy;
  if (busy) return;
  // Nothing happened: the main loop polls without pause, so sleep until an event comes.
  report_wait("mouse");
  wait_for_event(-1);
  backend_pump();
}

void backend_wait_key() {
  waiting_for_key = true;
  backend_pump();
  if (key_queue_empty()) {
    report_wait("key");
    wait_for_event(-1);
    backend_pump();
  }
  waiting_for_key = false;
}

// Text mode has no console here: the page shows what the program printed and takes a key
// or a tap.
bool backend_text_key(int* byte) {
  // The page receives the console's text by lines: end the last one, which a prompt leaves
  // open. The page trims the empty line this may add.
  std::fputc('\n', stdout);
  std::fflush(stdout);
  web_text_screen();
  waiting_for_key = true;
  report_wait("text key");
  while (key_queue_empty()) {
    web_wait(-1);
    pump_events();
  }
  waiting_for_key = false;
  *byte = key_queue_pop();
  return true;
}

void backend_trace(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (std::strncmp(line, "exit ", 5) == 0) exit_status = std::atoi(line + 5);
  web_report("trace", line);
}

void backend_shutdown() {
  canvas_open = false;
  std::fflush(stdout);
  web_ended(exit_status);
}

bool backend_run_command(const char* line, int* status) {
  *status = play_cue(line);
  return true;
}

// What the module's memory can still grow by: the browser's limit less what is in use.
bool backend_free_memory(uint32_t* bytes) {
  size_t limit = emscripten_get_heap_max();
  size_t used = reinterpret_cast<size_t>(sbrk(0));
  size_t left = limit > used ? limit - used : 0;
  *bytes = left > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(left);
  return true;
}
