// plany's player for a sound server of the PulseAudio protocol (PulseAudio, or pipewire-pulse
// on a PipeWire desktop): the file's own samples go to the server as they are, which converts
// and mixes them. The server keeps a buffer of its own for us, so a player that is woken late
// on a loaded machine does not leave a gap.
#include <pulse/pulseaudio.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "plany.h"
#include "timing.h"

namespace {

// The latency asked for: the server asks for more sound every few milliseconds and starts
// playing as soon as the first writes are in (the server's default is 2 s of buffer).
constexpr pa_usec_t kTargetLatencyUs = 20000;
constexpr pa_usec_t kTailUs = 1500;     // see session::tail
constexpr pa_usec_t kAheadUs = 500000;  // see on_write

// The server's sample format for a WAV's samples, or PA_SAMPLE_INVALID when they need
// decoding first (SDL's player does that). Only formats whose zero bytes are silence:
// pipewire-pulse pads a stream's last cycle with zero bytes, a full-scale click in 8-bit
// unsigned sound (measured: 192 loud frames after a 14,400-frame sound) and in A-law or
// mu-law. 8-bit sound is sent as 16-bit, converted here.
pa_sample_format_t sample_format(const wav_layout& wav) {
  if (wav.block != wav.channels * (wav.bits / 8) || wav.bits % 8) return PA_SAMPLE_INVALID;
  if (wav.format == 1) {
    switch (wav.bits) {
      case 8:  // widened
      case 16:
        return PA_SAMPLE_S16LE;
      case 24:
        return PA_SAMPLE_S24LE;
      case 32:
        return PA_SAMPLE_S32LE;
    }
  }
  if (wav.format == 3 && wav.bits == 32) return PA_SAMPLE_FLOAT32LE;
  return PA_SAMPLE_INVALID;
}

struct session {
  bool connected = false;  // the server answered
  const char* name = nullptr;
  pa_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  pa_sample_spec sample_spec{};
  const uint8_t* pcm = nullptr;
  size_t length = 0, at = 0;  // the sound's bytes, and how many of them and the tail are written
  // Silence after the sound when the server resamples it: its resampler gives out its last
  // frames only when more input follows (a 22,050 Hz cue on a 48 kHz sink lost its last 64
  // frames without it). Not for a sound at the server's rate: the drain is answered a cycle
  // later whenever a tail crosses into the next cycle.
  std::vector<uint8_t> tail;
  bool rate_known = false;          // the server's rate is known, and with it the tail
  bool wrote = false;               // some of the sound is with the server: no other player may start
  pa_defer_event* ahead = nullptr;  // the write ahead that follows the first write at once
  pa_mainloop_api* ahead_api = nullptr;
  bool draining = false;  // all is written and the drain asked for
  int status = kNoPulseServer;
};

void finish(session* s, int status) {
  s->status = status;
  pa_mainloop_quit(s->loop, 0);
}

// Failing before any of the sound is with the server leaves it to SDL's player.
void lost(session* s, const char* what) {
  if (!s->wrote) return finish(s, s->connected ? kTryAnother : kNoPulseServer);
  finish(s, fail(kNoAudio, what, s->name, pa_strerror(pa_context_errno(s->context))));
}

void on_drained(pa_stream*, int success, void* data) {
  session* s = static_cast<session*>(data);
  mark("drained");
  if (!success) return lost(s, "the sound server stopped playing");
  finish(s, 0);
}

// The drain is answered once the server has played the last sample.
void drain(session* s) {
  s->draining = true;
  pa_stream_set_write_callback(s->stream, nullptr, nullptr);
  if (pa_operation* o = pa_stream_drain(s->stream, on_drained, s))
    pa_operation_unref(o);
  else
    lost(s, "the sound server stopped playing");
}

// Writes the sound, then its silent tail. The first write is only what the server asks for
// (measured on pipewire-pulse, a first write of 250 ms in place of the 20 ms asked for put
// the first sample a cycle, 5 ms, later); each later one goes half a second beyond it, so
// that a cue is all with the server a few milliseconds after it starts and a player woken
// late on a loaded machine leaves no gap (the server keeps what it is given; it asks again
// once its buffer is down to the 20 ms).
void on_write(pa_stream* stream, size_t requested, void* data) {
  session* s = static_cast<session*>(data);
  const bool first = !s->wrote;
  if (first) mark("first write");
  if (!first) requested += pa_usec_to_bytes(kAheadUs, &s->sample_spec);
  // The tail waits for the server's rate (on_server_info goes on).
  const size_t end = s->length + (s->rate_known ? s->tail.size() : 0);
  while (requested && s->at < end) {
    const bool sound = s->at < s->length;
    const size_t n = std::min(requested, (sound ? s->length : end) - s->at);
    const uint8_t* from = sound ? s->pcm + s->at : s->tail.data() + (s->at - s->length);
    if (pa_stream_write(stream, from, n, nullptr, 0, PA_SEEK_RELATIVE) < 0)
      return lost(s, "the sound server stopped playing");
    s->wrote = true;
    s->at += n;
    requested -= n;
  }
  if (s->rate_known && s->at >= end) return drain(s);
  // The write ahead follows in the next pass of the loop, once the first write is on its way,
  // without waiting for the server to ask again: on a loaded machine a player woken late for
  // that second request left a gap of a cycle or two after the first 10 ms.
  if (first && s->wrote && s->ahead) s->ahead_api->defer_enable(s->ahead, 1);
}

void on_ahead(pa_mainloop_api* api, pa_defer_event* event, void* data) {
  session* s = static_cast<session*>(data);
  api->defer_enable(event, 0);
  if (!s->draining && s->stream && pa_stream_get_state(s->stream) == PA_STREAM_READY)
    on_write(s->stream, 0, s);
}

void on_stream_state(pa_stream* stream, void* data) {
  session* s = static_cast<session*>(data);
  switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
      mark("stream ready");
      if (s->length == 0) drain(s);  // nothing to write, not even a tail
      break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
      lost(s, "the sound server stopped playing");
      break;
    default:
      break;
  }
}

