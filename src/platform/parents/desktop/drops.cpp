// Files dropped onto the window, as the window backend received them.
#include "platform/sdl/drops.h"

#include <string>

#include "platform/parents.h"
#include "platform/parents/common/corner_files.h"

bool take_dropped_file(char* path) {
  std::string dropped;
  if (!drop_take(&dropped)) return false;
  return set_path(path, dropped);
}
