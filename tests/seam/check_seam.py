#!/usr/bin/env python3
"""Checks that the program half reaches the machine only through the seam headers.

The program half (app, screens, pictures, lessons and shared under the source folder) and
the seam headers themselves (the headers directly in platform/) may include the standard
library, the program's own headers and the seam headers. SDL, anything below platform/
(the core and the backends behind the seam) and an include whose name is a macro, which
cannot be checked, are refused. A quoted name is looked up beside the including file
first, then in the source folder, as the compiler does.

Usage: check_seam.py SOURCE_FOLDER
Prints each refused include as FILE:LINE: reason, and exits 1 when there is one.
"""
import re
import sys
from pathlib import Path

PROGRAM_HALF = ("app", "screens", "pictures", "lessons", "shared")
SOURCE_SUFFIXES = {".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".inc", ".ipp"}
INCLUDE = re.compile(r"^\s*#\s*include\b\s*(.*)$")
NAME = re.compile(r'^(?:"([^"]+)"|<([^>]+)>)')
SDL = re.compile(r"(?i)^sdl")


def included_path(source, including, name, quoted):
    """The file an include names, as a path inside the source folder when it is one."""
    candidates = [including.parent / name] if quoted else []
    candidates.append(source / name)
    for candidate in candidates:
        if candidate.is_file():
            return candidate.resolve()
    # A header that does not exist (yet) is judged by the name the source folder gives it.
    return (source / name).resolve()


def refusal(source, including, text):
    """Why the include directive's text is refused, or None."""
    match = NAME.match(text)
    if not match:
        return "an include named by a macro cannot be checked"
    quoted = match.group(1) is not None
    name = match.group(1) or match.group(2)
    if any(SDL.match(part) for part in Path(name).parts):
        return "SDL is the platform layer's alone"
    platform = (source / "platform").resolve()
    target = included_path(source, including, name, quoted)
    if platform in target.parents and target.parent != platform:
        return "below platform/ only the platform layer may look; include a seam header"
    return None


def checked_files(source):
    folders = [source / part for part in PROGRAM_HALF]
    files = [path for folder in folders for path in sorted(folder.rglob("*"))
             if path.suffix in SOURCE_SUFFIXES and path.is_file()]
    files += [path for path in sorted((source / "platform").glob("*"))
              if path.suffix in SOURCE_SUFFIXES and path.is_file()]
    return files


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    source = Path(argv[1]).resolve()
    files = checked_files(source)
    if not files:
        print(f"check_seam: no program sources under {source}", file=sys.stderr)
        return 2
    refused = 0
    for path in files:
        lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            reason = refusal(source, path, match.group(1).strip())
            if reason:
                print(f"{path.relative_to(source)}:{number}: {line.strip()}: {reason}")
                refused += 1
    if refused:
        print(f"check_seam: {refused} include(s) cross the platform seam", file=sys.stderr)
        return 1
    print(f"check_seam: {len(files)} files, every include on the program's side of the seam")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
