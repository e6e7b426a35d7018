// What the corner does with the family's files in a browser: the converter compiled to
// WebAssembly makes them, the site's own storage on this device keeps them (the page's
// family store), and the family's folder in the corner's memory mirrors that store, so the
// view folder's links work as on the desktop. Nothing leaves the device.
#include <unistd.h>

#include <string>

#include "platform/parents.h"
#include "platform/parents/common/capture.h"
#include "platform/parents/common/converter.h"
#include "platform/parents/common/corner_files.h"
#include "platform/parents/web/page_jobs.h"

namespace {

std::string waiting_file;  // the set's name the waiting recording is for, empty when none

std::string waiting_path() {
  return places.work_folder + "/waiting-" + waiting_file;
}

}  // namespace

bool letters_convert_image(const letter_entry& entry, letter_file file, const char* source, char* message) {
  std::string name = letters_file_name(entry, file);
  bool icon = file == icon_file;
  char reason[parents_line_size];
  web_corner_convert_image(icon ? 1 : 0, source, name.c_str());
  bool ok = wait_for_job(reason, sizeof reason);
  unlink(source);
  if (!ok) {
    set_message(message, refusal_in_words(reason, false));
    return false;
  }
  image_in_place(name, icon, message);
  return true;
}

bool letters_restore(const letter_entry& entry, char* message) {
  bool ok = true;
  std::string reason;
  for (letter_file f : {icon_file, picture_file, letter_sound_file, word_sound_file}) {
    std::string name = letters_file_name(entry, f);
    char text[parents_line_size];
    web_corner_remove(name.c_str());
    if (!wait_for_job(text, sizeof text) && ok) {
      ok = false;
      reason = text;
    }
  }
  return restore_done(entry, ok, reason, message);
}

bool recording_convert(const letter_entry& entry, letter_file file, char* message) {
  recording_forget();
  std::string name = letters_file_name(entry, file);
  std::string to = places.work_folder + "/waiting-" + name;
  char reason[parents_line_size];
  web_corner_convert_voice(capture.samples.data(), int(capture.samples.size()), capture_rate, to.c_str());
  if (!wait_for_job(reason, sizeof reason)) {
    set_message(message, refusal_in_words(reason[0] ? reason : "cannot be kept", true));
    return false;
  }
  waiting_file = name;
  return link_waiting(name, waiting_path(), message);
}

void recording_play() {
  if (waiting_file.empty()) return;
  letters_play(("waiting-" + waiting_file).c_str());
}

bool recording_keep(char* message) {
  if (waiting_file.empty()) return false;
  char reason[parents_line_size];
  web_corner_keep(waiting_path().c_str(), waiting_file.c_str());
  if (!wait_for_job(reason, sizeof reason)) {
    set_message(message, "Your recording could not be kept (" + std::string(reason) + ").");
    return false;
  }
  recording_in_place(waiting_file, message);
  recording_forget();
  return true;
}

void recording_forget() {
  if (waiting_file.empty()) return;
  unlink((places.view_folder + "/waiting-" + waiting_file).c_str());
  unlink(waiting_path().c_str());
  waiting_file.clear();
}
