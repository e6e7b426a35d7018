"""Listening conditions: a sound as a child may hear it rather than as the file holds it.

Each condition takes a mono signal at RATE and returns one at RATE. They are the same in
every run: the noise and the room's impulse response come from fixed seeds. A sound is
chosen and checked under all of them, so that what a recogniser hears on clean audio alone
does not decide.
"""
import numpy as np
from scipy.signal import butter, fftconvolve, resample_poly, sosfilt

RATE = 16000  # what both recognisers take

TELEPHONE_BAND = (300.0, 3400.0)  # Hz, the classic narrow telephone channel
TELEPHONE_SNR_DB = 15.0  # speech over the noise, speech measured where it is spoken
LOUDSPEAKER_BAND = (400.0, 7000.0)  # a laptop's or tablet's small speaker: no bass
ROOM_RT60 = 0.45  # seconds: a small furnished room
ROOM_DIRECT_TO_REVERB_DB = 3.0  # a child an arm's length or two from the speaker
NOISE_SEED = 20250
ROOM_SEED = 4711


def band(x, low, high, order=4):
    sos = butter(order, [low, high], btype="bandpass", fs=RATE, output="sos")
    return sosfilt(sos, x)


def speech_rms(x):
    """RMS of the 10 ms frames within 30 dB of the loudest: the level of the speech itself,
    so that the silence around it does not lower it."""
    n = RATE // 100
    frames = x[: len(x) // n * n].reshape(-1, n)
    rms = np.sqrt(np.mean(frames * frames, axis=1))
    loud = rms[rms > rms.max() * 10 ** (-30 / 20)]
    return float(np.sqrt(np.mean(loud * loud)))


def telephone(x):
    """The telephone band, with band-limited noise TELEPHONE_SNR_DB under the speech."""
    y = band(x, *TELEPHONE_BAND)
    noise = band(np.random.default_rng(NOISE_SEED).standard_normal(len(y)), *TELEPHONE_BAND)
    noise *= speech_rms(y) / max(speech_rms(noise), 1e-12) * 10 ** (-TELEPHONE_SNR_DB / 20)
    return y + noise


def room_impulse_response():
    """A synthetic small room: the direct sound, then a tail of decaying noise from 3 ms on
    (the first reflections come that late at a metre or so), darker as it decays, as walls
    and furniture take the high frequencies first."""
    rng = np.random.default_rng(ROOM_SEED)
    length = int(RATE * ROOM_RT60 * 1.2)
    t = np.arange(length) / RATE
    tail = rng.standard_normal(length) * np.exp(-6.91 * t / ROOM_RT60)
    tail[: int(0.003 * RATE)] = 0.0
    early, late = tail.copy(), tail.copy()
    late = sosfilt(butter(2, 3000.0, fs=RATE, output="sos"), late)
    mix = np.clip(t / ROOM_RT60, 0.0, 1.0)
    tail = early * (1 - mix) + late * mix
    tail *= 10 ** (-ROOM_DIRECT_TO_REVERB_DB / 20) / np.sqrt(np.sum(tail * tail))
    tail[0] = 1.0
    return tail


_ROOM = None


def room(x):
    """The sound played in a small room and heard from a little way off."""
    global _ROOM
    if _ROOM is None:
        _ROOM = room_impulse_response()
    return fftconvolve(x, _ROOM)[: len(x) + int(0.3 * RATE)]


def loudspeaker(x):
    """A small loudspeaker's band."""
    return band(x, *LOUDSPEAKER_BAND)


def narrowband(x):
    """The sound as an 8 kHz file or link carries it: nothing above 4 kHz."""
    return resample_poly(resample_poly(x, 1, 2), 2, 1)[: len(x)]


CONDITIONS = {
    "clean": lambda x: x,
    "telephone+noise": telephone,
    "room": room,
    "loudspeaker": loudspeaker,
    "8 kHz": narrowband,
}


def hear_as(condition, x):
    """x (at RATE) under the named condition, kept under full scale."""
    y = CONDITIONS[condition](np.asarray(x, dtype=np.float64))
    peak = np.max(np.abs(y))
    if peak > 0.99:
        y = y * (0.99 / peak)
    return y.astype(np.float32)
