// What a backend (the SDL window, or the headless test stand) gives the platform core.
// The core calls these at its wait points; the program never sees them.
#pragma once
#include <cstddef>
#include <cstdint>

// Opens the window for the 640 x 480 screen. On failure returns false with a reason.
bool backend_open(char* reason, size_t reason_size);
void backend_close();

// Handles pending host events (keys into the key queue, pointer into the mouse driver,
// window closing) and shows the frame if it changed and a frame is due. Never blocks.
void backend_pump();
// The command runner's wait: until `fd` (a pidfd of the running player) is readable, or
// limit_ms pass; true when the fd is readable. Meanwhile the window stays shown, keys are
// queued and closing the window ends the program. With fd -1 it only waits out limit_ms.
// It may return early; the caller keeps the time.
bool backend_wait_command(int fd, int limit_ms);
// Shows the frame store now, whatever the pacing: a sound is about to start.
void backend_present();

// The two input wait points of the core, so each backend knows which input is asked for:
// mouse_status calls backend_mouse_poll() just before it reads the driver model (the window
// backend pumps, waiting up to about a millisecond when nothing is happening so that the
// polling main loop does not burn a core; the headless stand takes its next scripted mouse
// state); read_key calls backend_wait_key() while the key queue is empty (the window
// backend pumps and presents until a key arrives; the headless stand reads on in its
// script). key_waiting only calls backend_pump().
void backend_mouse_poll();
void backend_wait_key();

// A key byte in text mode (no window): true with the byte, or false when none can come
// (standard input is closed or not a terminal). The headless stand ends the run with
// status 3 when its script has no key left, as at every other wait.
bool backend_text_key(int* byte);

// One line for the test trace (files opened, commands run, the end). A no-op for users.
void backend_trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Called by end_program before the process exits: the backend closes its window.
void backend_shutdown();

// Command runner hooks: the headless stand may stand in for starting a program.
// Returns true and *status when the backend handled the command itself.
bool backend_run_command(const char* line, int* status);

// Free-memory hook: the headless stand may report a scripted figure in place of the host's.
// Returns true and *bytes when the backend gives the figure itself.
bool backend_free_memory(uint32_t* bytes);
