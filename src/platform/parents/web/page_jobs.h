// The page's side of the corner's web backend (library.js beside this file): what only the
// browser can do for the corner, each started by one call and finished by the page later,
// since a file chooser, the converter in WebAssembly and the site's storage all answer
// asynchronously. One job runs at a time; the corner waits for it with wait_for_job, which
// yields to the browser and keeps the window's events handled meanwhile.
#pragma once
#include <cstddef>

extern "C" {
// Opens the page's picture input (a file or the camera). Succeeds with the path in the
// corner's files where the chosen file's bytes were put; fails when the parent closed it.
void web_corner_choose();
// Makes `source` the letter's icon (icon != 0) or picture through the converter and keeps it
// in the family's store as `name`, then at `name` in the family's folder. Fails with the
// converter's reason.
void web_corner_convert_image(int icon, const char* source, const char* name);
// Makes mono samples at `rate` a sound through the converter, written to `to` and nowhere
// else. Fails with the converter's reason.
void web_corner_convert_voice(const float* samples, int count, int rate, const char* to);
// Keeps the file at `from` in the family's store as `name`, then in the family's folder.
void web_corner_keep(const char* from, const char* name);
// Removes `name` from the family's store and the family's folder.
void web_corner_remove(const char* name);
// Opens the microphone at `rate` samples a second; fails with a line for the parent.
void web_corner_microphone_open(int rate);
void web_corner_microphone_close();
// Moves up to `most` of the samples the microphone gave since the last call to `out`; the count.
int web_corner_samples(float* out, int most);

// A file dropped onto the canvas since the last call: 1 with the path in the corner's files
// where its bytes were put (`out` holds `size` bytes), else 0. Not a job: it never waits.
int web_corner_take_drop(char* out, int size);

// 1 once after the page imported files into the family's folder (the bar's import), else 0.
// Not a job: it never waits.
int web_corner_take_change();

int web_corner_job();                           // 0 while the job runs, 1 when it succeeded, 2 when it failed
void web_corner_job_text(char* out, int size);  // its path or its reason
}

// Waits for the running job; true when it succeeded. `text` (of `size` bytes) gets its text.
bool wait_for_job(char* text, size_t size);
