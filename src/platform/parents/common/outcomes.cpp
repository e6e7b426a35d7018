// What the corner says and links once a file of the family's is made, kept or removed: the
// same words and the same view folder on every backend, whichever way the file was made.
#include <unistd.h>

#include <string>

#include "platform/command.h"
#include "platform/parents/common/corner_files.h"

void image_in_place(const std::string& name, bool icon, char* message) {
  relink(name);
  set_message(message, std::string(icon ? "The new icon is in place." : "The new picture is in place.") +
                           " This is how your child will see it.");
}

void recording_in_place(const std::string& name, char* message) {
  relink(name);
  set_message(message, "Your recording is kept. This is what your child will hear.");
}

bool restore_done(const letter_entry& entry, bool ok, const std::string& reason, char* message) {
  for (letter_file f : {icon_file, picture_file, letter_sound_file, word_sound_file})
    relink(letters_file_name(entry, f));
  if (!ok) {
    set_message(message, "Not every file could be removed (" + reason + ").");
    return false;
  }
  set_message(message, std::string("The shipped files of ") + char(entry.letter - 'a' + 'A') + " are back.");
  return true;
}

bool link_waiting(const std::string& name, const std::string& path, char* message) {
  // The view folder's own name for it, so the player is handed a plain name as in a lesson.
  std::string link = places.view_folder + "/waiting-" + name;
  unlink(link.c_str());
  if (symlink(path.c_str(), link.c_str()) != 0) {
    set_message(message, "The recording cannot be played back.");
    return false;
  }
  return true;
}

void letters_play(const char* file) {
  std::string cue = std::string("plany ") + file;
  run_command(cue.c_str());
}
