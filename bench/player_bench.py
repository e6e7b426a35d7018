#!/usr/bin/env python3
"""The sound player's overhead around the sound itself, on a real sound server and on SDL's
file and silent drivers.

On the sound server: the player's own way (libpulse, to pipewire-pulse), then SDL's
PulseAudio and PipeWire drivers (SDL_AUDIODRIVER, the player's SDL fallback), then the
server's own command-line players for reference (paplay through pipewire-pulse, pw-play
natively), when installed.

Sound server: a private PipeWire with WirePlumber and pipewire-pulse playing into a null sink
(bench/sound_server.sh), started here and ended by PID afterwards. `sink_probe` (built beside
the player when PipeWire's headers are installed) records the sink's monitor and dates every
sample by the graph cycle that carried it (the cycle's start on CLOCK_MONOTONIC, as the graph's
driver took it, plus the sample's place in the cycle), less an offset it measures first with
a click of its own. So its dates do not depend on when the probe itself was woken. Per run:
  start: from spawn to the first sample at the sink
  end:   from the last sample at the sink (the moment after it) to the player's exit
  heard: how long the sound ran at the sink: the sound's length unless samples were lost
         (shorter) or a gap came in (longer)
Error: a date is exact to the sample (21 us) when the graph takes a stream's buffer in the
cycle after the stream wrote it (PipeWire's stream queue, and what the probe's click
assumes); "spawn" and "exit" are this script's clock around Popen and wait (a few tenths of
a millisecond).

SDL's disk driver: the output file is a FIFO, so device buffers arrive here as the driver's
stdio stream passes them on (51.2 kHz, 8 channels: the player's 5 ms device buffer is one
4096-byte block). stdio may hold the last blocks until the file is closed, so the disk's
"last sample to exit" can show the close rather than the play.
SDL's dummy driver: the whole run less the sound's length.

Usage: bench/player_bench.py [PLANY] [RUNS]   (PLANY defaults to ./plany, the build root;
sink_probe is looked for beside it, then in the current folder)
  PLANY_TIMING=1 with a player built with -DPLANY_TIMING=ON: also the player's own marks
  (library load, connection, stream, first write, drain) as times after the spawn.
  PIPEWIRE_QUANTUM_BENCH=1024: the graph held at PipeWire's default cycle by the probe.
"""
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SECONDS = 0.5


def pattern(i):
    """Sample i of the sound: never silence, so its first and last samples are plain to see."""
    return 1000 + (i * 37) % 20000


def write_wav(path, rate, channels=2, bits=16):
    frames = int(rate * SECONDS)
    pcm = b"".join(struct.pack("<h", pattern(i)) for i in range(frames * channels))
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(pcm), b"WAVE", b"fmt ", 16, 1, channels,
                         rate, rate * channels * bits // 8, channels * bits // 8, bits, b"data", len(pcm))
    with open(path, "wb") as f:
        f.write(header + pcm)


def environment(base, driver, out="/dev/null"):
    env = {k: v for k, v in base.items() if not k.startswith("SDL_")}
    if driver:
        env["SDL_AUDIODRIVER"] = driver
    env["SDL_DISKAUDIOFILE"] = out
    return env


class SoundServer:
    """PipeWire, WirePlumber, pipewire-pulse and their session bus, by bench/sound_server.sh."""

    def __init__(self, folder):
        script = os.path.join(HERE, "sound_server.sh")
        shell = ('source "$1"; start_sound_server "$2" || { stop_sound_server; exit 1; }; '
                 'echo "pids ${sound_server_pids[*]}"; '
                 'for v in XDG_RUNTIME_DIR XDG_CONFIG_HOME XDG_STATE_HOME DBUS_SESSION_BUS_ADDRESS PULSE_SERVER; '
                 'do echo "env $v=${!v}"; done')
        out = subprocess.run(["bash", "-c", shell, "sound_server", script, folder], stdout=subprocess.PIPE,
                             text=True)
        if out.returncode != 0:
            sys.exit("the sound server did not start")
        self.pids, self.env = [], dict(os.environ)
        for line in out.stdout.splitlines():
            kind, _, rest = line.partition(" ")
            if kind == "pids":
                self.pids = [int(p) for p in rest.split()]
            elif kind == "env":
                name, _, value = rest.partition("=")
                self.env[name] = value

    def stop(self):
        for pid in self.pids:
            try:
                os.kill(pid, 15)
            except ProcessLookupError:
                pass
        for pid in self.pids:
            for _ in range(100):
                try:
                    os.kill(pid, 0)
                except ProcessLookupError:
                    break
                time.sleep(0.02)
            else:
                os.kill(pid, 9)


