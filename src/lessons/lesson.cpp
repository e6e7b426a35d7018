#include "lessons/lesson.h"

#include "lessons/lesson_table.h"
#include "lessons/sound.h"
#include "pictures/icon.h"
#include "pictures/picture.h"
#include "screens/board.h"
#include "shared/shared.h"

namespace {
// The ring of icons inside the picture frame: four straight runs, clockwise from the top
// left. Each run starts afresh and tests its bound before every icon.
struct ring_run {
  bool moves_x;   // the top and bottom runs move along a row, the others down a column
  int16_t fixed;  // the coordinate that stays
  int16_t first;  // the moving coordinate's first value
  int16_t step;   // added after every icon
  int16_t bound;  // an icon is drawn while the moving coordinate has not passed it
};

const ring_run icon_ring[4] = {
    {true, 66, 168, 33, 400},    // top: 8 icons, the last at column 399
    {false, 400, 100, 33, 300},  // right: 7
    {true, 299, 368, -33, 168},  // bottom: 7, ending at column 170
    {false, 168, 299, -33, 97},  // left: 7, starting on the bottom run's row
};

bool within(const ring_run& run, int16_t value) {
  return run.step > 0 ? value <= run.bound : value >= run.bound;
}
}  // namespace

void draw_icon_ring() {
  for (const ring_run& run : icon_ring) {
    int16_t& moving = run.moves_x ? icon_x : icon_y;
    (run.moves_x ? icon_y : icon_x) = run.fixed;
    for (moving = run.first; within(run, moving); moving = static_cast<int16_t>(moving + run.step))
      show_icon();
  }
}

void run_lesson(int16_t letter_index) {
  if (letter_index < 1 || letter_index > letter_count) return;
  const lesson_row& row = lesson_table[letter_index - 1];

  // Whatever size the files are, the ring and the picture stay inside the picture area and
  // leave the frame, the instructions and the letter bar as the board drew them.
  image_clip = picture_frame.inside;
  clear_picture_area();
  image_name = row.icon_file;
  draw_icon_ring();
  play_sound(row.letter_cue);

  picture_x = 200;
  picture_y = 100;
  image_name = row.picture_file;
  show_picture();
  image_clip = whole_screen;
  play_sound(row.word_cue);
}
