#!/usr/bin/env python3
"""check_seam.py on a small source folder of its own: which includes it refuses."""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECK = Path(__file__).resolve().parent / "check_seam.py"

# (file, include line, refused)
CASES = [
    ("app/main.cpp", '#include "platform/graphics.h"', False),
    ("app/main.cpp", "#include <cstdint>", False),
    ("app/main.cpp", '#include "shared/shared.h"', False),
    ("app/main.cpp", '#include "../platform/graphics.h"', False),
    ("app/main.cpp", "// #include <SDL.h>", False),
    ("app/main.cpp", '#include "platform/core/frame.h"', True),
    ("screens/board.cpp", "#include <platform/core/frame.h>", True),
    ("pictures/icon.cpp", '#include "../platform/sdl/window.h"', True),
    ("lessons/sound.cpp", '#include "platform/web/page.h"', True),
    ("shared/shared.h", '#include "platform/headless/not_there_yet.h"', True),
    ("shared/shared.h", "#  include <SDL2/SDL.h>", True),
    ("app/pointer.cpp", '#include "SDL.h"', True),
    ("app/pointer.cpp", "#include SEAM_HEADER", True),
    ("platform/mouse.h", "#include <SDL_mouse.h>", True),
    ("platform/mouse.h", '#include "core/frame.h"', True),
]


def make_tree(root):
    for path in ("platform/graphics.h", "platform/core/frame.h", "platform/sdl/window.h",
                 "platform/web/page.h", "platform/mouse.h", "shared/shared.h", "app/main.cpp",
                 "app/pointer.cpp", "screens/board.cpp", "pictures/icon.cpp", "lessons/sound.cpp"):
        (root / path).parent.mkdir(parents=True, exist_ok=True)
        (root / path).write_text("#pragma once\n")


def check(root):
    return subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)


class CheckSeam(unittest.TestCase):
    def test_each_include_alone(self):
        for file, line, refused in CASES:
            with self.subTest(file=file, line=line), tempfile.TemporaryDirectory() as folder:
                root = Path(folder)
                make_tree(root)
                (root / file).write_text(f"#pragma once\n{line}\nint x;\n")
                result = check(root)
                self.assertEqual(result.returncode, 1 if refused else 0, result.stdout + result.stderr)
                if refused:
                    self.assertIn(f"{file}:2: {line.strip()}", result.stdout)

    def test_a_folder_without_the_program_is_an_error(self):
        with tempfile.TemporaryDirectory() as folder:
            self.assertEqual(check(Path(folder)).returncode, 2)


if __name__ == "__main__":
    unittest.main()
