#include "platform/core/terminal.h"

#include <termios.h>
#include <unistd.h>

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
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  if (got != 1) return false;
  *byte = c;
  return true;
}
