// The parents' corner on the headless stand: each screen compared pixel for pixel with a
// table of what must be where, each key and click driving it, the conversions giving the
// command line's bytes, and what the converter refuses shown without anything written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../program/frame_image.h"
#include "corner_run.h"
#include "lessons/lesson.h"
#include "pictures/display_palette.h"
#include "pictures/picture.h"
#include "platform/core/frame.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "screens/board.h"
#include "shared/shared.h"

namespace {

// A text of the 8 x 8 font: its top-left corner, size, colour.
struct text_place {
  int x, y, size, colour;
  const char* text;
};
// A button: its box's corner, key cap and label, drawn as the corner draws every button.
struct button_place {
  int x, y;
  const char* key;
  const char* label;
};

const std::vector<text_place> letters_texts = {
    {192, 40, 2, 14, "Lettrino letters"},
    {64, 100, 1, 15, "Give a letter a picture and a voice of your own."},
    {64, 116, 1, 15, "Click a letter below, or type it."},
    {64, 132, 1, 15, "Your child sees and hears it the next time Lettrino starts."},
    {64, 164, 1, 15, "Letter set: en-US"},
    {64, 180, 1, 8, "No letter has files of your own yet."},
};
const std::vector<button_place> letters_buttons = {{452, 420, "Esc", "Leave"}};

const std::vector<button_place> page_buttons = {
    {452, 64, "P", "New picture"},     //
    {452, 98, "I", "New icon"},        //
    {452, 132, "W", "Record word"},    //
    {452, 166, "L", "Record letter"},  //
    {452, 200, "Space", "Hear it"},    //
    {452, 234, "R", "Shipped files"},  //
    {452, 268, "Esc", "All letters"},  //
};
// The page of C with the shipped files: title, the four files' states, the hint.
std::vector<text_place> page_texts(const char* title, bool own_picture = false) {
  return {
      {160, 20, 2, 15, title},
      {8, 64, 1, 15, "Icon"},
      {16, 76, 1, 8, "shipped"},
      {8, 100, 1, 15, "Picture"},
      {16, 112, 1, own_picture ? 10 : 8, own_picture ? "your own" : "shipped"},
      {8, 136, 1, 15, "Letter sound"},
      {16, 148, 1, 8, "shipped"},
      {8, 172, 1, 15, "Word sound"},
      {16, 184, 1, 8, "shipped"},
  };
}
const text_place page_hint = {8, 368, 1, 15,
                              "Press a key or click a button. A picture dropped here becomes the picture."};

void put_text(const text_place& t) {
  setcolor(t.colour);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, t.size);
  outtextxy(t.x, t.y, t.text);
}

void put_button(const button_place& b) {
  setcolor(15);
  rectangle(b.x, b.y, b.x + 179, b.y + 23);
  put_text({b.x + 8, b.y + 8, 1, 14, b.key});
  put_text({b.x + 60, b.y + 8, 1, 15, b.label});
}

// The expected screen, drawn on this process's own headless frame store: the letter bar,
// the mark on the shown letter's cell, the lesson's ring and picture from the folder's
// files, then the texts and buttons of the tables.
indexed_image expected_screen(int letter, const std::string& files, const std::vector<text_place>& texts,
                              const std::vector<button_place>& buttons) {
  closegraph();
  headless_reset();
  int16_t driver = DETECT, graph_mode = 0;
  initgraph(&driver, &graph_mode, "");
  setallpalette(&display_palette);
  clearviewport();
  draw_letter_bar();
  if (letter > 0) {
    char cwd[4096];
    EXPECT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(chdir(files.c_str()), 0);
    draw_frame();
    image_clip = picture_frame.inside;
    clear_picture_area();
    const char* icons[] = {"c1.ico", "m1.ico", "d1.ico"};
    const char* pictures[] = {"cat.bmp", "moon.bmp", "duck.bmp"};
    int which = letter == 3 ? 0 : letter == 13 ? 1 : 2;
    image_name = icons[which];
    draw_icon_ring();
    picture_x = 200;
    picture_y = 100;
    image_name = pictures[which];
    show_picture();
    image_clip = whole_screen;
    EXPECT_EQ(chdir(cwd), 0);
    setcolor(14);
    rectangle(24 * (letter - 1) + 1, 457, 24 * letter - 1, 478);
  }
  for (const text_place& t : texts) put_text(t);
  for (const button_place& b : buttons) put_button(b);
  indexed_image image;
  image.width = screen_width;
  image.height = screen_height;
  image.pixels.assign(&frame_store[0][0], &frame_store[0][0] + screen_width * screen_height);
  return image;
}

