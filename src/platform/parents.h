// What the parents' corner needs of the machine beyond what the child's program uses: the
// chosen letter set and the family's own files, conversions through the converter, a
// picture file chosen on the desktop or dropped onto the window, the microphone, and the
// player. The desktop backend (platform/parents/desktop) and the test stand
// (platform/parents/headless) each give all of it; the corner's screens see nothing else.
//
// Every call that can fail puts one line for the parent in `message` (at most
// parents_line_size bytes, ended by a zero byte) and writes nothing.
#pragma once
#include <cstddef>

constexpr size_t parents_line_size = 160;   // one line of the corner's text
constexpr size_t parents_path_size = 4096;  // a file's path

// One letter of the chosen set, as its manifest names it.
struct letter_entry {
  char letter;    // 'a' to 'z'
  char word[48];  // the word, as the manifest spells it ("vacuum cleaner")
  char icon[32];  // the four files of its lesson, by their fixed names
  char picture[32];
  char letter_sound[32];
  char word_sound[32];
};

// The four files a parent may make their own.
enum letter_file { icon_file, picture_file, letter_sound_file, word_sound_file };

// Reads the chosen set and makes the current directory a folder in which each of the set's
// file names leads to the family's own file where there is a usable one, else to the set's;
// the renderers and the player read there, exactly as in the child's run folder.
bool letters_open(char* message);
const char* letters_set_name();
int letters_count();                           // the letters the set names (26)
const letter_entry* letters_entry(int index);  // 0 for the first letter; nullptr past the end
const char* letters_file_name(const letter_entry& entry, letter_file file);
bool letters_own(const char* file);  // the family's file of that name is the one used
// Looks at the family's folder again, so that each file name leads to the family's file
// where there now is a usable one: files put there from outside while the corner runs
// (copied in on the desktop, imported in a browser) show on its screens from then on.
void letters_reread();
// True once after the family's folder changed from outside the corner, where the platform
// hears of it (an import in a browser); false where it does not (the desktop: the corner
// looks again whenever its letter bar comes back).
bool letters_changed();

// An image made into the letter's icon or picture by the converter and put in the family's
// folder, whole or not at all. True when it was written.
bool letters_convert_image(const letter_entry& entry, letter_file file, const char* source, char* message);
// Back to the shipped files: the family's four files of the letter are removed.
bool letters_restore(const letter_entry& entry, char* message);
// Plays one of the set's sound files, as the lesson plays it, and returns when it has ended.
void letters_play(const char* file);

// The desktop's own file chooser, asked for an image (`path` holds parents_path_size bytes). Waits, with the
// window kept alive, until the parent has chosen or closed it.
enum chooser_answer { chooser_chosen, chooser_closed, chooser_unavailable };
chooser_answer choose_image_file(char* path, char* message);
// A file dropped onto the window since the last call: true with its path.
bool take_dropped_file(char* path);

// The microphone. microphone_start opens it and begins a short count-in (false with a
// message when there is none); microphone_poll, called at every pass of the corner's loop,
// says how far it is: the beats of the count-in left, then the level of the latest stretch
// and the seconds recorded, until the recording has stopped by itself (a second of quiet
// after the voice, or the limit). While it runs, the platform wakes the loop as the level
// changes.
struct microphone_news {
  int count_in;    // beats left before the recording starts (3, 2, 1), then 0
  double level;    // dB of full scale of the latest stretch recorded
  double seconds;  // recorded so far
  bool stopped;    // the recording has ended by itself
};
bool microphone_start(char* message);
void microphone_poll(microphone_news* news);
void microphone_cancel();  // stops and forgets the recording

// The finished recording trimmed and levelled by the converter into a sound waiting to be
// kept; nothing of the family's changes yet.
bool recording_convert(const letter_entry& entry, letter_file file, char* message);
void recording_play();               // the waiting sound, with the player
bool recording_keep(char* message);  // puts it in the family's folder, whole or not at all
void recording_forget();
