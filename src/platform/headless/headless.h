// The headless stand for in-process tests: put the platform back to a fresh process's
// state, hand it a script, read its trace and capture the frame store.
//
// The lettrino-headless executable reads its script from the file named by LETTRINO_SCRIPT
// (none: an empty script) and writes its trace, one line per event, to the file named by
// LETTRINO_TRACE (none: no file).
//
// The timeline: lines before the first mouse line run at the start (when the screen opens,
// or at the first key test or read in text mode). Each mouse status call takes the next
// mouse line and then runs the lines up to the following mouse line (so a tap line between
// two mouse lines is a tap between those two status calls). A key read that finds
// the queue empty runs lines (a mouse line only sets the state) until a key arrives. A key
// test never advances the script. When the program waits for input and the script has
// nothing more, the trace gets "script ended" and the program ends with status 3.
//
// Commands: with a script in force (from LETTRINO_SCRIPT or headless_reset), the stand
// answers every command itself unless the script says spawn. Without any script (a unit
// test that never called headless_reset) commands really run.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A fresh process: empty frame store with the start-up palette, empty key queue, the mouse
// driver as loaded, an empty trace, an empty script with default options.
void headless_reset();

// Replaces the script and its options (the rest of the state stays). False with a message
// when a line is malformed; the script is then empty.
bool headless_load_script(const std::string& text, std::string* error = nullptr);

// The trace lines written so far.
std::vector<std::string> headless_trace();
void headless_clear_trace();

// Writes the frame store as a 16-colour indexed PNG: the pixels are the colour indices and
// the PNG's palette holds the colours they show now. With with_pointer, the pointer is
// composited where the driver shows it. False with a message when the file cannot be written.
bool headless_write_png(const std::string& path, bool with_pointer = false, std::string* error = nullptr);

// The oldest file a drop line dropped onto the window and nobody has taken yet.
bool headless_take_drop(std::string* path);

// The script's options, one by one.
void headless_set_graphics_failure(std::optional<std::string> reason);
void headless_set_free_memory(std::optional<uint32_t> bytes);
void headless_set_spawn(bool spawn);
