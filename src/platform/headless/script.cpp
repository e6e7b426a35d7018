#include "platform/headless/script.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {

using words_t = std::vector<std::string>;

// The words of one line, up to a word that starts a comment.
words_t line_words(const std::string& line) {
  words_t words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    if (word[0] == '#') break;
    words.push_back(word);
  }
  return words;
}

// A whole word as a decimal number within [low, high].
bool parse_number(const std::string& word, long long low, long long high, long long* value) {
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long n = std::strtoll(word.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || n < low || n > high) return false;
  *value = n;
  return true;
}

// Each command reads its words (words[0] is the command) into the script: a timeline line
// appends a step, an option line sets an option. The answer is empty, or why the line is
// refused.
using command_reader = std::string (*)(const words_t& words, script_step& step, script& parsed);

// Empty when the command stands alone on its line.
std::string takes_nothing(const words_t& words) {
  return words.size() == 1 ? std::string() : words[0] + " takes nothing";
}

// BUTTONS COL ROW from words[1] on, shared by mouse and tap.
std::string read_buttons_and_position(const words_t& words, script_step& step) {
  long long n = 0;
  if (!parse_number(words[1], 0, 0xFFFF, &n)) return "buttons are a number from 0 to 65535";
  step.buttons = static_cast<uint16_t>(n);
  if (!parse_number(words[2], -32768, 32767, &n)) return "bad column";
  step.column = static_cast<int>(n);
  if (!parse_number(words[3], -32768, 32767, &n)) return "bad row";
  step.row = static_cast<int>(n);
  return {};
}

std::string read_key(const words_t& words, script_step& step, script& parsed) {
  if (words.size() < 2) return "key needs at least one byte";
  step.kind = script_step_kind::keys;
  for (size_t i = 1; i < words.size(); ++i) {
    long long n = 0;
    if (!parse_number(words[i], 0, 255, &n)) return "a key byte is a number from 0 to 255";
    step.keys.push_back(static_cast<uint8_t>(n));
  }
  parsed.steps.push_back(step);
  return {};
}

std::string read_mouse(const words_t& words, script_step& step, script& parsed) {
  if (words.size() != 4 && words.size() != 5) return "mouse takes BUTTONS COL ROW [COUNT]";
  step.kind = script_step_kind::mouse;
  if (std::string why = read_buttons_and_position(words, step); !why.empty()) return why;
  long long n = 0;
  if (words.size() == 5) {
    if (!parse_number(words[4], 1, 1000000000, &n)) return "the count is a number from 1 up";
    step.count = static_cast<int>(n);
  }
  parsed.steps.push_back(step);
  return {};
}

std::string read_tap(const words_t& words, script_step& step, script& parsed) {
  if (words.size() != 4) return "tap takes BUTTONS COL ROW";
  step.kind = script_step_kind::tap;
  if (std::string why = read_buttons_and_position(words, step); !why.empty()) return why;
  parsed.steps.push_back(step);
  return {};
}

std::string read_snap(const words_t& words, script_step& step, script& parsed) {
  if (words.size() < 2 || words.size() > 3 || (words.size() == 3 && words[2] != "pointer"))
    return "snap takes FILE [pointer]";
  step.kind = script_step_kind::snap;
  step.file = words[1];
  step.with_pointer = words.size() == 3;
  parsed.steps.push_back(step);
  return {};
}

std::string read_close(const words_t& words, script_step& step, script& parsed) {
  step.kind = script_step_kind::close;
  parsed.steps.push_back(step);
  return takes_nothing(words);
}

std::string read_drop(const words_t& words, script_step& step, script& parsed) {
  if (words.size() != 2) return "drop takes FILE";
  step.kind = script_step_kind::drop;
  step.file = words[1];
  parsed.steps.push_back(step);
  return {};
}

std::string read_nomouse(const words_t& words, script_step&, script& parsed) {
  parsed.options.mouse_present = false;
  return takes_nothing(words);
}

// The reason keeps its words, one space between them.
std::string read_graphfail(const words_t& words, script_step&, script& parsed) {
  std::string reason;
  for (size_t i = 1; i < words.size(); ++i) reason += (i > 1 ? " " : "") + words[i];
  parsed.options.graphics_failure = reason.empty() ? "scripted failure" : reason;
  return {};
}

std::string read_memory(const words_t& words, script_step&, script& parsed) {
  const char* range = "memory takes numbers of bytes from 0 to 4294967295";
  if (words.size() < 2) return range;
  parsed.options.free_memory.clear();
  for (size_t i = 1; i < words.size(); ++i) {
    long long n = 0;
    if (!parse_number(words[i], 0, 4294967295LL, &n)) return range;
    parsed.options.free_memory.push_back(static_cast<uint32_t>(n));
  }
  return {};
}

std::string read_spawn(const words_t& words, script_step&, script& parsed) {
  parsed.options.spawn = true;
  return takes_nothing(words);
}

std::string read_nosound(const words_t& words, script_step&, script& parsed) {
  parsed.options.sound = false;
  return takes_nothing(words);
}

struct command {
  const char* name;
  command_reader read;
};

// clang-format off
const command commands[] = {
    {"key", read_key},
    {"mouse", read_mouse},
    {"tap", read_tap},
    {"snap", read_snap},
    {"close", read_close},
    {"drop", read_drop},  // read by the parents' corner only
    {"nomouse", read_nomouse},
    {"graphfail", read_graphfail},
    {"memory", read_memory},
    {"spawn", read_spawn},
    {"nosound", read_nosound},
};
// clang-format on

const command* find_command(const std::string& name) {
  for (const command& c : commands)
    if (name == c.name) return &c;
  return nullptr;
}

}  // namespace

bool parse_script(const std::string& text, script* out, std::string* error) {
  script parsed;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    words_t words = line_words(line);
    if (words.empty()) continue;
    script_step step{};
    step.line = number;
    const command* c = find_command(words[0]);
    std::string why = c ? c->read(words, step, parsed) : "unknown command '" + words[0] + "'";
    if (!why.empty()) {
      if (error) *error = "script line " + std::to_string(number) + ": " + why + ": \"" + line + "\"";
      return false;
    }
  }
  *out = std::move(parsed);
  return true;
}
