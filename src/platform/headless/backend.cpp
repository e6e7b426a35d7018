// The headless backend: no window. Input comes from a script, played as a timeline at the
// points where the program waits for input; what happened goes to a trace.
#include "platform/core/backend.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/core/frame.h"
#include "platform/core/key_queue.h"
#include "platform/core/mouse_driver.h"
#include "platform/core/signals.h"
#include "platform/headless/headless.h"
#include "platform/headless/script.h"
#include "platform/headless/trace.h"
#include "platform/process.h"

namespace {

bool initialised;       // the environment has been read, or a test has taken over
bool script_in_force;   // a script governs the run, so commands are answered here unless spawn
script current;         // the script being played
size_t next_step;       // the timeline's cursor into current.steps
int polls_answered;     // status calls the mouse line at next_step has answered so far
bool started;           // the lines before the first mouse line have run
size_t memory_queries;  // farcoreleft queries answered from the script's figures so far
// Tap lines that a status call ran after its own mouse line: the call reads the driver
// after them, so they are made when the program next comes here, between the two calls.
std::vector<script_step> later_taps;
bool in_status_call;                     // the lines after a status call's mouse line are being run
std::vector<std::string> dropped_files;  // drop lines reached, not yet taken, oldest first

// Ends the run before anything else happens: a test whose script cannot be read must fail
// plainly, not run on with half its input.
[[noreturn]] void script_error(const std::string& message) {
  std::fprintf(stderr, "lettrino-headless: %s\n", message.c_str());
  trace_line("script error: " + message);
  end_program(4);
}

void apply_options() {
  mouse_driver.present = current.options.mouse_present;
}

void use_script(script loaded) {
  current = std::move(loaded);
  next_step = 0;
  memory_queries = 0;
  polls_answered = 0;
  later_taps.clear();
  dropped_files.clear();
  started = false;
  script_in_force = true;
  apply_options();
}

// The executable's set-up, made at the first call into the backend (the mouse reset, before
// anything else): the trace file, then the script.
void ensure_initialised() {
  if (initialised) return;
  initialised = true;
  const char* trace_path = std::getenv("LETTRINO_TRACE");
  if (trace_path != nullptr && *trace_path != '\0' && !trace_to_file(trace_path))
    std::fprintf(stderr, "lettrino-headless: cannot write the trace file %s\n", trace_path);

  const char* script_path = std::getenv("LETTRINO_SCRIPT");
  if (script_path == nullptr || *script_path == '\0') return;
  std::ifstream in(script_path, std::ios::binary);
  if (!in) script_error(std::string("cannot read the script ") + script_path);
  std::ostringstream text;
  text << in.rdbuf();
  script loaded;
  std::string error;
  if (!parse_script(text.str(), &loaded, &error)) script_error(error);
  use_script(std::move(loaded));
}

// The line's buttons are fed as the window would feed them, so the driver's tap latch sees
// a press made at a tap line or while a key read waited exactly as it would see a real one.
void apply_mouse(const script_step& step) {
  mouse_feed_position(step.column, step.row);
  for (int bit = 0; bit < 16; ++bit) mouse_feed_button(bit, (step.buttons >> bit) & 1);
}

// Down and up again before anyone looks: only the driver's latch can see it.
void apply_tap(const script_step& step) {
  mouse_feed_position(step.column, step.row);
  for (int bit = 0; bit < 16; ++bit)
    if ((step.buttons >> bit) & 1) {
      mouse_feed_button(bit, true);
      mouse_feed_button(bit, false);
    }
}

void take_snap(const script_step& step) {
  std::string error;
  if (headless_write_png(step.file, step.with_pointer, &error)) {
    trace_line("snap " + step.file);
  } else {
    std::fprintf(stderr, "lettrino-headless: %s\n", error.c_str());
    trace_line("snap " + step.file + " failed: " + error);
  }
}

void run_step(const script_step& step) {
  switch (step.kind) {
    case script_step_kind::keys:
      for (uint8_t byte : step.keys) key_queue_push(byte);
      break;
    case script_step_kind::mouse:
      apply_mouse(step);
      break;
    case script_step_kind::tap:
      if (in_status_call)
        later_taps.push_back(step);
      else
        apply_tap(step);
      break;
    case script_step_kind::snap:
      take_snap(step);
      break;
    case script_step_kind::close:
      trace_line("close");
      end_program(1);
    case script_step_kind::drop:
      trace_line("drop " + step.file);
      dropped_files.push_back(step.file);
      break;
  }
}

void run_until_mouse() {
  while (next_step < current.steps.size() && current.steps[next_step].kind != script_step_kind::mouse)
    run_step(current.steps[next_step++]);
}

void start() {
  ensure_initialised();
  for (const script_step& tap : later_taps) apply_tap(tap);
  later_taps.clear();
  if (started) return;
  started = true;
  run_until_mouse();
}

// The program waits for input that the script no longer gives: end rather than hang.
[[noreturn]] void script_ended() {
  trace_line("script ended");
  end_program(3);
}

void wait_for_key() {
  start();
  while (key_queue_empty()) {
    if (next_step >= current.steps.size()) script_ended();
    polls_answered = 0;
    run_step(current.steps[next_step++]);
  }
}

}  // namespace

