"""Trimming, levelling and writing of the shipped sounds, and the figures that check them.

Loudness is measured with libebur128 (through pyebur128): integrated loudness after
ITU-R BS.1770 / EBU R 128, and true peak with its oversampling meter.
"""
import wave

import numpy as np
import pyebur128
from scipy.ndimage import minimum_filter1d
from scipy.signal import lfilter, resample_poly

TARGET_LUFS = -18.0
MAX_TRUE_PEAK = -1.0  # dBTP
EDGE_SECONDS = 0.05  # silence kept before and after the speech
FRAME_SECONDS = 0.01
# 10 ms frames more than this far under the loudest frame count as silence. The voices'
# ground is digital silence, so this only keeps soft final consonants ("ef", "cat").
SILENCE_BELOW_LOUDEST_DB = 50.0
FADE_SECONDS = 0.005
LIMIT_SECONDS = 0.005  # the limiter's look-ahead and release
# Headroom kept under the true-peak limit, for the rounding to 16 bits and other meters.
PEAK_MARGIN = 0.2


def frame_levels(x, rate):
    """RMS level in dB of each 10 ms frame."""
    n = max(1, int(rate * FRAME_SECONDS))
    count = len(x) // n
    frames = x[: count * n].reshape(count, n).astype(np.float64)
    rms = np.sqrt(np.mean(frames * frames, axis=1))
    return 20 * np.log10(np.maximum(rms, 1e-10)), n


def speech_span(x, rate):
    """First and one-past-last sample of the frames that are not silence."""
    levels, n = frame_levels(x, rate)
    loud = np.nonzero(levels > levels.max() - SILENCE_BELOW_LOUDEST_DB)[0]
    return int(loud[0]) * n, int(loud[-1] + 1) * n