class Probe:
    """sink_probe: the dates at which bursts of sound reached the sink."""

    def __init__(self, path, env, latency):
        self.proc = subprocess.Popen([path, str(latency)], env=env, stdout=subprocess.PIPE, text=True)
        self.calibration = None
        for line in self.proc.stdout:
            if line.startswith("calibration"):
                self.calibration = line.split()[1:]
            if line.startswith("ready"):
                break
        else:
            sys.exit("sink_probe did not start")
        self.sounds = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            words = line.split()
            if words and words[0] == "sound":
                self.sounds.append((int(words[1]), int(words[2]), float(words[3]), float(words[4])))

    def next_sound(self, count, timeout=5):
        end = time.monotonic() + timeout
        while len(self.sounds) <= count:
            if time.monotonic() > end:
                sys.exit("no sound reached the sink")
            time.sleep(0.01)
        return self.sounds[count]

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def server_run(command, wav, env, probe, marks=None):
    count = len(probe.sounds)
    start = time.monotonic_ns()
    proc = subprocess.Popen(command + [wav], env=env,
                            stderr=subprocess.PIPE if marks is not None else subprocess.DEVNULL, text=True)
    errors = proc.communicate()[1]
    end = time.monotonic_ns()
    if proc.returncode != 0:
        sys.exit(f"{command[0]} exited with {proc.returncode}")
    first, last, first_value, last_value = probe.next_sound(count)
    time.sleep(0.05)
    # Which end of the sound went missing, if any: the pattern's first and last samples.
    samples = int(48000 * SECONDS) * 2
    lost_start = abs(first_value * 32768 - pattern(0)) > 0.5
    lost_end = abs(last_value * 32768 - pattern(samples - 1)) > 0.5
    if marks is not None:
        # A PLANY_TIMING build's marks, as milliseconds after the spawn, and the sink's dates.
        for line in errors.splitlines():
            words = line.split()
            if len(words) >= 3 and words[0] == "plany-timing:":
                marks.setdefault(" ".join(words[2:]), []).append((int(words[1]) - start) / 1e6)
        marks.setdefault("(first sample at the sink)", []).append((first - start) / 1e6)
        marks.setdefault("(last sample at the sink)", []).append((last - start) / 1e6)
        marks.setdefault("(exit)", []).append((end - start) / 1e6)
    return (first - start) / 1e6, (end - last) / 1e6, (last - first) / 1e6, lost_start, lost_end


def disk_run(plany, wav, fifo, base):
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
    proc = subprocess.Popen([plany, wav], env=environment(base, "disk", fifo), stderr=subprocess.DEVNULL)
    proc.wait()
    end = time.perf_counter()
    thread.join()
    if proc.returncode != 0:
        sys.exit(f"plany exited with {proc.returncode}")
    loud = [t for t, data in chunks if any(data)]
    if not loud:
        sys.exit("no sample reached the device")
    return (loud[0] - start) * 1000, (end - loud[-1]) * 1000


def whole_run(command, env):
    start = time.perf_counter()
    subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return (time.perf_counter() - start) * 1000


