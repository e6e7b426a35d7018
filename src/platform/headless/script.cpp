#include "platform/headless/script.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {

// The words of one line, up to a word that starts a comment.
std::vector<std::string> line_words(const std::string& line) {
  std::vector<std::string> words;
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

// The text after the first word, trimmed, up to a comment: graphfail's reason keeps its spaces.
std::string rest_of_line(const std::string& line) {
  std::vector<std::string> words = line_words(line);
  std::string text;
  for (size_t i = 1; i < words.size(); ++i) {
    if (i > 1) text += ' ';
    text += words[i];
  }
  return text;
}

}  // namespace

bool parse_script(const std::string& text, script* out, std::string* error) {
  script parsed;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "script line " + std::to_string(number) + ": " + why + ": \"" + line + "\"";
    return false;
  };

  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> words = line_words(line);
    if (words.empty()) continue;
    const std::string& command = words[0];
    const size_t args = words.size() - 1;
    script_step step{};
    step.line = number;
    long long n = 0;

    if (command == "key") {
      if (args == 0) return fail("key needs at least one byte");
      step.kind = script_step_kind::keys;
      for (size_t i = 1; i < words.size(); ++i) {
        if (!parse_number(words[i], 0, 255, &n)) return fail("a key byte is a number from 0 to 255");
        step.keys.push_back(static_cast<uint8_t>(n));
      }
      parsed.steps.push_back(step);
    } else if (command == "mouse") {
      if (args != 3 && args != 4) return fail("mouse takes BUTTONS COLUMN ROW [COUNT]");
      step.kind = script_step_kind::mouse;
      if (!parse_number(words[1], 0, 0xFFFF, &n)) return fail("buttons are a number from 0 to 65535");
      step.buttons = static_cast<uint16_t>(n);
      if (!parse_number(words[2], -32768, 32767, &n)) return fail("bad column");
      step.column = static_cast<int>(n);
      if (!parse_number(words[3], -32768, 32767, &n)) return fail("bad row");
      step.row = static_cast<int>(n);
      if (args == 4) {
        if (!parse_number(words[4], 1, 1000000000, &n)) return fail("the count is a number from 1 up");
        step.count = static_cast<int>(n);
      }
      parsed.steps.push_back(step);
    } else if (command == "snap") {
      if (args < 1 || args > 2 || (args == 2 && words[2] != "pointer"))
        return fail("snap takes FILE [pointer]");
      step.kind = script_step_kind::snap;
      step.file = words[1];
      step.with_pointer = args == 2;
      parsed.steps.push_back(step);
    } else if (command == "close") {
      if (args != 0) return fail("close takes nothing");
      step.kind = script_step_kind::close;
      parsed.steps.push_back(step);
    } else if (command == "nomouse") {
      if (args != 0) return fail("nomouse takes nothing");
      parsed.options.mouse_present = false;
    } else if (command == "graphfail") {
      std::string reason = rest_of_line(line);
      parsed.options.graphics_failure = reason.empty() ? "scripted failure" : reason;
    } else if (command == "memory") {
      if (args < 1) return fail("memory takes numbers of bytes from 0 to 4294967295");
      parsed.options.free_memory.clear();
      for (size_t i = 1; i < words.size(); ++i) {
        if (!parse_number(words[i], 0, 4294967295LL, &n))
          return fail("memory takes numbers of bytes from 0 to 4294967295");
        parsed.options.free_memory.push_back(static_cast<uint32_t>(n));
      }
    } else if (command == "spawn") {
      if (args != 0) return fail("spawn takes nothing");
      parsed.options.spawn = true;
    } else if (command == "nosound") {
      if (args != 0) return fail("nosound takes nothing");
      parsed.options.sound = false;
    } else {
      return fail("unknown command '" + command + "'");
    }
  }
  *out = std::move(parsed);
  return true;
}
