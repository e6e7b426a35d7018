// The headless stand's input script: a timeline of key bytes, mouse states, taps,
// screenshots and a window close, plus option lines that set up the run. One command a
// line; a word starting with '#' begins a comment that runs to the end of the line.
//
// clang-format off
//   key B [B ...]                  key bytes (decimal 0-255) queued when the line is reached
//   mouse BUTTONS COL ROW [COUNT]  what the next COUNT (default 1) status calls report: the
//                                  buttons held and the pointer there
//   tap BUTTONS COL ROW            the pointer moves there and the buttons go down and up
//                                  again at once. After a mouse line: once that status call
//                                  has read the driver (and any lesson it ran has ended), so
//                                  a tap between two calls; elsewhere when the line is
//                                  reached, e.g. while a key read waits at the title
//   snap FILE [pointer]            the frame store as a PNG (with the pointer if visible)
//   close                          the window is closed: the program ends with status 1
//   drop FILE                      FILE is dropped onto the window (the parents' corner reads it)
//   nomouse                        the mouse reset reports no mouse
//   graphfail [TEXT]               initgraph fails, with TEXT as the backend's reason
//   memory N [N ...]               farcoreleft reports N; with several, each query the
//                                  next, the last repeating
//   spawn                          commands really run
//   nosound                        commands are not run and report -1 (player missing)
// clang-format on
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class script_step_kind { keys, mouse, tap, snap, close, drop };

struct script_step {
  script_step_kind kind;
  int line;                   // 1-based line number in the script, for messages
  std::vector<uint8_t> keys;  // keys
  uint16_t buttons = 0;       // mouse, tap: bit 0 left, 1 right, 2 middle
  int column = 0, row = 0;    // mouse, tap: position handed to the driver model
  int count = 1;              // mouse: status calls this state answers
  std::string file;           // snap, drop
  bool with_pointer = false;  // snap
};

// Option lines take effect for the whole run wherever they stand; a later line of the same
// kind overrides an earlier one.
struct script_options {
  bool mouse_present = true;
  std::optional<std::string> graphics_failure;  // the reason initgraph fails with
  std::vector<uint32_t> free_memory;            // farcoreleft's answers in turn; empty: the host's
  bool spawn = false;
  bool sound = true;  // without spawn: 0 (sound played) or -1 (player missing)
};

struct script {
  std::vector<script_step> steps;
  script_options options;
};

// False with a message naming the line when a line is malformed; *out is then untouched.
bool parse_script(const std::string& text, script* out, std::string* error);
