#include "platform/core/key_queue.h"

// A ring buffer far larger than the PC's 15 keys: a child may hammer the keyboard during a
// long lesson, and every byte typed should still arrive in order.
namespace {
constexpr int capacity = 256;
uint8_t bytes[capacity];
int head;   // next byte to pop
int count;  // bytes waiting
}  // namespace

void key_queue_push(uint8_t byte) {
  if (count == capacity) {
    // Full: what comes now is dropped, except ESC, which takes the newest byte's place, so
    // that however long a key was held the way out still arrives (and after everything
    // typed before it).
    if (byte == 27) bytes[(head + count - 1) % capacity] = 27;
    return;
  }
  bytes[(head + count) % capacity] = byte;
  ++count;
}

bool key_queue_empty() {
  return count == 0;
}

uint8_t key_queue_pop() {
  if (count == 0) return 0;
  uint8_t byte = bytes[head];
  head = (head + 1) % capacity;
  --count;
  return byte;
}

void key_queue_clear() {
  head = count = 0;
}
