// What the player's parts share: its exit statuses, its one-line failures and the sound file
// as read and checked.
#pragma once

#include <cstdint>
#include <vector>

// Exit statuses, so a caller or a test can tell the failures apart.
constexpr int kUsage = 2;
constexpr int kNoFile = 3;   // missing, unreadable or not a regular file
constexpr int kNotWav = 4;   // not a WAV that the player can decode
constexpr int kNoAudio = 5;  // no audio subsystem or no device

// The sounds this player takes: rates that sound hardware plays, and short cues. A lying
// header (a 1 Hz rate, hours of data) would otherwise hold the program that waits for us.
constexpr uint32_t kMinRate = 8000;
constexpr uint32_t kMaxRate = 192000;
constexpr double kMaxSeconds = 20;
// What a header may claim: the channels a sound server takes at most, and sound data that a
// cue of 20 s holds at most (20 s of 192 kHz stereo 24-bit fits; 8-bit sound counts twice, as
// it is widened to 16 bits). Together they keep the player's memory small whatever a file says.
constexpr unsigned kMaxChannels = 32;
constexpr uint64_t kMaxDataBytes = 24u << 20;

// However the sound server or the device behaves, the player has ended at most a second
// after its sound's length, counted from its start: the players stop waiting at the soft
// deadline and end cleanly; the hard one ends the process from a timer (tools/plany/deadline.cpp).
constexpr double kSoftLateSeconds = 0.7;
constexpr double kHardLateSeconds = 0.9;  // under the second, for the exit itself
void start_clock();                       // at the start, and again once SDL is loaded
void arm_deadlines(const char* name, double sound_seconds);
double seconds_left();  // before the soft deadline, 0 once it has passed

// Prints "plany: NAME: WHAT: DETAIL" (name and detail when given) and returns status.
int fail(int status, const char* what, const char* name, const char* detail);

// What a WAV file's chunks say about its sound, found by walking the chunk headers.
struct wav_layout {
  uint16_t format = 0;  // 1 integer PCM, 3 float; an extensible header's sub-format
  uint16_t channels = 0, bits = 0, block = 0;
  uint32_t rate = 0;
  uint64_t data_start = 0, data_end = 0;  // the sound data's place in `bytes` (in the file while read)
  uint64_t data_size = 0;                 // bytes of sound data
  uint64_t format_at = 0, fact_at = 0;    // the chunks SDL's loader needs: their place in the file
  uint32_t format_size = 0, fact_size = 0;
};

// The file as the players need it: a WAV of the file's format chunk (and fact chunk, which
// SDL's loader reads for compressed sound) and its sound data, with every other chunk left
// out and unread; and its layout.
struct sound_file {
  std::vector<uint8_t> bytes;
  wav_layout wav;
};

double seconds_of(uint64_t bytes, unsigned channels, unsigned bits, unsigned rate);

// Reads and checks the file; 0, or the status of the failure it has reported.
int read_sound_file(const char* name, sound_file* sound);

// The players. The sound server's returns an exit status, or one of these two when another
// player is to try, before any of the sound has been played: kNoPulseServer when none
// answered, kTryAnother when the sound needs decoding or the server refused the stream.
constexpr int kTryAnother = -1;
constexpr int kNoPulseServer = -2;
int play_on_sound_server(const char* name, const sound_file& sound);
int play_with_sdl(const char* name, sound_file&& sound, bool no_pulse_server);
