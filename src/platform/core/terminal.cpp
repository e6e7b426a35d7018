#include "platform/core/terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {
// How long the rest of an escape sequence may take to follow its ESC. A terminal sends a
// key's sequence in one write, so the bytes are there at once; over a slow remote line they
// come within a few milliseconds. ESC alone waits this long before it counts.
constexpr int sequence_gap_ms = 50;
// No key's sequence is longer; a longer run of parameter bytes is not a key, and is left.
constexpr int sequence_limit = 16;

// The next byte if one comes within the gap.
bool next_byte(unsigned char* c) {
  pollfd in = {STDIN_FILENO, POLLIN, 0};
  if (poll(&in, 1, sequence_gap_ms) != 1) return false;
  return read(STDIN_FILENO, c, 1) == 1;
}

// After an ESC: reads the rest of the key's sequence, if any. True when there was one.
// CSI keys (ESC [ ...) end with a byte from @ to ~ after parameter and intermediate bytes;
// SS3 keys (ESC O x) have one byte more; ESC and any other byte is an Alt combination.
bool read_sequence() {
  unsigned char c;
  if (!next_byte(&c)) return false;
  if (c == 'O') return next_byte(&c) || true;
  if (c != '[') return true;
  for (int i = 0; i < sequence_limit && next_byte(&c); ++i) {
    if (c >= 0x40 && c <= 0x7E) break;
  }
  return true;
}
}  // namespace

bool terminal_read_key(int* byte) {
  // Without a terminal there is nobody to press a key: return at once rather than hang
  // on a pipe or a closed standard input.
  if (!isatty(STDIN_FILENO)) return false;
  termios saved;
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return false;
  termios raw = saved;
  raw.c_lflag &= ~(ICANON | ECHO | ISIG);  // one key, no echo, Ctrl+C is just code 3
  raw.c_iflag &= ~(IXON | ICRNL);          // Ctrl+S/Ctrl+Q are keys; Enter reads as 13
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  unsigned char c = 0;
  ssize_t got = read(STDIN_FILENO, &c, 1);
  if (got == 1 && c == 27 && read_sequence()) c = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  if (got != 1) return false;
  *byte = c;
  return true;
}
