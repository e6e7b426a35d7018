// The shipped icons and pictures drawn by the program's own renderers, on the headless
// stand: each lands exactly where the lessons put it, pixel for pixel as stored.
#include <gtest/gtest.h>

#include <string>

#include "file_reading.h"
#include "lessons/lesson_table.h"
#include "pictures/icon.h"
#include "pictures/picture.h"
#include "platform/core/frame.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "shared/shared.h"

namespace {

// SHIPPED_ASSETS is the en-US folder; the other sets lie beside it.
const char* const sets[] = {"en-US", "en-GB"};

std::string shipped(const std::string& set, const std::string& name) {
  return std::string(SHIPPED_ASSETS) + "/../" + set + "/" + name;
}

void open_screen() {
  headless_reset();
  headless_set_free_memory(1u << 30);
  int16_t driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  ASSERT_EQ(graphresult(), grOk);
}

// Every frame pixel is the file's pixel inside the rectangle at (left, top) and black outside.
void expect_drawn_at(const std::string& name, const std::vector<uint8_t>& indices, int width, int height,
                     int left, int top) {
  int wrong = 0;
  for (int y = 0; y < screen_height; ++y) {
    for (int x = 0; x < screen_width; ++x) {
      bool inside = x >= left && x < left + width && y >= top && y < top + height;
      int want = inside ? indices[size_t(y - top) * width + (x - left)] : 0;
      if (frame_store[y][x] != want && wrong++ < 3) {
        ADD_FAILURE() << name << ": column " << x << ", row " << y << " holds " << int(frame_store[y][x])
                      << ", the file " << want;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << name;
}

TEST(ShippedDraw, EveryLessonIconAndPictureDrawsAsStoredWhereTheLessonPutsIt) {
  for (const char* set : sets) {
    for (const lesson_row& row : lesson_table) {
      SCOPED_TRACE(set);
      open_screen();
      std::string icon_path = shipped(set, row.icon_file);
      ico_icon icon = parse_ico(read_bytes(icon_path));
      ASSERT_TRUE(icon.valid) << row.icon_file;
      image_name = icon_path.c_str();
      icon_x = 100;
      icon_y = 200;
      show_icon();
      expect_drawn_at(row.icon_file, icon.indices, 32, 32, 100, 202);

      open_screen();
      std::string picture_path = shipped(set, row.picture_file);
      bmp_picture picture = parse_bmp(read_bytes(picture_path));
      ASSERT_TRUE(picture.valid) << row.picture_file;
      image_name = picture_path.c_str();
      picture_x = 200;
      picture_y = 100;
      show_picture();
      // Inside the ring's free middle: columns 200 to 399, rows 99 to 300.
      ASSERT_LE(99 + picture.height - 1, 300) << row.picture_file;
      expect_drawn_at(row.picture_file, picture.indices, picture.width, picture.height, 200, 99);
    }
  }
}

}  // namespace