std::string diff(const indexed_image& expected, const indexed_image& got) {
  if (got.pixels.size() != expected.pixels.size()) return "no snap of the right size";
  return frame_diff(expected.pixels.data(), got.pixels.data(), expected.width, expected.height);
}

const std::string shipped = SETS_ROOT "/en-US";
const std::string rest = "mouse 0 300 200\n";  // a pass of the loop with the pointer away from everything
const std::string leave = "key 27\n" + rest + "key 27\n" + rest;  // back to the letters, then out

// Where things are: a point inside letter cell k, and inside a button.
std::string click_at(int x, int y) {
  return "mouse 1 " + std::to_string(x) + " " + std::to_string(y) + "\nmouse 0 " + std::to_string(x) + " " +
         std::to_string(y) + "\n";
}
std::string click_cell(int k) {
  return click_at(24 * (k - 1) + 12, 468);
}

}  // namespace

TEST(ParentsCorner, EachScreenShowsWhatMustBeWhere) {
  corner_folder f;
  corner_run r = f.run(rest + "snap letters.png\nkey 99\n" + rest + "snap page.png\nkey 114\n" + rest +
                       "snap confirm.png\nkey 110\n" + rest + leave);
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(diff(expected_screen(0, "", letters_texts, letters_buttons), f.snap("letters.png")), "");

  std::vector<text_place> page = page_texts("C: cat");
  page.push_back(page_hint);
  EXPECT_EQ(diff(expected_screen(3, shipped, page, page_buttons), f.snap("page.png")), "");

  std::vector<text_place> confirm = page_texts("C: cat");
  confirm.push_back({8, 352, 1, 11, "Back to the shipped files for C?"});
  confirm.push_back(
      {8, 368, 1, 15, "Your own files of this letter are removed; the shipped ones are used again."});
  EXPECT_EQ(diff(expected_screen(3, shipped, confirm, {{140, 400, "Y", "Yes"}, {340, 400, "N", "No"}}),
                 f.snap("confirm.png")),
            "");
}

// Keys alone and the mouse alone reach the same screens; ESC goes back, then out.
TEST(ParentsCorner, KeysAndClicksDriveIt) {
  struct drive {
    const char* name;
    std::string script;
    int letter;  // the page expected at the snap, 0 for the letter bar
    const char* title;
  };
  const drive cases[] = {
      {"a typed letter", "key 109\n" + rest, 13, "M: moon"},
      {"a capital letter", "key 77\n" + rest, 13, "M: moon"},
      {"a click on its cell", click_cell(13), 13, "M: moon"},
      {"a click on a divider: the cell on its right", click_at(24 * 12, 468), 13, "M: moon"},
      {"the right arrow from C", "key 99\n" + rest + "key 0 77\n" + rest, 4, "D: duck"},
      {"another cell from a page", "key 99\n" + rest + click_cell(4), 4, "D: duck"},
      {"ESC from a page", "key 99\n" + rest + "key 27\n" + rest, 0, nullptr},
      {"the Esc button from a page", "key 99\n" + rest + click_at(460, 275), 0, nullptr},
      {"a click away from everything", click_at(300, 300), 0, nullptr},
  };
  for (const drive& d : cases) {
    SCOPED_TRACE(d.name);
    corner_folder f;
    corner_run r = f.run(d.script + "snap shot.png\n" + leave);
    EXPECT_EQ(r.status, 0) << r.errors;
    indexed_image expected;
    if (d.letter == 0) {
      expected = expected_screen(0, "", letters_texts, letters_buttons);
    } else {
      std::vector<text_place> page = page_texts(d.title);
      page.push_back(page_hint);
      expected = expected_screen(d.letter, shipped, page, page_buttons);
    }
    EXPECT_EQ(diff(expected, f.snap("shot.png")), "");
  }
}

TEST(ParentsCorner, EscOnTheLetterBarEndsWithStatusZero) {
  corner_folder f;
  corner_run r = f.run(rest + "key 27\n" + rest);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.trace.back(), "exit 0");
}

TEST(ParentsCorner, SpacePlaysTheLettersSoundThenTheWords) {
  corner_folder f;
  corner_run r = f.run("key 99\n" + rest + "key 32\n" + rest + leave);
  std::vector<std::string> runs;
  for (const std::string& t : r.trace)
    if (t.rfind("run ", 0) == 0) runs.push_back(t);
  EXPECT_EQ(runs, (std::vector<std::string>{"run plany c1.wav", "run plany cat.wav"}));
}

