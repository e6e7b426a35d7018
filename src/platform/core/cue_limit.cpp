#include "platform/core/cue_limit.h"

#include "platform/command.h"
#include "platform/core/sound_length.h"

namespace {
bool player_hung;  // a cue of this run has run into its limit
}  // namespace

int cue_limit_ms(const std::vector<std::string>& words) {
  if (!player_hung) return cue_time_limit_ms;
  long sound = unknown_sound_ms;
  if (words.size() >= 2 && !wav_length_ms(words.back().c_str(), &sound)) sound = unknown_sound_ms;
  long limit = sound + after_hang_margin_ms;
  return limit < cue_time_limit_ms ? int(limit) : cue_time_limit_ms;
}

void note_cue_hung() {
  player_hung = true;
}
