#include "voice.h"

#include <ebur128.h>
#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "bytes.h"

namespace {

constexpr float no_level = -200;          // the level of digital silence
constexpr double lowest_floor = -100;     // a floor below this is taken as this
constexpr double floor_share = 0.10;      // the quietest tenth of the frames is the background
constexpr double least_contrast = 12;     // dB a voice must stand above its background
constexpr double threshold_share = 0.30;  // the threshold lies this far from floor to loudest
constexpr double least_margin = 10;       // and at least this many dB above the floor
constexpr double inaudible = 50;          // dB under the loudest frame: not heard beside it
constexpr size_t min_run = 2;             // frames in a row: a lone click is not the voice

double decibels(double mean_square) {
  return mean_square > 0 ? 10 * std::log10(mean_square) : no_level;
}

std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", s);
  return text;
}

// Integrated loudness and true peak of a mono sound. A sound shorter than the meter's
// 400 ms block is measured repeated end to end, which keeps its mean loudness.
bool measure(const std::vector<float>& sound, int rate, double& loudness, double& true_peak) {
  using meter = std::unique_ptr<ebur128_state, void (*)(ebur128_state*)>;
  auto destroy = [](ebur128_state* s) { ebur128_destroy(&s); };
  meter level(ebur128_init(1, unsigned(rate), EBUR128_MODE_I), destroy);
  meter peak(ebur128_init(1, unsigned(rate), EBUR128_MODE_TRUE_PEAK), destroy);
  if (!level || !peak || sound.empty()) return false;
  size_t fed = 0;
  do {
    ebur128_add_frames_float(level.get(), sound.data(), sound.size());
    fed += sound.size();
  } while (fed < size_t(rate) * 2 / 5);
  ebur128_add_frames_float(peak.get(), sound.data(), sound.size());
  double linear_peak = 0;
  if (ebur128_loudness_global(level.get(), &loudness) != EBUR128_SUCCESS ||
      ebur128_true_peak(peak.get(), 0, &linear_peak) != EBUR128_SUCCESS)
    return false;
  true_peak = 20 * std::log10(std::max(linear_peak, 1e-10));
  return std::isfinite(loudness);
}

}  // namespace

frame_meter::frame_meter(int rate) : frame_length(std::max<size_t>(1, size_t(rate * frame_seconds))) {}

void frame_meter::add(const float* samples, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    energy += double(samples[i]) * samples[i];
    if (++filled == frame_length) {
      levels.push_back(float(decibels(energy / double(filled))));
      energy = 0;
      filled = 0;
    }
  }
}

void frame_meter::finish() {
  if (filled > 0) levels.push_back(float(decibels(energy / double(filled))));
  energy = 0;
  filled = 0;
}

bool find_voice(const std::vector<float>& levels, voice_span& span, std::string& error) {
  if (levels.empty()) {
    error = "the recording is empty";
    return false;
  }
  std::vector<float> sorted = levels;
  size_t quiet = size_t(double(sorted.size() - 1) * floor_share);
  std::nth_element(sorted.begin(), sorted.begin() + long(quiet), sorted.end());
  double floor = std::max<double>(sorted[quiet], lowest_floor);
  double loudest = *std::max_element(levels.begin(), levels.end());
  if (loudest <= lowest_floor) {
    error = "the recording is silent";
    return false;
  }
  if (loudest - floor < least_contrast) {
    error = "no voice stands out of the background noise";
    return false;
  }
  // On a near-silent floor (a synthesiser, a codec's digital silence) the rule above would
  // count a lossy codec's faint echo of the voice as voice; what is that far under the
  // voice is not heard beside it.
  double threshold =
      std::max(floor + std::max(least_margin, threshold_share * (loudest - floor)), loudest - inaudible);
  long first = -1, last = -1;
  for (size_t f = 0; f < levels.size();) {
    size_t run = 0;
    while (f + run < levels.size() && levels[f + run] > threshold) ++run;
    if (run >= min_run || (run > 0 && run == levels.size())) {
      if (first < 0) first = long(f);
      last = long(f + run - 1);
    }
    f += std::max<size_t>(run, 1);
  }
  if (first < 0) {
    error = "no voice stands out of the background noise";
    return false;
  }
  span.first_frame = size_t(first);
  span.last_frame = size_t(last);
  span.threshold = std::pow(10.0, threshold / 20);
  return true;
}

