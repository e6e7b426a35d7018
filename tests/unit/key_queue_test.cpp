// The keyboard buffer: typed order, a full buffer drops what comes, and never an ESC.
#include "platform/core/key_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pops until the buffer reports empty, so bytes come back oldest first and the last pop in the
// test below finds nothing left.
std::vector<uint8_t> drained() {
  std::vector<uint8_t> bytes;
  while (!key_queue_empty()) bytes.push_back(key_queue_pop());
  return bytes;
}

TEST(KeyQueue, AFullBufferDropsWhatComesExceptEsc) {
  struct Case {
    const char* what;
    int letters_before;  // 'a' bytes pushed first
    std::vector<uint8_t> then;
    size_t size;                // bytes drained
    std::vector<uint8_t> tail;  // the last of them
  };
  // The expected sizes put the capacity at 256: of 300 letters the last 44 are dropped before
  // `then` starts, and an ESC (27) overwrites the 256th byte, leaving 255 letters and the ESC.
  const Case cases[] = {
      {"room left: everything in order", 10, {27, 98}, 12, {97, 27, 98}},
      {"full: later letters are dropped", 256, {98, 99}, 256, {97, 97}},
      {"full: ESC takes the newest byte's place", 300, {27}, 256, {97, 27}},
      {"full: ESC stays when letters follow it", 300, {27, 98, 99}, 256, {97, 27}},
      {"full: a second ESC changes nothing", 300, {27, 27}, 256, {97, 27}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    key_queue_clear();
    for (int i = 0; i < c.letters_before; ++i) key_queue_push(97);
    for (uint8_t byte : c.then) key_queue_push(byte);
    std::vector<uint8_t> bytes = drained();
    // Must stop the test on a wrong size, because the tail is counted back from the end and could
    // otherwise start before the first byte.
    ASSERT_EQ(bytes.size(), c.size);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - long(c.tail.size()), bytes.end()), c.tail);
  }
  EXPECT_EQ(key_queue_pop(), 0) << "an empty buffer gives 0";
}

}  // namespace
