#include "lessons/sound.h"

#include "platform/command.h"

void play_sound(const char* cue) {
  // The cue's words start the player directly; whether it sounded is of no concern here.
  run_command(cue);
}