def show(name, values, target=None):
    line = (f"  {name:<58} {min(values):6.1f} - {max(values):6.1f} ms, "
            f"median {statistics.median(values):6.1f}")
    if target is not None:
        line += f"   (target <= {target} ms)"
    print(line)


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def main():
    plany = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "./plany")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    # Beside the player, or in the folder the benchmark runs from (a timing build of the
    # player has no probe of its own).
    probe_path = os.path.join(os.path.dirname(plany), "sink_probe")
    if not os.access(probe_path, os.X_OK) and os.access("sink_probe", os.X_OK):
        probe_path = os.path.abspath("sink_probe")
    if not os.access(plany, os.X_OK):
        sys.exit(f"no player at {plany}")
    cores = len(os.sched_getaffinity(0))
    print(f"plany, {SECONDS} s of 16-bit stereo sound, {runs} runs; {cores} cores usable "
          f"(of {os.cpu_count()}), load average {load()}")
    with tempfile.TemporaryDirectory(prefix="lettrino-player-bench.") as tmp:
        wav48 = os.path.join(tmp, "48k.wav")
        wav_disk = os.path.join(tmp, "disk.wav")
        fifo = os.path.join(tmp, "device.fifo")
        write_wav(wav48, 48000)
        write_wav(wav_disk, 51200, channels=8)
        os.mkfifo(fifo)

        if os.access(probe_path, os.X_OK):
            server = SoundServer(os.path.join(tmp, "server"))
            try:
                # The probe asks for the cycle the player's stream gets (256 samples at 48 kHz,
                # pipewire-pulse's smallest), so the graph runs as it would with the player
                # alone. PIPEWIRE_QUANTUM_BENCH=1024 shows a desktop where another program
                # holds PipeWire's default cycle.
                probe = Probe(probe_path, server.env, int(os.environ.get("PIPEWIRE_QUANTUM_BENCH", "256")))
                try:
                    offset, quantum, rate = probe.calibration
                    print(f"PipeWire sound server, null sink; probe offset {int(offset) / 1e6:.3f} ms, "
                          f"cycle {quantum} samples at {rate} Hz")
                    columns = [("the player's own way (libpulse)", [plany], None),
                               ("SDL's pulseaudio driver (the player's fallback)", [plany], "pulseaudio"),
                               ("SDL's pipewire driver (the player's fallback)", [plany], "pipewire")]
                    for tool in ("paplay", "pw-play"):
                        if shutil.which(tool):
                            columns.append((f"for reference: {tool}", [tool], None))
                    for label, command, driver in columns:
                        env = environment(server.env, driver)
                        # With PLANY_TIMING set, a player built with -DPLANY_TIMING=ON marks
                        # where its time goes; shown for the player's own way.
                        marks = {} if os.environ.get("PLANY_TIMING") and driver is None and command == [plany] else None
                        results = [server_run(command, wav48, env, probe, marks) for _ in range(runs)]
                        print(f" {label}:")
                        for name, values in (marks or {}).items():
                            show(f"  mark after spawn: {name}", values)
                        show("spawn to first sample at the sink", [r[0] for r in results], 15)
                        show("last sample at the sink to exit", [r[1] for r in results], 20)
                        heard = [r[2] for r in results]
                        show(f"sound heard at the sink ({SECONDS * 1000:.0f} ms long)", heard)
                        cut = sum(1 for h in heard if h < SECONDS * 1000 - 0.1)
                        gaps = sum(1 for h in heard if h > SECONDS * 1000 + 0.1)
                        print(f"  runs with samples lost: {cut} (at the start {sum(r[3] for r in results)}, "
                              f"at the end {sum(r[4] for r in results)}), with a gap: {gaps}")
                finally:
                    probe.stop()
            finally:
                server.stop()
        else:
            print(f"no {probe_path}: the sound server's figures need PipeWire's headers "
                  f"(scripts/setup.sh --bench), then a rebuild")

        base = dict(os.environ)
        disk = [disk_run(plany, wav_disk, fifo, base) for _ in range(runs)]
        print(" SDL's disk driver (51.2 kHz, 8 channels):")
        show("spawn to first sample at the device", [d[0] for d in disk])
        show("last sample at the device to exit", [d[1] for d in disk])
        print(" SDL's dummy driver:")
        show("whole run less the sound",
             [whole_run([plany, wav48], environment(base, "dummy")) - SECONDS * 1000 for _ in range(runs)])
        print(" start-up alone:")
        show("plany with no file (libpulse's libraries loaded, usage error)",
             [whole_run([plany], base) for _ in range(runs)])
        show("/bin/true", [whole_run(["/bin/true"], base) for _ in range(runs)])
    print(f"load average afterwards {load()}")


if __name__ == "__main__":
    main()
