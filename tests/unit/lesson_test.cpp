// The letter lesson: what it opens and runs in which order, where the ring and the picture
// land, and that a lesson leaves no trace of the one before.
#include "lessons/lesson.h"

#include <cstring>
#include <string>
#include <vector>

#include "lessons/lesson_table.h"
#include "program_fixture.h"
#include "screens/board.h"
#include "shared/shared.h"
#include "tiny_images.h"

namespace {

using LessonTest = ProgramPieceTest;

// The table as the product defines it, written out independently of the code.
const char* const expected_rows[26][4] = {
    {"a1.ico", "plany a1.wav", "apple.bmp", "plany apple.wav"},
    {"b1.ico", "plany b1.wav", "ball.bmp", "plany ball.wav"},
    {"c1.ico", "plany c1.wav", "cat.bmp", "plany cat.wav"},
    {"d1.ico", "plany d1.wav", "duck.bmp", "plany duck.wav"},
    {"e1.ico", "plany e1.wav", "elefant.bmp", "plany elefant.wav"},
    {"f1.ico", "plany f1.wav", "fish.bmp", "plany fish.wav"},
    {"g1.ico", "plany g1.wav", "go.bmp", "plany go.wav"},
    {"h1.ico", "plany h1.wav", "house.bmp", "plany house.wav"},
    {"i1.ico", "plany i1.wav", "insect.bmp", "plany insect.wav"},
    {"j1.ico", "plany j1.wav", "jack.bmp", "plany jack.wav"},
    {"k1.ico", "plany k1.wav", "kite.bmp", "plany kite.wav"},
    {"l1.ico", "plany l1.wav", "ladybug.bmp", "plany ladybug.wav"},
    {"m1.ico", "plany m1.wav", "moon.bmp", "plany moon.wav"},
    {"n1.ico", "plany n1.wav", "nine.bmp", "plany nine.wav"},
    {"o1.ico", "plany o1.wav", "owl.bmp", "plany owl.wav"},
    {"p1.ico", "plany p1.wav", "pencil.bmp", "plany pencil.wav"},
    {"q1.ico", "plany q1.wav", "quarter.bmp", "plany quarter.wav"},
    {"r1.ico", "plany r1.wav", "rabbit.bmp", "plany rabbit.wav"},
    {"s1.ico", "plany s1.wav", "scissors.bmp", "plany scissors.wav"},
    {"t1.ico", "plany t1.wav", "turtle.bmp", "plany turtle.wav"},
    {"u1.ico", "plany u1.wav", "umbrella.bmp", "plany umbrella.wav"},
    {"v1.ico", "plany v1.wav", "vaccumer.bmp", "plany vaccum.wav"},
    {"w1.ico", "plany w1.wav", "whale.bmp", "plany whale.wav"},
    {"x1.ico", "plany x1.wav", "xylo.bmp", "plany xylo.wav"},
    {"y1.ico", "plany y1.wav", "yarn.bmp", "plany yarn.wav"},
    {"z1.ico", "plany z1.wav", "zebra.bmp", "plany zebra.wav"},
};

// The ring's 29 icon positions, clockwise from the top left.
const int ring[29][2] = {
    {168, 66},  {201, 66},  {234, 66},  {267, 66},  {300, 66},  {333, 66},  {366, 66},  {399, 66},
    {400, 100}, {400, 133}, {400, 166}, {400, 199}, {400, 232}, {400, 265}, {400, 298}, {368, 299},
    {335, 299}, {302, 299}, {269, 299}, {236, 299}, {203, 299}, {170, 299}, {168, 299}, {168, 266},
    {168, 233}, {168, 200}, {168, 167}, {168, 134}, {168, 101},
};

TEST_F(LessonTest, TableHoldsEveryLettersFilesAndCues) {
  for (int k = 0; k < 26; ++k) {
    EXPECT_STREQ(lesson_table[k].icon_file, expected_rows[k][0]) << "row " << k + 1;
    EXPECT_STREQ(lesson_table[k].letter_cue, expected_rows[k][1]) << "row " << k + 1;
    EXPECT_STREQ(lesson_table[k].picture_file, expected_rows[k][2]) << "row " << k + 1;
    EXPECT_STREQ(lesson_table[k].word_cue, expected_rows[k][3]) << "row " << k + 1;
  }
}

TEST_F(LessonTest, OpensAndPlaysInOrder) {
  for (int letter : {1, 5, 22}) {
    headless_clear_trace();
    run_lesson(int16_t(letter));
    const char* const* row = expected_rows[letter - 1];
    std::vector<std::string> expected(29, std::string("open ") + row[0]);
    expected.push_back(std::string("run ") + row[1]);
    expected.push_back(std::string("open ") + row[2]);
    expected.push_back(std::string("run ") + row[3]);
    EXPECT_EQ(opens_and_runs(), expected) << "letter " << letter;
    EXPECT_STREQ(image_name, row[2]);
    EXPECT_EQ(picture_x, 200);
    EXPECT_EQ(picture_y, 100);
  }
}

TEST_F(LessonTest, RingAndPictureLandWhereTheyShould) {
  // 2 x 2 icons mark each position exactly; they do not overlap anywhere on the ring.
  tiny_images::write_icon("a1.ico", 2, 2, 9);
  tiny_images::write_picture("apple.bmp", 8, 4, 10);
  draw_board();
  run_lesson(1);

  for (const auto& p : ring)
    EXPECT_EQ(count(9, p[0], p[1] + 2, p[0] + 1, p[1] + 3), 4) << "icon at " << p[0] << "," << p[1];
  EXPECT_EQ(count(9, 0, 0, 639, 479), 29 * 4) << "no icon anywhere else";
  EXPECT_EQ(count(10, 200, 99, 207, 102), 32) << "the picture's top row is row 99";
  EXPECT_EQ(count(10, 0, 0, 639, 479), 32);
}

TEST_F(LessonTest, LessonLeavesNoTraceOfTheOneBefore) {
  tiny_images::write_icon("a1.ico", 32, 32, 9);
  tiny_images::write_picture("apple.bmp", 200, 200, 10);
  // Letter b draws the frame's own colour, over the frame line too.
  tiny_images::write_icon("b1.ico", 48, 48, 14);
  tiny_images::write_picture("ball.bmp", 248, 248, 14);

  draw_board();
  run_lesson(1);
  uint8_t first[screen_height][screen_width];
  std::memcpy(first, frame_store, sizeof first);

  run_lesson(1);
  EXPECT_EQ(std::memcmp(first, frame_store, sizeof first), 0) << "the same lesson twice, the same screen";

  run_lesson(2);
  run_lesson(1);
  // b's oversized images spill past the frame, which no lesson clears; inside it, nothing
  // of b is left.
  for (int y = 60; y <= 341; ++y)
    for (int x = 160; x <= 440; ++x) ASSERT_EQ(frame_store[y][x], first[y][x]) << x << "," << y;
  // The letter bar is untouched by both lessons.
  EXPECT_EQ(std::memcmp(&first[456][0], &frame_store[456][0], 24 * screen_width), 0);
}

TEST_F(LessonTest, MissingFilesStillPlayBothCues) {
  run_lesson(13);
  EXPECT_EQ(opens_and_runs().size(), 32u);
  EXPECT_EQ(opens_and_runs().back(), "run plany moon.wav");
}

TEST_F(LessonTest, IndexOutsideTheTableDoesNothing) {
  draw_board();
  uint8_t board[screen_height][screen_width];
  std::memcpy(board, frame_store, sizeof board);
  headless_clear_trace();
  for (int index : {0, -1, 27, 32767}) run_lesson(int16_t(index));
  EXPECT_TRUE(headless_trace().empty());
  EXPECT_EQ(std::memcmp(board, frame_store, sizeof board), 0);
}

}  // namespace
