// sink_probe: tells when sound reaches the default sink of a PipeWire server, for the player
// benchmark. It records the sink's monitor and dates every sample by the graph cycle that
// carried it: the cycle's start (CLOCK_MONOTONIC, taken by the graph's driver, not when this
// program woke up) plus the sample's place in the cycle's buffer. So a loaded machine delays
// our wake-ups but not the dates.
//
// Whether the monitor hands a cycle's sound over in the same cycle or in the next one is a
// matter of the graph's order, so it is measured first: a playback stream of ours writes a
// click in a cycle whose start it notes. A playback stream's buffer is taken by the graph one
// cycle after the one that wrote it (the stream queues it, and hands the graph the buffer
// queued before), so the click reaches the sink one quantum after that start; the monitor's
// date for the click less that moment is the offset taken off every later date (0 when the
// monitor carries a cycle's sound in that cycle). Then our playback stream is gone and only
// the recording stays.
//
// Output, one line each, flushed:
//   calibration OFFSET_NS QUANTUM RATE
//   ready
//   sound FIRST_NS END_NS FIRST LAST
//                             a burst of sound: the date of its first sample and the date
//                             just after its last one, and the values of these two samples
//                             (left and right channel), reported once 100 ms of silence follow
// Usage: sink_probe [LATENCY_SAMPLES]   (the latency both streams ask for; default 1024)
#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <inttypes.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define RATE 48000
#define CHANNELS 2
#define CLICKS 5
#define SILENCE_NS 100000000LL

struct probe {
  struct pw_main_loop* loop;
  struct pw_stream* capture;
  struct pw_stream* click;
  // Calibration, written by the click's process and read by the capture's (both run in the
  // data thread, one after the other).
  int clicks_done;
  int64_t click_ns;  // when the click just written reaches the sink, 0 when none is pending
  int64_t offsets[CLICKS];
  int wait_cycles;
  int64_t offset_ns;
  atomic_int calibrated;
  // The burst being heard.
  int in_sound;
  int64_t first_ns, end_ns;
  float first_value, last_value;  // the burst's first sample (left) and last sample (right)
  uint32_t quantum;
};

static int64_t cycle_ns(struct pw_stream* stream) {
  struct pw_time t;
  if (pw_stream_get_time_n(stream, &t, sizeof t) < 0) return 0;
  return t.now;
}

static void on_click_process(void* data) {
  struct probe* p = data;
  struct pw_buffer* b = pw_stream_dequeue_buffer(p->click);
  if (!b) return;
  struct spa_buffer* buf = b->buffer;
  float* out = buf->datas[0].data;
  if (!out) return;
  uint32_t frames = buf->datas[0].maxsize / (sizeof(float) * CHANNELS);
  if (b->requested && b->requested < frames) frames = b->requested;
  float value = 0;
  // A click every 20 cycles once the graph has settled, the next only after the last was heard.
  if (p->click_ns == 0 && p->clicks_done < CLICKS && ++p->wait_cycles >= 20) {
    p->wait_cycles = 0;
    // A playback stream's buffer, written in one cycle, is taken by the graph in the next.
    p->click_ns = cycle_ns(p->click) + (int64_t)frames * 1000000000LL / RATE;
    value = 0.5f;
  }
  for (uint32_t i = 0; i < frames * CHANNELS; ++i) out[i] = value;
  buf->datas[0].chunk->offset = 0;
  buf->datas[0].chunk->stride = sizeof(float) * CHANNELS;
  buf->datas[0].chunk->size = frames * sizeof(float) * CHANNELS;
  pw_stream_queue_buffer(p->click, b);
}

static int compare(const void* a, const void* b) {
  int64_t x = *(const int64_t*)a, y = *(const int64_t*)b;
  return (x > y) - (x < y);
}

