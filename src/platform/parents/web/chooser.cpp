// The picture to convert, from the page's picture input: on a phone or tablet it offers the
// camera as well as the files; or a file dropped onto the canvas; and the page's imports.
#include <string>

#include "platform/parents.h"
#include "platform/parents/common/corner_files.h"
#include "platform/parents/web/page_jobs.h"

chooser_answer choose_image_file(char* path, char* message) {
  (void)message;  // the page always has its input
  char chosen[parents_path_size];
  web_corner_choose();
  if (!wait_for_job(chosen, sizeof chosen)) return chooser_closed;
  return set_path(path, chosen) ? chooser_chosen : chooser_closed;
}

bool take_dropped_file(char* path) {
  return web_corner_take_drop(path, int(parents_path_size)) != 0;
}

// The page's import writes into the family's folder while the corner runs.
bool letters_changed() {
  return web_corner_take_change() != 0;
}
