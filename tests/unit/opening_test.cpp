// The letter parade and the title: order of icons and cues, where the icons land, and the
// title's letters drawn over them.
#include <string>
#include <vector>

#include "lessons/lesson_table.h"
#include "lessons/parade.h"
#include "platform/core/key_queue.h"
#include "program_fixture.h"
#include "screens/title.h"
#include "shared/shared.h"
#include "tiny_images.h"

namespace {

using OpeningTest = ProgramPieceTest;

TEST_F(OpeningTest, ParadeShowsThenSpeaksEachLetterWithAndBeforeZ) {
  letter_parade();
  std::vector<std::string> expected;
  for (char c = 'a'; c <= 'z'; ++c) {
    // The extra cue comes before z's icon is opened, so "and" is heard while y is still the newest
    // letter.
    if (c == 'z') expected.push_back("run plany and.wav");
    expected.push_back(std::string("open ") + c + "1.ico");
    expected.push_back(std::string("run plany ") + c + "1.wav");
  }
  EXPECT_EQ(opens_and_runs(), expected);
  EXPECT_STREQ(image_name, "z1.ico");
}

TEST_F(OpeningTest, ParadeIconsFillTwoLinesAlongTheTop) {
  for (char c = 'a'; c <= 'z'; ++c) tiny_images::write_icon(std::string(1, c) + "1.ico", 32, 32, 9);
  // Colour 5 everywhere first, so the counts of colour 0 below hold only if the parade really
  // cleared the screen.
  setfillstyle(SOLID_FILL, 5);
  bar(0, 0, 639, 479);  // the parade clears the screen first

  letter_parade();

  EXPECT_EQ(count(0, 0, 0, 639, 1), 2 * 640) << "rows 0 and 1 stay clear";
  // Twenty icons of 32 columns fill all 640, so u starts the second line; the six left, u to z,
  // cover 6 * 32 = 192 columns.
  EXPECT_EQ(count(9, 0, 2, 639, 33), 32 * 640) << "a to t, rows 2 to 33, no gaps";
  EXPECT_EQ(count(0, 0, 34, 639, 37), 4 * 640);
  EXPECT_EQ(count(9, 0, 38, 191, 69), 32 * 192) << "u to z, rows 38 to 69";
  EXPECT_EQ(count(9, 192, 38, 639, 479) + count(9, 0, 70, 191, 479), 0);
}

TEST_F(OpeningTest, TitleLettersInTheirColoursOverTheParade) {
  // Colour 8 is none of the title's colours, so icon pixels can be counted apart from the letters.
  for (char c = 'a'; c <= 'z'; ++c) tiny_images::write_icon(std::string(1, c) + "1.ico", 32, 32, 8);
  letter_parade();
  key_queue_push(' ');  // typed during the parade: the prompt takes it and passes at once
  title_screen();

  const int columns[8] = {105, 155, 205, 255, 305, 355, 405, 455};
  const int colours[8] = {12, 10, 9, 13, 11, 4, 14, 12};
  for (int i = 0; i < 8; ++i) {
    const int x = columns[i];
    // A loose lower bound: it shows that a letter was drawn without fixing its exact shape.
    EXPECT_GT(count(colours[i], x, 130, x + 47, 177), 200) << "letter " << i + 1;
    EXPECT_EQ(count(0, x, 130, x + 47, 177) + count(colours[i], x, 130, x + 47, 177), 48 * 48)
        << "only its own colour in letter " << i + 1 << "'s cell";
    // Cells are 48 wide and start 50 apart: the first covers columns 105 to 152, leaving 153 and
    // 154 clear before 155. The last letter has no neighbour to be parted from.
    if (i < 7) {
      EXPECT_EQ(count(0, x + 48, 130, x + 49, 177), 2 * 48) << "gap after letter " << i + 1;
    }
  }
  EXPECT_EQ(count(8, 0, 2, 639, 33) + count(8, 0, 38, 191, 69), 32 * 640 + 32 * 192) << "icons stay";
  EXPECT_EQ(count(0, 0, 440, 639, 479), 40 * 640) << "the prompt is erased";
  EXPECT_TRUE(key_queue_empty());
}

// An extended key arrives as a 0 and then a second byte. The prompt is satisfied by the 0 alone,
// so the 49 stays queued for whoever reads next.
TEST_F(OpeningTest, PromptTakesOneByteOfAnExtendedKey) {
  key_queue_push(0);
  key_queue_push(49);  // Alt+N
  key_prompt();
  ASSERT_FALSE(key_queue_empty());
  EXPECT_EQ(key_queue_pop(), 49);
}

}  // namespace