def trim(x, rate):
    """The speech with exactly EDGE_SECONDS before and after it (silence added where the
    synthesis left less), faded in and out so that nothing clicks.

    The fades lie on what the voice said, not on the added silence: the cut from the
    carrier phrase often starts in the middle of a waveform, and a fade over digital
    zeros would leave that step in place."""
    start, end = speech_span(x, rate)
    edge = int(round(rate * EDGE_SECONDS))
    before = x[max(0, start - edge) : start]
    after = x[end : end + edge]
    kept = np.concatenate([before, x[start:end], after]).astype(np.float64)
    fade = min(int(rate * FADE_SECONDS), len(kept) // 2)
    ramp = 0.5 - 0.5 * np.cos(np.linspace(0, np.pi, fade))
    kept[:fade] *= ramp
    kept[len(kept) - fade :] *= ramp[::-1]
    return np.concatenate([np.zeros(edge - len(before)), kept, np.zeros(edge - len(after))])


def pad(x, rate, before, after):
    """x, trimmed to EDGE_SECONDS of silence at each end, with digital silence added so that
    before and after seconds lie around the speech. A longer silence keeps the onset clear
    of a player or device that takes a moment to start; heard through noise, it also leaves
    the listener some noise alone to tell the speech from. Level after padding: the silence
    lowers the integrated loudness of the same speech (blocks that reach into it count)."""
    extra = [int(round(rate * (s - EDGE_SECONDS))) for s in (before, after)]
    if min(extra) < 0:
        raise ValueError(f"silence {before}/{after} s is shorter than the {EDGE_SECONDS} s the trim keeps")
    if not any(extra):
        return x
    return np.concatenate([np.zeros(extra[0]), x, np.zeros(extra[1])])


EMPHASIS_HZ = 3000.0  # where the high-frequency emphasis reaches half its gain


def _biquad(x, b, a):
    return lfilter(np.array(b) / a[0], np.array(a) / a[0], x)


def emphasise(x, rate, gain_db):
    """x with its high frequencies raised by gain_db: a high shelf (second order, slope 1,
    after the Audio EQ Cookbook) whose middle is at EMPHASIS_HZ. A small loudspeaker gives
    little of the bass and the bursts and hisses of consonants carry the letters apart, so
    a gentle lift helps them through."""
    if not gain_db:
        return x
    a = 10 ** (gain_db / 40)
    w = 2 * np.pi * EMPHASIS_HZ / rate
    cos, alpha = np.cos(w), np.sin(w) / 2 * np.sqrt(2)
    root = 2 * np.sqrt(a) * alpha
    b = [a * ((a + 1) + (a - 1) * cos + root), -2 * a * ((a - 1) + (a + 1) * cos),
         a * ((a + 1) + (a - 1) * cos - root)]
    d = [(a + 1) - (a - 1) * cos + root, 2 * ((a - 1) - (a + 1) * cos), (a + 1) - (a - 1) * cos - root]
    return _biquad(x, b, d)


PRESENCE_HZ = 2000.0  # the middle of the presence emphasis
PRESENCE_Q = 0.7  # broad: about 1 to 3.9 kHz at half its gain in dB
BALANCE_HZ = 2500.0  # the middle of the in-band balance's peaking boost
BALANCE_Q = 0.9  # about 1.5 to 3.8 kHz at half its gain
LOW_HZ = 500.0  # where the in-band balance's low shelf reaches half its cut


def _peak(x, rate, hz, q, gain_db):
    """x through a second-order peaking filter of gain_db at hz (after the Audio EQ Cookbook)."""
    a = 10 ** (gain_db / 40)
    w = 2 * np.pi * hz / rate
    cos, alpha = np.cos(w), np.sin(w) / (2 * q)
    return _biquad(x, [1 + alpha * a, -2 * cos, 1 - alpha * a], [1 + alpha / a, -2 * cos, 1 - alpha / a])


def presence(x, rate, gain_db):
    """x with its presence band raised by gain_db: a broad peak centred on PRESENCE_HZ. It
    lifts the formants and consonant cues that a narrow band (a telephone, a small
    loudspeaker) still carries, without the hiss above it that the high shelf of emphasise
    also raises."""
    if not gain_db:
        return x
    return _peak(x, rate, PRESENCE_HZ, PRESENCE_Q, gain_db)


def balance(x, rate, gains):
    """x with its balance inside the telephone band moved towards brighter speech: a peaking
    boost of gains[0] dB around BALANCE_HZ and a low shelf of gains[1] dB (a cut when
    negative) under LOW_HZ (both second order, after the Audio EQ Cookbook). Some voices
    are darker there than human speech (more at 300-500 Hz, less at 2-3.4 kHz); unlike
    emphasise, this leaves what lies above the band as it was."""
    if not gains:
        return x
    boost, low = gains
    if boost:
        x = _peak(x, rate, BALANCE_HZ, BALANCE_Q, boost)
    if low:
        a = 10 ** (low / 40)
        w = 2 * np.pi * LOW_HZ / rate
        cos, alpha = np.cos(w), np.sin(w) / 2 * np.sqrt(2)
        root = 2 * np.sqrt(a) * alpha
        b = [a * ((a + 1) - (a - 1) * cos + root), 2 * a * ((a - 1) - (a + 1) * cos), a * ((a + 1) - (a - 1) * cos - root)]
        d = [(a + 1) + (a - 1) * cos + root, -2 * ((a - 1) + (a + 1) * cos), (a + 1) + (a - 1) * cos - root]
        x = _biquad(x, b, d)
    return x


def loudness(x, rate):
    """(integrated loudness in LUFS, true peak in dBTP) of a mono signal in [-1, 1]."""
    mode = pyebur128.MeasurementMode.MODE_I | pyebur128.MeasurementMode.MODE_TRUE_PEAK
    state = pyebur128.R128State(1, rate, mode)
    data = np.ascontiguousarray(x, dtype=np.float64)
    state.add_frames(data, len(data))
    lufs = pyebur128.get_loudness_global(state)
    peak = pyebur128.get_true_peak(state, 0)
    return lufs, 20 * np.log10(max(peak, 1e-10))


def true_peak_envelope(x):
    """Per sample, the largest magnitude of the 4-times oversampled signal around it (the
    way a true-peak meter sees the waveform between samples)."""
    up = resample_poly(x, 4, 1)
    up = np.abs(up[: 4 * len(x)]).reshape(len(x), 4).max(axis=1)
    return np.maximum(up, np.abs(x))


def limit(x, rate, ceiling_db):
    """A look-ahead peak limiter: the gain that keeps every true peak under the ceiling,
    held over LIMIT_SECONDS around each peak and smoothed over the same span, so it falls
    before a peak and rises after it instead of clipping it."""
    ceiling = 10 ** (ceiling_db / 20)
    need = np.minimum(1.0, ceiling / np.maximum(true_peak_envelope(x), 1e-10))
    width = 2 * int(rate * LIMIT_SECONDS) + 1
    held = minimum_filter1d(need, width, mode="nearest")
    # A centred average of the held gain: every value in the window is at most the gain
    # the middle sample needs, so no peak goes over.
    kernel = np.ones(width) / width
    smooth = np.convolve(np.pad(held, width // 2, mode="edge"), kernel, mode="valid")
    return x * np.minimum(smooth, held)


def level(x, rate):
    """x at TARGET_LUFS with its true peak at most MAX_TRUE_PEAK. Short speech often peaks
    higher than that at this loudness: then the limiter takes the peaks down and the
    loudness is set again, until both hold."""
    y = x
    for _ in range(12):
        lufs, _ = loudness(y, rate)
        if not np.isfinite(lufs):
            raise ValueError("too short to measure (integrated loudness needs 0.4 s)")
        y = y * 10 ** ((TARGET_LUFS - lufs) / 20)
        _, peak = loudness(y, rate)
        if peak <= MAX_TRUE_PEAK - PEAK_MARGIN:
            return y
        y = limit(y, rate, MAX_TRUE_PEAK - 2 * PEAK_MARGIN)
    raise ValueError(f"true peak {peak:.2f} dBTP at {TARGET_LUFS} LUFS even after limiting")


def to_pcm16(x):
    return np.clip(np.round(x * 32767), -32768, 32767).astype("<i2")


def write_wav(path, samples, rate):
    """16-bit mono PCM WAV with the plain 44-byte header."""
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(samples.tobytes())


def read_wav(path):
    """(samples as float in [-1, 1], rate) of a 16-bit mono WAV."""
    with wave.open(path, "rb") as w:
        if w.getnchannels() != 1 or w.getsampwidth() != 2:
            raise ValueError(f"{path}: not 16-bit mono")
        rate = w.getframerate()
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")
    return data.astype(np.float64) / 32768.0, rate


def figures(x, rate):
    """The figures check-voices prints: length, silence before and after, loudness, peak."""
    start, end = speech_span(x, rate)
    lufs, peak = loudness(x, rate)
    return {
        "seconds": len(x) / rate,
        "lead_ms": 1000 * start / rate,
        "tail_ms": 1000 * (len(x) - end) / rate,
        "lufs": lufs,
        "dbtp": peak,
    }
