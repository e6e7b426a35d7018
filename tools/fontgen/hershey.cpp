#include <fstream>
#include <stdexcept>

#include "fontgen.h"

// A .jhf line: a 5-column glyph number, a 3-column vertex count, then that many pairs of
// letters, each letter minus 'R' one coordinate. The first pair is the character's left
// and right edge; " R" lifts the pen. Long glyphs continue on the following lines.
std::vector<stroke_char> read_jhf(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::vector<stroke_char> chars;
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \r") == std::string::npos) continue;
    if (line.size() < 10) throw std::runtime_error(path + ": short line");
    int pairs = std::stoi(line.substr(5, 3));
    std::string text = line.substr(8);
    std::string more;
    while (text.size() < size_t(2 * pairs) && std::getline(in, more)) text += more;
    if (pairs < 1 || text.size() < size_t(2 * pairs)) throw std::runtime_error(path + ": truncated glyph");

    stroke_char c;
    c.left = text[0] - 'R';
    c.right = text[1] - 'R';
    bool lift = true;
    for (int i = 1; i < pairs; i++) {
      char x = text[2 * i], y = text[2 * i + 1];
      if (x == ' ' && y == 'R') {
        lift = true;
        continue;
      }
      c.points.push_back({x - 'R', y - 'R', lift});
      lift = false;
    }
    chars.push_back(c);
  }
  // The simplex files carry one more glyph after "~", which no code of ours names.
  if (chars.size() < 95) throw std::runtime_error(path + ": fewer than the 95 characters 32 to 126");
  chars.resize(95);
  return chars;
}
