#include "voice.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int half_width = 24;  // zero crossings of the sinc on each side
constexpr double kaiser_beta = 8.6;
constexpr double pi = 3.14159265358979323846;

// Modified Bessel function of the first kind, order 0, by its power series.
double bessel_i0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 50; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
    if (term < 1e-12 * sum) break;
  }
  return sum;
}

double peak_of(const std::vector<double>& samples) {
  double peak = 0;
  for (double s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

}  // namespace

std::vector<double> resample_sound(const std::vector<double>& samples, int from_rate, int to_rate) {
  if (from_rate == to_rate) return samples;
  double ratio = double(to_rate) / from_rate;
  // Below the lower of the two Nyquist frequencies, with a little room for the filter's slope.
  double cutoff = std::min(1.0, ratio) * 0.95;
  double reach = half_width / cutoff;  // input samples on each side that contribute
  size_t count = size_t(std::ceil(samples.size() * ratio));
  double norm = bessel_i0(kaiser_beta);
  std::vector<double> out(count);
  for (size_t n = 0; n < count; ++n) {
    double t = n / ratio;
    long lo = std::max(0L, long(std::ceil(t - reach)));
    long hi = std::min(long(samples.size()) - 1, long(std::floor(t + reach)));
    double acc = 0;
    for (long k = lo; k <= hi; ++k) {
      double x = t - k;
      double u = x / reach;
      double window = bessel_i0(kaiser_beta * std::sqrt(std::max(0.0, 1 - u * u))) / norm;
      double arg = pi * cutoff * x;
      double sinc = x == 0 ? 1 : std::sin(arg) / arg;
      acc += samples[size_t(k)] * cutoff * sinc * window;
    }
    out[n] = acc;
  }
  return out;
}

namespace {

// The stretch [first, last] from the first to the last sound that lasts: 10 ms frames whose
// RMS level is above the threshold, in runs of at least two. A single loud frame in the
// quiet around the voice (a click, a synthesiser's noise floor) is not the voice, while the
// release of a final stop such as the /t/ of "cat" lasts about 20 ms and is kept. The ends
// are then refined to the first and last sample above the threshold in those frames.
bool find_voice(const std::vector<double>& samples, int rate, double threshold, size_t& first, size_t& last) {
  size_t frame = std::max<size_t>(1, size_t(rate) / 100);
  size_t frames = samples.size() / frame + (samples.size() % frame != 0);
  std::vector<bool> loud(frames);
  for (size_t f = 0; f < frames; ++f) {
    size_t begin = f * frame, end = std::min(samples.size(), begin + frame);
    double energy = 0;
    for (size_t i = begin; i < end; ++i) energy += samples[i] * samples[i];
    loud[f] = std::sqrt(energy / double(end - begin)) > threshold;
  }
  constexpr size_t min_run = 2;
  long first_frame = -1, last_frame = -1;
  for (size_t f = 0; f < frames;) {
    size_t run = 0;
    while (f + run < frames && loud[f + run]) ++run;
    if (run >= min_run || (run > 0 && run == frames)) {
      if (first_frame < 0) first_frame = long(f);
      last_frame = long(f + run - 1);
    }
    f += std::max<size_t>(run, 1);
  }
  if (first_frame < 0) return false;
  auto above = [threshold](double s) { return std::fabs(s) > threshold; };
  size_t lo = size_t(first_frame) * frame, hi = std::min(samples.size(), size_t(last_frame + 1) * frame);
  first =
      size_t(std::find_if(samples.begin() + long(lo), samples.begin() + long(hi), above) - samples.begin());
  last = hi - 1;
  while (last > first && !above(samples[last])) --last;
  return first < hi;
}

}  // namespace

bool prepare_voice(const recording& sound, std::vector<int16_t>& out) {
  double peak = peak_of(sound.samples);
  if (peak <= 0) return false;
  size_t first = 0, last = 0;
  if (!find_voice(sound.samples, sound.rate, peak * std::pow(10.0, voice_threshold_db / 20), first, last))
    return false;
  size_t margin = size_t(std::lround(voice_margin * sound.rate));
  size_t begin = first > margin ? first - margin : 0;
  size_t end = std::min(sound.samples.size(), last + 1 + margin);
  std::vector<double> voice(sound.samples.begin() + long(begin), sound.samples.begin() + long(end));

  voice = resample_sound(voice, sound.rate, voice_rate);
  // The peak is measured after resampling, whose ringing may add a little to it.
  double resampled_peak = peak_of(voice);
  if (resampled_peak <= 0) return false;
  double gain = voice_peak / resampled_peak;
  out.resize(voice.size());
  for (size_t i = 0; i < voice.size(); ++i) {
    out[i] = int16_t(std::clamp(std::lround(voice[i] * gain * 32767), -32767L, 32767L));
  }
  return true;
}
