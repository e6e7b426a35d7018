#include "platform/keyboard.h"

#include "platform/core/backend.h"
#include "platform/core/frame.h"
#include "platform/core/key_queue.h"

bool key_waiting() {
  backend_pump();
  return !key_queue_empty();
}

int read_key() {
  if (!graphics_open) {
    // Text mode: before the window opened, or after it failed to. Keys already queued
    // (from a window that has since closed) come first.
    if (!key_queue_empty()) return key_queue_pop();
    int byte = 0;
    return backend_text_key(&byte) ? byte : 0;
  }
  while (key_queue_empty()) backend_wait_key();
  return key_queue_pop();
}
