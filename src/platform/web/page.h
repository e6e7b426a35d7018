// The page's side of the web backend (library.js): the canvas, the queue of browser events,
// waiting without a busy loop, the sound cues through Web Audio, and what the page shows
// around the program. Every call returns at once except web_wait, which yields to the
// browser (Asyncify) until an event comes, the playing cue ends or the time is up.
#pragma once
#include <cstdint>

// One browser event as the page queued it.
enum web_event_type { web_event_none, web_event_key, web_event_move, web_event_button };

struct web_event {
  int type;
  int modifiers;     // key: key_modifier bits
  int x, y;          // move, button: the picture pixel
  int button, down;  // button: 0 left, 1 right, 2 middle; pressed or released
  int touch;         // move, button: a finger or pen, not a mouse
  char code[32];     // key: KeyboardEvent.code
};

extern "C" {
int web_open();  // 1 when the canvas can be drawn on
// Puts columns [x, x + width) and rows [y, y + height) of the 640 x 480 RGBA image onto the
// canvas; the rest of the canvas stays as it is.
void web_show(const uint32_t* pixels, int x, int y, int width, int height);
int web_next_event(web_event* event);  // 0 when the queue is empty
void web_wait(double timeout_ms);      // negative: no time limit
int web_cue_start(const char* file);   // 0 when the letter set has no such sound
int web_cue_done();
void web_cue_stop();
void web_report(const char* kind, const char* detail);  // page state and the test record
void web_text_screen();                                 // show the console's text, in text mode
void web_ended(int status);                             // the program ended: the play-again screen
}
