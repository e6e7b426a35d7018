"""Compares a remade letter set with the committed one.

usage: compare.py COMMITTED_DIR REMADE_DIR
Icons, pictures and sounds that are byte for byte the same are counted. The voice model's
arithmetic may differ in its last bits on another processor or onnxruntime build, so a sound
that differs is compared by its figures instead: the same length within 20 ms, loudness
within 0.5 LU of the committed file, both inside the target, and true peak under the limit.
Exits non-zero if an image differs or a sound's figures do not match.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sound  # noqa: E402


def main():
    committed, remade = sys.argv[1], sys.argv[2]
    names = sorted(n for n in os.listdir(committed) if n.endswith((".ico", ".bmp", ".wav")))
    same, near, bad = 0, [], []
    for name in names:
        a, b = os.path.join(committed, name), os.path.join(remade, name)
        if not os.path.exists(b):
            bad.append(f"{name}: not remade")
            continue
        with open(a, "rb") as fa, open(b, "rb") as fb:
            if fa.read() == fb.read():
                same += 1
                continue
        if not name.endswith(".wav"):
            bad.append(f"{name}: differs")
            continue
        fa, fb = sound.figures(*sound.read_wav(a)), sound.figures(*sound.read_wav(b))
        ok = (abs(fa["seconds"] - fb["seconds"]) <= 0.02 and abs(fa["lufs"] - fb["lufs"]) <= 0.5
              and abs(fb["lufs"] - sound.TARGET_LUFS) <= 1 and fb["dbtp"] <= sound.MAX_TRUE_PEAK)
        line = (f"{name}: {fa['seconds']:.3f} s {fa['lufs']:.2f} LUFS {fa['dbtp']:.2f} dBTP committed, "
                f"{fb['seconds']:.3f} s {fb['lufs']:.2f} LUFS {fb['dbtp']:.2f} dBTP remade")
        (near if ok else bad).append(line)
    print(f"compare: {committed}: {same} of {len(names)} files byte for byte the same")
    for line in near:
        print(f"  differs, figures match: {line}")
    for line in bad:
        print(f"  MISMATCH: {line}")
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