// The window's picture is the command line's: the same photo gives the same bytes, by the
// chooser (key and button) and by a drop.
TEST(ParentsCorner, APictureIsMadeAsTheCommandLineMakesIt) {
  const std::string photo = ASSETS_FIXTURES "/green.jpg";
  corner_folder reference;
  ASSERT_EQ(shell(CONVERT_EXE " --letters en-US --to " + reference.letters() + " picture " + photo +
                  " cat >/dev/null 2>&1"),
            0);
  const std::string made = file_bytes(reference.letters() + "/cat.bmp");
  ASSERT_FALSE(made.empty());

  struct way {
    const char* name;
    std::string script;
  };
  const way ways[] = {
      {"P and the chooser", "key 99\n" + rest + "key 112\n" + rest},
      {"the New picture button", "key 99\n" + rest + click_at(500, 70)},
      {"a drop on the page", "key 99\n" + rest + "mouse 0 300 200\ndrop " + photo + "\n" + rest},
  };
  for (const way& w : ways) {
    SCOPED_TRACE(w.name);
    corner_folder f;
    corner_run r = f.run(w.script + "snap page.png\n" + leave, {"LETTRINO_TEST_CHOOSER=" + photo});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(f.letters_files(), std::vector<std::string>{"cat.bmp"});
    EXPECT_TRUE(file_bytes(f.letters() + "/cat.bmp") == made) << "the window's cat.bmp differs";
    // The page shows the new picture, and says the picture is the family's own.
    shell("mkdir -p " + f.path("mixed") + " && cp " + shipped + "/* " + f.path("mixed") + " && cp " +
          f.letters() + "/* " + f.path("mixed"));
    std::vector<text_place> page = page_texts("C: cat", true);
    page.push_back({8, 352, 1, 11, "The new picture is in place. This is how your child will see it."});
    page.push_back(page_hint);
    EXPECT_EQ(diff(expected_screen(3, f.path("mixed"), page, page_buttons), f.snap("page.png")), "");
  }
}

// A file that comes into the family's folder from outside while the corner runs (here put
// there by the converter's wrapper while it makes C's picture) shows once the letter bar
// has come back: the page of D then draws the family's duck.bmp.
TEST(ParentsCorner, TheLetterBarLooksAtTheFolderAgain) {
  corner_folder f;
  const std::string converter = f.path("convert.sh");
  ASSERT_EQ(shell("printf '#!/bin/sh\\ncp %s/moon.bmp %s/duck.bmp\\nexec %s \"$@\"\\n' " + shipped + " " +
                  f.letters() + " " + CONVERT_EXE + " >" + converter + " && chmod +x " + converter),
            0);
  corner_run r =
      f.run("key 99\n" + rest + "key 112\n" + rest + "key 27\n" + rest + "key 100\n" + rest +
                "snap page.png\n" + leave,
            {"LETTRINO_TEST_CHOOSER=" ASSETS_FIXTURES "/green.jpg", "LETTRINO_CONVERT=" + converter});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(f.letters_files(), (std::vector<std::string>{"cat.bmp", "duck.bmp"}));
  shell("mkdir -p " + f.path("mixed") + " && cp " + shipped + "/* " + f.path("mixed") + " && cp " +
        f.letters() + "/* " + f.path("mixed"));
  std::vector<text_place> page = page_texts("D: duck", true);
  page.push_back(page_hint);
  EXPECT_EQ(diff(expected_screen(4, f.path("mixed"), page, page_buttons), f.snap("page.png")), "");
}

TEST(ParentsCorner, RAndYesBringTheShippedFilesBackAndNoKeepsThem) {
  for (bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    corner_folder f;
    for (const char* name : {"c1.wav", "cat.bmp", "cat.wav", "d1.ico"})
      shell("cp " + shipped + "/" + name + " " + f.letters() + "/");
    corner_run r = f.run("key 99\n" + rest + click_at(500, 240) +
                         (yes ? click_at(150, 410) : "key 110\n" + rest) + leave);
    EXPECT_EQ(r.status, 0) << r.errors;
    const std::vector<std::string> kept = {"d1.ico"}, all = {"c1.wav", "cat.bmp", "cat.wav", "d1.ico"};
    EXPECT_EQ(f.letters_files(), yes ? kept : all);
  }
}

