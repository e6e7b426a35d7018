#include "platform/sdl/drops.h"

#include <deque>

namespace {
constexpr size_t drops_kept = 4;  // a parent drops one file at a time; a heap of them is cut
std::deque<std::string> dropped;
}  // namespace

void drop_received(const char* path) {
  if (path == nullptr) return;
  if (dropped.size() >= drops_kept) dropped.pop_front();
  dropped.emplace_back(path);
}

bool drop_take(std::string* path) {
  if (dropped.empty()) return false;
  *path = dropped.front();
  dropped.pop_front();
  return true;
}