void start_stream(session* s) {
  // Beyond stereo a WAV's channels come in the order of Microsoft's extensible format, not
  // in libpulse's default order.
  pa_channel_map map;
  if (s->sample_spec.channels <= 2)
    pa_channel_map_init_auto(&map, s->sample_spec.channels, PA_CHANNEL_MAP_DEFAULT);
  else
    pa_channel_map_init_extend(&map, s->sample_spec.channels, PA_CHANNEL_MAP_WAVEEX);
  s->stream = pa_stream_new(s->context, "plany", &s->sample_spec, &map);
  if (!s->stream) return lost(s, "");
  pa_stream_set_state_callback(s->stream, on_stream_state, s);
  pa_stream_set_write_callback(s->stream, on_write, s);
  pa_buffer_attr attr;
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kTargetLatencyUs, &s->sample_spec));
  attr.prebuf = static_cast<uint32_t>(-1);  // as much as tlength: the first write holds it
  attr.minreq = static_cast<uint32_t>(-1);
  attr.fragsize = static_cast<uint32_t>(-1);
  if (pa_stream_connect_playback(s->stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0)
    lost(s, "");
  mark("stream asked for");
}

void on_server_info(pa_context*, const pa_server_info* info, void* data) {
  session* s = static_cast<session*>(data);
  if (info && info->sample_spec.rate != s->sample_spec.rate && s->length)
    s->tail.assign(pa_usec_to_bytes(kTailUs, &s->sample_spec), 0);  // zero is silence in these formats
  s->rate_known = true;
  // A sound all written before the answer came waits here for its tail and its drain.
  if (s->stream && pa_stream_get_state(s->stream) == PA_STREAM_READY && s->at >= s->length && s->length)
    on_write(s->stream, pa_stream_writable_size(s->stream), s);
}

void on_context_state(pa_context* context, void* data) {
  session* s = static_cast<session*>(data);
  switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
      mark("connected");
      s->connected = true;
      start_stream(s);
      // The server's rate, asked for while it makes the stream.
      if (pa_operation* o = pa_context_get_server_info(context, on_server_info, s))
        pa_operation_unref(o);
      else
        s->rate_known = true;
      break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      lost(s, "the sound server went away");
      break;
    default:
      break;
  }
}

// A server that stops answering (stopped in the middle of a cue, say) would hold us for
// ever: at the soft deadline the player gives up, with no other player tried, as there is no
// time left for one.
void on_deadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
  session* s = static_cast<session*>(data);
  finish(s, fail(kNoAudio, s->wrote ? "the sound server stopped playing" : "the sound server did not answer",
                 s->name, nullptr));
}

}  // namespace

int play_on_sound_server(const char* name, const sound_file& sound) {
  const wav_layout& wav = sound.wav;
  session s;
  s.name = name;
  s.sample_spec.format = sample_format(wav);
  s.sample_spec.rate = wav.rate;
  s.sample_spec.channels = static_cast<uint8_t>(std::min<unsigned>(wav.channels, 255));
  if (s.sample_spec.format == PA_SAMPLE_INVALID || wav.channels > PA_CHANNELS_MAX ||
      !pa_sample_spec_valid(&s.sample_spec))
    return kTryAnother;
  // The sound as read (a file that shrank while it was read plays what is there), in whole frames.
  const size_t have = sound.bytes.size() > wav.data_start ? sound.bytes.size() - wav.data_start : 0;
  s.pcm = sound.bytes.data() + std::min<size_t>(wav.data_start, sound.bytes.size());
  s.length = std::min<size_t>(have, wav.data_size);
  s.length -= s.length % wav.block;
  std::vector<uint8_t> widened;
  if (wav.bits == 8) {
    widened.resize(s.length * 2);
    for (size_t i = 0; i < s.length; ++i) {
      const int sample = (s.pcm[i] - 128) * 256;
      widened[2 * i] = static_cast<uint8_t>(sample & 0xFF);
      widened[2 * i + 1] = static_cast<uint8_t>((sample >> 8) & 0xFF);
    }
    s.pcm = widened.data();
    s.length = widened.size();
  }

  // A server gone mid-sound is a failure to report, not a reason to die.
  signal(SIGPIPE, SIG_IGN);
  s.loop = pa_mainloop_new();
  if (!s.loop) return kTryAnother;
  pa_mainloop_api* api = pa_mainloop_get_api(s.loop);
  s.ahead_api = api;
  s.ahead = api->defer_new(api, on_ahead, &s);
  if (s.ahead) api->defer_enable(s.ahead, 0);
  s.context = pa_context_new(api, "plany");
  if (s.context) {
    pa_context_set_state_callback(s.context, on_context_state, &s);
    mark("connecting");
    if (pa_context_connect(s.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
      struct timeval deadline;
      pa_timeval_add(pa_gettimeofday(&deadline), static_cast<pa_usec_t>(seconds_left() * 1e6));
      api->time_new(api, &deadline, on_deadline, &s);
      pa_mainloop_run(s.loop, nullptr);
    }
  }
  if (s.stream) {
    pa_stream_set_state_callback(s.stream, nullptr, nullptr);
    pa_stream_disconnect(s.stream);
    pa_stream_unref(s.stream);
  }
  if (s.context) {
    pa_context_set_state_callback(s.context, nullptr, nullptr);
    pa_context_disconnect(s.context);
    pa_context_unref(s.context);
  }
  pa_mainloop_free(s.loop);
  mark("done");
  return s.status;
}
