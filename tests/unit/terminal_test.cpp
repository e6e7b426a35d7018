// The text-mode key read on a real terminal (a pseudo-terminal as standard input): one key
// is consumed whole, escape sequences included, and what was typed after it stays for the
// shell.
#include "platform/core/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace {

struct key_case {
  const char* what;
  std::string typed;
  int byte;          // what the read gives
  std::string left;  // what stays in the terminal for the next reader
};

// Types `typed` into a fresh terminal, reads one key from it as standard input, and
// returns the bytes still waiting afterwards.
std::string read_one_key(const std::string& typed, int* byte, bool* got) {
  // A line-mode terminal, but one that keeps Enter as 13: it translates input as it arrives,
  // under the mode of that moment, and here the bytes arrive before the read switches the
  // mode, where a real key comes after.
  termios line_mode = {};
  line_mode.c_lflag = ICANON | ECHO | ISIG;
  line_mode.c_cflag = CS8 | CREAD;
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, &line_mode, nullptr) != 0) return "openpty failed";
  if (write(master, typed.data(), typed.size()) != ssize_t(typed.size())) return "write failed";
  int saved_stdin = dup(STDIN_FILENO);
  dup2(slave, STDIN_FILENO);
  *got = terminal_read_key(byte);
  dup2(saved_stdin, STDIN_FILENO);
  close(saved_stdin);
  // Whatever is left, read without waiting.
  termios raw;
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  tcsetattr(slave, TCSANOW, &raw);
  std::string left;
  char buffer[64];
  for (ssize_t n; (n = read(slave, buffer, sizeof buffer)) > 0;) left.append(buffer, size_t(n));
  close(slave);
  close(master);
  return left;
}

TEST(Terminal, ReadsOneKeyWholeAndLeavesTheRest) {
  const key_case cases[] = {
      {"a letter", "a", 'a', ""},
      {"a letter, then more typed", "ab", 'a', "b"},
      {"Enter", "\r", 13, ""},
      {"Up arrow", "\x1b[A", 0, ""},
      {"Up arrow, then a letter", "\x1b[Ax", 0, "x"},
      {"Up arrow twice", "\x1b[A\x1b[A", 0, "\x1b[A"},
      {"F1 (SS3)", "\x1bOP", 0, ""},
      {"F5 (CSI with a parameter)", "\x1b[15~", 0, ""},
      {"Ctrl+Right (CSI with two parameters)", "\x1b[1;5C", 0, ""},
      {"Alt+x", "\x1bx", 0, ""},
      {"ESC alone", "\x1b", 27, ""},
  };
  for (const key_case& c : cases) {
    int byte = -1;
    bool got = false;
    std::string left = read_one_key(c.typed, &byte, &got);
    EXPECT_TRUE(got) << c.what;
    EXPECT_EQ(byte, c.byte) << c.what;
    EXPECT_EQ(left, c.left) << c.what;
  }
}

TEST(Terminal, NoTerminalGivesNoKeyAtOnce) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  ASSERT_EQ(write(pipe_ends[1], "a", 1), 1);
  int saved_stdin = dup(STDIN_FILENO);
  dup2(pipe_ends[0], STDIN_FILENO);
  int byte = -1;
  bool got = terminal_read_key(&byte);
  dup2(saved_stdin, STDIN_FILENO);
  close(saved_stdin);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  EXPECT_FALSE(got);
}

}  // namespace
