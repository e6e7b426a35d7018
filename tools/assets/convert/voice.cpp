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

bool prepare_voice(const recording& sound, std::vector<int16_t>& out) {
  double peak = peak_of(sound.samples);
  if (peak <= 0) return false;
  double threshold = peak * std::pow(10.0, voice_threshold_db / 20);
  auto loud = [threshold](double s) { return std::fabs(s) > threshold; };
  size_t first =
      size_t(std::find_if(sound.samples.begin(), sound.samples.end(), loud) - sound.samples.begin());
  size_t last =
      size_t(sound.samples.rend() - std::find_if(sound.samples.rbegin(), sound.samples.rend(), loud)) - 1;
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
