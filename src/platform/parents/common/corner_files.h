// Inside the corner's platform side: the places it works with, found once by letters_open.
#pragma once
#include <string>

#include "platform/parents.h"

struct corner_places {
  std::string set_folder;      // the chosen set's shipped files and manifest
  std::string set_name;        // its name, as the converter's --letters takes it
  std::string sets_root;       // the folder holding the sets
  std::string letters_folder;  // the family's own files; empty when there is no home folder
  std::string view_folder;     // the corner's current directory: a link per file name
  std::string work_folder;     // private scratch: recordings and converted sounds waiting
  std::string converter;       // lettrino-convert
};
extern corner_places places;

// Points the view folder's link for `file` at the family's file when it is usable, else at
// the set's file.
void relink(const std::string& file);
// Copies text into a message buffer of parents_line_size bytes, cut to fit.
void set_message(char* message, const std::string& text);
// Copies a path into a buffer of parents_path_size bytes; false (and nothing) when too long.
bool set_path(char* buffer, const std::string& path);
// After a family's file is in place (relinked) or a letter's are removed: the parent's message.
void image_in_place(const std::string& name, bool icon, char* message);
void recording_in_place(const std::string& name, char* message);
// Relinks the letter's four files and says whether they are all back; returns `ok`.
bool restore_done(const letter_entry& entry, bool ok, const std::string& reason, char* message);
// Points the view folder's waiting-NAME at the waiting recording at `path`.
bool link_waiting(const std::string& name, const std::string& path, char* message);
