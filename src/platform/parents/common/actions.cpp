// What the corner does with the family's files: conversions and the restore through the
// converter, the waiting recording, and playing a sound as the lesson does.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/parents.h"
#include "platform/parents/common/capture.h"
#include "platform/parents/common/converter.h"
#include "platform/parents/common/corner_files.h"

namespace {

// While this is empty, playing, keeping and forgetting do nothing; it is set only once a
// conversion has succeeded.
std::string waiting_file;  // the set's name the waiting recording is for, empty when none

std::string waiting_folder() {
  return places.work_folder + "/waiting";
}

bool have_letters_folder(char* message) {
  if (!places.letters_folder.empty()) return true;
  set_message(message, "There is no home folder to keep your files in, so nothing was changed.");
  return false;
}

// Copies `from` to `to` through a temporary file beside it, flushed, then moved into place:
// `to` holds its old contents or all of the new ones. Only a regular file is replaced.
bool copy_whole(const std::string& from, const std::string& to, std::string& error) {
  // lstat does not follow links, so a link at `to` is refused like a folder is. A `to` that does
  // not exist yet passes.
  struct stat entry;
  if (lstat(to.c_str(), &entry) == 0 && !S_ISREG(entry.st_mode)) {
    error = "is not a regular file";
    return false;
  }
  std::FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) {
    error = std::strerror(errno);
    return false;
  }
  // The temporary file is in the same folder as `to`, because rename replaces a file in one step
  // only within one file system.
  std::string temp = to + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = std::strerror(errno);
    std::fclose(in);
    return false;
  }
  bool ok = true;
  char buffer[65536];
  for (size_t n; ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
    for (size_t done = 0; ok && done < n;) {
      // write may take less than it was given: if 40000 of 65536 bytes go out, the next turn sends
      // the other 25536.
      ssize_t w = write(fd, buffer + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      if (ok) done += size_t(w);
    }
  }
  // mkstemp makes the file private to its owner, so the mode is widened here. The flush comes
  // before the rename, so that the final name does not lead to contents that have not reached the
  // disk.
  ok = ok && !std::ferror(in) && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
  // close stands first so that it runs even when an earlier step has failed.
  ok = close(fd) == 0 && ok;
  std::fclose(in);
  ok = ok && rename(temp.c_str(), to.c_str()) == 0;
  if (!ok) {
    error = std::strerror(errno);
    unlink(temp.c_str());
  }
  return ok;
}

bool make_folder(const std::string& folder) {
  // Makes each parent in turn: for "/a/b" it makes "/a" when `at` is 2 and "/a/b" when it is 4.
  // Names that already exist are passed over.
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    if (mkdir(folder.substr(0, at).c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

bool letters_convert_image(const letter_entry& entry, letter_file file, const char* source, char* message) {
  if (!have_letters_folder(message)) return false;
  std::string name = letters_file_name(entry, file), reason;
  bool icon = file == icon_file;
  if (!run_converter({icon ? "icon" : "picture", source, name}, places.letters_folder, reason)) {
    set_message(message, refusal_in_words(reason, false));
    return false;
  }
  image_in_place(name, icon, message);
  return true;
}

bool letters_restore(const letter_entry& entry, char* message) {
  if (!have_letters_folder(message)) return false;
  std::string reason;
  // The outcome goes to restore_done either way, since the links have to match the files that are
  // there even after a failed restore.
  bool ok = run_converter({"restore", std::string(1, entry.letter)}, places.letters_folder, reason);
  return restore_done(entry, ok, reason, message);
}

bool recording_convert(const letter_entry& entry, letter_file file, char* message) {
  // The earlier recording goes first, so a failure below leaves nothing waiting instead of an old
  // sound.
  recording_forget();
  std::string capture_path = places.work_folder + "/recording.wav";
  if (!capture_write_wav(capture_path.c_str())) {
    set_message(message, "The recording cannot be kept for a moment (" + places.work_folder + ").");
    return false;
  }
  std::string name = letters_file_name(entry, file), reason;
  // When the folder cannot be made the converter does not run and `reason` stays empty, which is
  // why a substitute reason is used below.
  bool ok =
      make_folder(waiting_folder()) && run_converter({"sound", capture_path, name}, waiting_folder(), reason);
  unlink(capture_path.c_str());
  if (!ok) {
    set_message(message, refusal_in_words(reason.empty() ? "cannot be kept" : reason, true));
    return false;
  }
  // Set before the link is made, so recording_forget can still find and remove the converted file
  // if linking fails.
  waiting_file = name;
  return link_waiting(name, waiting_folder() + "/" + name, message);
}

void recording_play() {
  if (waiting_file.empty()) return;
  // This is the link that link_waiting made in the view folder, not a file of the set.
  letters_play(("waiting-" + waiting_file).c_str());
}

bool recording_keep(char* message) {
  if (waiting_file.empty() || !have_letters_folder(message)) return false;
  std::string error;
  // On failure the recording stays waiting, so keeping it can be tried again.
  if (!make_folder(places.letters_folder) ||
      !copy_whole(waiting_folder() + "/" + waiting_file, places.letters_folder + "/" + waiting_file, error)) {
    set_message(message, "Your recording could not be kept (" + places.letters_folder + "/" + waiting_file +
                             ": " + (error.empty() ? std::strerror(errno) : error) + ").");
    return false;
  }
  recording_in_place(waiting_file, message);
  // Comes last, because it clears waiting_file, which the steps above still use.
  recording_forget();
  return true;
}

void recording_forget() {
  if (waiting_file.empty()) return;
  // Both paths are built from waiting_file, so it is cleared only after the link and the sound are
  // gone.
  unlink((places.view_folder + "/waiting-" + waiting_file).c_str());
  unlink((waiting_folder() + "/" + waiting_file).c_str());
  waiting_file.clear();
}