void voice_window(const voice_span& span, size_t frame_length, int rate, size_t total, size_t& begin,
                  size_t& end) {
  size_t margin = size_t(std::lround(voice_margin * rate));
  size_t lo = span.first_frame * frame_length, hi = (span.last_frame + 1) * frame_length;
  begin = lo > margin ? lo - margin : 0;
  end = std::min(total, hi + margin);
}

bool finish_voice(const std::vector<float>& samples, size_t offset, int rate, const voice_span& span,
                  std::vector<int16_t>& out, std::string& error) {
  // The edges move in from the frames' edges to the first and last sample above the threshold.
  size_t frame = std::max<size_t>(1, size_t(rate * frame_seconds));
  auto at = [&](size_t recording_index) {
    return std::min(samples.size(), recording_index - std::min(recording_index, offset));
  };
  size_t lo = at(span.first_frame * frame), hi = at((span.last_frame + 1) * frame);
  auto above = [&span](float s) { return std::fabs(s) > span.threshold; };
  size_t first =
      size_t(std::find_if(samples.begin() + long(lo), samples.begin() + long(hi), above) - samples.begin());
  if (first >= hi) first = lo;
  size_t last = hi > 0 ? hi - 1 : 0;
  while (last > first && !above(samples[last])) --last;
  size_t margin = size_t(std::lround(voice_margin * rate));
  size_t begin = first > margin ? first - margin : 0;
  size_t end = std::min(samples.size(), last + 1 + margin);
  if (!within_limit(double(end - begin) / rate, error)) return false;

  std::vector<float> voice(samples.begin() + long(begin), samples.begin() + long(end));
  if (rate != voice_rate) {
    double ratio = double(voice_rate) / rate;
    std::vector<float> resampled(size_t(std::ceil(double(voice.size()) * ratio)) + 16);
    SRC_DATA data{};
    data.data_in = voice.data();
    data.input_frames = long(voice.size());
    data.data_out = resampled.data();
    data.output_frames = long(resampled.size());
    data.src_ratio = ratio;
    int failed = src_simple(&data, SRC_SINC_BEST_QUALITY, 1);
    if (failed) {
      error = std::string("resampling failed: ") + src_strerror(failed);
      return false;
    }
    // At most the longest sound's frames, whatever the resampler's rounding gives.
    const size_t longest = size_t(longest_voice_seconds * voice_rate);
    resampled.resize(std::min(size_t(data.output_frames_gen), longest));
    voice = std::move(resampled);
  }

  double loudness = 0, true_peak = 0;
  if (!measure(voice, voice_rate, loudness, true_peak)) {
    error = "the recording is silent";
    return false;
  }
  // The loudness target unless that would peak above the ceiling; then as loud as it may be.
  double gain_db = std::min(voice_loudness - loudness, voice_true_peak - true_peak);
  double gain = std::pow(10.0, gain_db / 20);
  out.resize(voice.size());
  for (size_t i = 0; i < voice.size(); ++i)
    out[i] = int16_t(std::clamp(std::lround(voice[i] * gain * 32767), -32767L, 32767L));
  return true;
}

bool within_limit(double length, std::string& error) {
  if (length <= longest_voice_seconds) return true;
  error = "the sound lasts " + seconds(length) + " even with the quiet before and after it cut away; " +
          "a sound may last at most " + seconds(longest_voice_seconds) +
          " (the program stops a longer one). Keep only the word, or record it again";
  return false;
}

bool prepare_voice(const recording& sound, std::vector<int16_t>& out, std::string& error) {
  frame_meter meter(sound.rate);
  meter.add(sound.samples.data(), sound.samples.size());
  meter.finish();
  voice_span span;
  if (!find_voice(meter.levels, span, error)) return false;
  return finish_voice(sound.samples, 0, sound.rate, span, out, error);
}

std::vector<uint8_t> wav_file(const std::vector<int16_t>& samples, int rate) {
  uint32_t data_bytes = uint32_t(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + data_bytes);
  put_tag(out, "RIFF");
  put32(out, 36 + data_bytes);
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, uint32_t(rate));
  put32(out, uint32_t(rate) * 2);
  put16(out, 2);   // bytes per frame
  put16(out, 16);  // bits
  put_tag(out, "data");
  put32(out, data_bytes);
  for (int16_t s : samples) put16(out, uint16_t(s));
  return out;
}