// A recording is kept only with Enter: before it, and after ESC, nothing is written.
TEST(ParentsCorner, ARecordingIsKeptOnlyWithEnter) {
  corner_folder f;
  const std::string voice = f.path("voice.wav");
  ASSERT_EQ(
      shell("sox -n -r 48000 -b 16 -c 1 " + voice +
            " synth 0.6 sine 330 vol 0.5 pad 0.3 0 synth 0.6 sine 330 vol 0.5 pad 0.3 1.5 2>/dev/null || "
            "sox -n -r 48000 -b 16 -c 1 " +
            voice + " synth 0.6 sine 330 vol 0.5 pad 0.3 1.5"),
      0);
  struct ending {
    const char* name;
    const char* key;
    std::vector<std::string> files;
  };
  for (const ending& e : {ending{"Enter", "13", {"cat.wav"}}, ending{"ESC", "27", {}}}) {
    SCOPED_TRACE(e.name);
    corner_folder g;
    corner_run r = g.run("key 99\n" + rest + "key 119\nmouse 0 300 200 80\nsnap waiting.png\n" + "key " +
                             e.key + "\n" + rest + leave,
                         {"LETTRINO_TEST_MICROPHONE=" + voice});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(g.letters_files(), e.files);
    std::vector<std::string> runs;
    for (const std::string& t : r.trace)
      if (t.rfind("run plany", 0) == 0) runs.push_back(t);
    EXPECT_EQ(runs, std::vector<std::string>{"run plany waiting-cat.wav"}) << "played back at once";
  }
}

// What cannot be done is said in one line, nothing is written, and the corner goes on.
TEST(ParentsCorner, RefusalsAreOneLineAndWriteNothing) {
  corner_folder inputs;
  const std::string damaged = inputs.path("damaged.jpg"), bomb = inputs.path("bomb.gif"),
                    long_voice = inputs.path("long.wav");
  ASSERT_EQ(shell("convert -size 300x150 xc: +noise Random -quality 90 " + inputs.path("n.jpg") +
                  " && head -c 20000 " + inputs.path("n.jpg") + " >" + damaged),
            0);
  // A GIF of 10000 x 10000 pixels in 34 bytes: a colour table, one image, an LZW stream of a
  // clear code and its end. Read whole it would take 400 MB.
  ASSERT_EQ(shell("printf 'GIF89a\\020\\047\\020\\047\\200\\000\\000\\000\\000\\000\\377\\377\\377,"
                  "\\000\\000\\000\\000\\020\\047\\020\\047\\000\\002\\001\\054\\000;' >" +
                  bomb),
            0);
  // Half a second of quiet, then 30 s of speech-like bursts with short pauses between them.
  ASSERT_EQ(shell("sox -n -r 48000 -b 16 -c 1 " + long_voice +
                  " synth 0.8 sine 330 vol 0.5 pad 0 0.3 repeat 27 pad 0.5 0"),
            0);
  struct refusal {
    const char* name;
    std::string script;
    std::vector<std::string> env;
    const char* line;
  };
  const std::string page = "key 99\n" + rest;
  const refusal cases[] = {
      {"a damaged JPEG",
       page + "key 112\n" + rest,
       {"LETTRINO_TEST_CHOOSER=" + damaged},
       "That file is damaged or cut short. Nothing was changed."},
      // The converter refuses it as a damaged image, or as too large where it limits the pixels.
      {"a GIF bomb",
       page + "key 112\n" + rest,
       {"LETTRINO_TEST_CHOOSER=" + bomb},
       "That file is damaged or cut short. Nothing was changed.|That picture is too big to read. Nothing was "
       "changed."},
      {"no portal",
       page + "key 112\n" + rest,
       {"LETTRINO_TEST_CHOOSER=none"},
       "No file chooser answers on this desktop: drop a picture file onto this window."},
      {"no microphone",
       page + "key 119\n" + rest,
       {"LETTRINO_TEST_MICROPHONE=none"},
       "No microphone was found. Plug one in and try again."},
      {"a 30 s recording",
       page + "key 119\nmouse 0 300 200 500\n",
       {"LETTRINO_TEST_MICROPHONE=" + long_voice},
       "That was too long: a sound may last at most 20 seconds. Nothing was changed."},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.name);
    corner_folder f;
    // After the refusal the page is still there and works: Space plays, ESC goes back to
    // the letters and a second ESC leaves.
    corner_run r = f.run(c.script + "snap refused.png\nkey 32\n" + rest + leave, c.env);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(f.letters_files(), std::vector<std::string>{});
    // One of the lines the case allows, '|' between them.
    std::string lines = c.line, differences;
    bool shown = false;
    for (size_t at = 0; at <= lines.size() && !shown;) {
      size_t end = std::min(lines.find('|', at), lines.size());
      std::string line = lines.substr(at, end - at);
      std::vector<text_place> texts = page_texts("C: cat");
      texts.push_back({8, 352, 1, 9, line.c_str()});
      texts.push_back(page_hint);
      std::string d = diff(expected_screen(3, shipped, texts, page_buttons), f.snap("refused.png"));
      shown = d.empty();
      differences += "\n" + line + ": " + d;
      at = end + 1;
    }
    EXPECT_TRUE(shown) << differences;
    int plays = 0;
    for (const std::string& t : r.trace) plays += t == "run plany cat.wav";
    EXPECT_EQ(plays, 1) << "the corner did not go on after the refusal";
  }
}