bool backend_open(char* reason, size_t reason_size) {
  install_end_signal_handlers();
  start();
  if (!current.options.graphics_failure) return true;
  std::snprintf(reason, reason_size, "%s", current.options.graphics_failure->c_str());
  return false;
}

void backend_close() {}

// A key test never moves the timeline on; only the lines of the start may still be due.
void backend_pump() {
  start();
}

// Only a really spawned command waits here; the script has no events to serve meanwhile.
bool backend_wait_command(int fd, int limit_ms) {
  backend_pump();
  if (fd < 0) {
    usleep(static_cast<useconds_t>(limit_ms) * 1000);
    return false;
  }
  struct pollfd p = {fd, POLLIN, 0};
  return poll(&p, 1, limit_ms) > 0;
}

void backend_present() {}

void backend_mouse_poll() {
  start();
  run_until_mouse();  // lines left over after the key that a key read stopped at
  if (next_step >= current.steps.size()) script_ended();
  const script_step& step = current.steps[next_step];
  apply_mouse(step);
  if (++polls_answered < step.count) return;
  polls_answered = 0;
  ++next_step;
  in_status_call = true;
  run_until_mouse();
  in_status_call = false;
}

void backend_wait_key() {
  wait_for_key();
}

// The text-mode read takes its keys from the same script. Out of keys, the run ends with
// status 3 like every other wait the script cannot answer.
bool backend_text_key(int* byte) {
  wait_for_key();
  *byte = key_queue_pop();
  return true;
}

void backend_trace(const char* format, ...) {
  ensure_initialised();
  char buffer[512];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return;
  }
  std::string line;
  if (static_cast<size_t>(length) < sizeof buffer) {
    line = buffer;
  } else {
    line.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(line.data(), line.size(), format, again);
    line.resize(static_cast<size_t>(length));
  }
  va_end(again);
  trace_line(line);
}

void backend_shutdown() {
  trace_close_file();
}

bool backend_run_command(const char* /*line*/, int* status) {
  ensure_initialised();
  if (!script_in_force || current.options.spawn) return false;
  *status = current.options.sound ? 0 : -1;
  return true;
}

bool backend_free_memory(uint32_t* bytes) {
  ensure_initialised();
  const std::vector<uint32_t>& figures = current.options.free_memory;
  if (figures.empty()) return false;
  *bytes = figures[std::min(memory_queries, figures.size() - 1)];
  ++memory_queries;
  return true;
}

void headless_reset() {
  initialised = true;
  frame_reset();
  key_queue_clear();
  mouse_driver_reset_model();
  headless_clear_trace();
  use_script(script{});
}

bool headless_load_script(const std::string& text, std::string* error) {
  initialised = true;
  script loaded;
  bool ok = parse_script(text, &loaded, error);
  use_script(ok ? std::move(loaded) : script{});
  return ok;
}

bool headless_take_drop(std::string* path) {
  if (dropped_files.empty()) return false;
  *path = dropped_files.front();
  dropped_files.erase(dropped_files.begin());
  return true;
}

void headless_set_graphics_failure(std::optional<std::string> reason) {
  ensure_initialised();
  current.options.graphics_failure = std::move(reason);
}

void headless_set_free_memory(std::optional<uint32_t> bytes) {
  ensure_initialised();
  current.options.free_memory.clear();
  if (bytes) current.options.free_memory.push_back(*bytes);
  memory_queries = 0;
}

void headless_set_spawn(bool spawn) {
  ensure_initialised();
  current.options.spawn = spawn;
}
