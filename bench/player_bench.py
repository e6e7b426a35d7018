#!/usr/bin/env python3
"""The sound player's overhead around the sound itself.

Runs plany on SDL's disk audio driver with its output file replaced by a FIFO, so every
device buffer arrives here the moment the player hands it over. Prints, over several runs:
  start: from spawn to the first sample reaching the device
  end:   from the last sample reaching the device to the player's exit
and, on the dummy driver, the whole run less the sound's length.

Usage: bench/player_bench.py [PLANY] [RUNS]   (PLANY defaults to ./plany, the build root)
"""
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

# The disk driver writes through stdio: only writes of whole 4096-byte blocks reach the FIFO
# at once. At 96 kHz stereo a device buffer (1024 samples, 10.7 ms) is exactly one block.
RATE, CHANNELS, BITS = 96000, 2, 16
SECONDS = 0.5


def write_wav(path):
    frames = int(RATE * SECONDS)
    # A sample pattern that is never silence, so its first and last bytes are plain to see.
    pcm = b"".join(struct.pack("<h", 1000 + (i * 37) % 20000) for i in range(frames * CHANNELS))
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(pcm), b"WAVE", b"fmt ", 16, 1, CHANNELS,
                         RATE, RATE * CHANNELS * BITS // 8, CHANNELS * BITS // 8, BITS, b"data", len(pcm))
    with open(path, "wb") as f:
        f.write(header + pcm)


def environment(driver, out):
    env = {k: v for k, v in os.environ.items() if not k.startswith("SDL_")}
    env["SDL_AUDIODRIVER"] = driver
    env["SDL_DISKAUDIOFILE"] = out
    return env


def disk_run(plany, wav, fifo):
    chunks = []  # (arrival time, bytes)

    def reader():
        with open(fifo, "rb", buffering=0) as f:
            while True:
                data = f.read(65536)
                if not data:
                    return
                chunks.append((time.perf_counter(), data))

    thread = threading.Thread(target=reader)
    thread.start()
    start = time.perf_counter()
    proc = subprocess.Popen([plany, wav], env=environment("disk", fifo), stderr=subprocess.DEVNULL)
    proc.wait()
    end = time.perf_counter()
    thread.join()
    if proc.returncode != 0:
        sys.exit(f"plany exited with {proc.returncode}")
    loud = [t for t, data in chunks if any(data)]
    if not loud:
        sys.exit("no sample reached the device")
    return (loud[0] - start) * 1000, (end - loud[-1]) * 1000


def dummy_run(plany, wav):
    start = time.perf_counter()
    proc = subprocess.run([plany, wav], env=environment("dummy", "/dev/null"), stderr=subprocess.DEVNULL)
    if proc.returncode != 0:
        sys.exit(f"plany exited with {proc.returncode}")
    return (time.perf_counter() - start - SECONDS) * 1000


def show(name, values, target=None):
    line = (f"{name:<42} median {statistics.median(values):6.1f} ms   "
            f"min {min(values):6.1f}   max {max(values):6.1f}")
    if target is not None:
        line += f"   (target < {target} ms)"
    print(line)


def main():
    plany = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "./plany")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    if not os.access(plany, os.X_OK):
        sys.exit(f"no player at {plany}")
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "bench.wav")
        fifo = os.path.join(tmp, "device.fifo")
        write_wav(wav)
        os.mkfifo(fifo)
        starts, ends = [], []
        for _ in range(runs):
            s, e = disk_run(plany, wav, fifo)
            starts.append(s)
            ends.append(e)
        dummies = [dummy_run(plany, wav) for _ in range(runs)]
    print(f"plany, {SECONDS} s of {RATE} Hz {BITS}-bit {CHANNELS}-channel sound, {runs} runs")
    show("spawn to first sample at the device (disk)", starts, 30)
    show("last sample at the device to exit (disk)", ends, 50)
    show("whole run less the sound (dummy)", dummies)


if __name__ == "__main__":
    main()