static void on_capture_process(void* data) {
  struct probe* p = data;
  struct pw_buffer* b = pw_stream_dequeue_buffer(p->capture);
  if (!b) return;
  struct spa_data* d = &b->buffer->datas[0];
  const int64_t start = cycle_ns(p->capture);
  const float* in = d->data ? (const float*)((const char*)d->data + d->chunk->offset) : NULL;
  uint32_t frames = in ? d->chunk->size / (sizeof(float) * CHANNELS) : 0;
  if (frames) p->quantum = frames;
  int64_t first = -1, last = -1;
  for (uint32_t i = 0; i < frames; ++i) {
    for (int c = 0; c < CHANNELS; ++c) {
      if (in[i * CHANNELS + c] != 0) {
        if (first < 0) first = i;
        last = i;
      }
    }
  }
  pw_stream_queue_buffer(p->capture, b);

  if (!atomic_load(&p->calibrated)) {
    if (first >= 0 && p->click_ns) {
      p->offsets[p->clicks_done++] = start + first * 1000000000LL / RATE - p->click_ns;
      p->click_ns = 0;
      if (p->clicks_done == CLICKS) {
        qsort(p->offsets, CLICKS, sizeof p->offsets[0], compare);
        p->offset_ns = p->offsets[CLICKS / 2];
        atomic_store(&p->calibrated, 1);
        pw_main_loop_quit(p->loop);  // the main loop prints it and drops the click stream
      }
    }
    return;
  }
  if (first >= 0) {
    const int64_t f = start + first * 1000000000LL / RATE - p->offset_ns;
    const int64_t e = start + (last + 1) * 1000000000LL / RATE - p->offset_ns;
    if (!p->in_sound) {
      p->first_ns = f;
      p->first_value = in[first * CHANNELS];
    }
    p->in_sound = 1;
    p->end_ns = e;
    p->last_value = in[last * CHANNELS + CHANNELS - 1];
  } else if (p->in_sound && start - p->offset_ns - p->end_ns > SILENCE_NS) {
    printf("sound %" PRId64 " %" PRId64 " %.9g %.9g\n", p->first_ns, p->end_ns, p->first_value, p->last_value);
    fflush(stdout);
    p->in_sound = 0;
  }
}

static const struct pw_stream_events capture_events = {
    PW_VERSION_STREAM_EVENTS,
    .process = on_capture_process,
};
static const struct pw_stream_events click_events = {
    PW_VERSION_STREAM_EVENTS,
    .process = on_click_process,
};

static void on_signal(void* data, int signal) {
  (void)signal;
  pw_main_loop_quit(((struct probe*)data)->loop);
}

static struct pw_stream* make_stream(struct probe* p, const char* name, enum spa_direction direction,
                                     const char* latency, const struct pw_stream_events* events) {
  struct pw_properties* props = pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY,
                                                  direction == SPA_DIRECTION_INPUT ? "Capture" : "Playback",
                                                  PW_KEY_MEDIA_ROLE, "Music", PW_KEY_NODE_LATENCY, latency, NULL);
  // The recording follows the default sink's monitor, not a microphone.
  if (direction == SPA_DIRECTION_INPUT) pw_properties_set(props, PW_KEY_STREAM_CAPTURE_SINK, "true");
  struct pw_stream* s = pw_stream_new_simple(pw_main_loop_get_loop(p->loop), name, props, events, p);
  uint8_t buffer[1024];
  struct spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
  const struct spa_pod* params[1];
  params[0] = spa_format_audio_raw_build(
      &builder, SPA_PARAM_EnumFormat,
      &SPA_AUDIO_INFO_RAW_INIT(.format = SPA_AUDIO_FORMAT_F32, .channels = CHANNELS, .rate = RATE));
  if (pw_stream_connect(s, direction, PW_ID_ANY,
                        PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS, params,
                        1) < 0) {
    fprintf(stderr, "sink_probe: cannot connect the %s stream\n", name);
    exit(1);
  }
  return s;
}

int main(int argc, char** argv) {
  pw_init(&argc, &argv);
  struct probe p;
  memset(&p, 0, sizeof p);
  char latency[32];
  snprintf(latency, sizeof latency, "%d/%d", argc > 1 ? atoi(argv[1]) : 1024, RATE);
  p.loop = pw_main_loop_new(NULL);
  pw_loop_add_signal(pw_main_loop_get_loop(p.loop), SIGINT, on_signal, &p);
  pw_loop_add_signal(pw_main_loop_get_loop(p.loop), SIGTERM, on_signal, &p);
  p.capture = make_stream(&p, "sink-probe", SPA_DIRECTION_INPUT, latency, &capture_events);
  p.click = make_stream(&p, "sink-probe-click", SPA_DIRECTION_OUTPUT, latency, &click_events);
  pw_main_loop_run(p.loop);
  if (!atomic_load(&p.calibrated)) return 1;  // ended by a signal before it was ready
  pw_stream_destroy(p.click);
  printf("calibration %" PRId64 " %u %d\nready\n", p.offset_ns, p.quantum, RATE);
  fflush(stdout);
  pw_main_loop_run(p.loop);
  pw_stream_destroy(p.capture);
  pw_main_loop_destroy(p.loop);
  pw_deinit();
  return 0;
}
