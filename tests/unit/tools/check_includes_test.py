#!/usr/bin/env python3
"""The include check on a scratch copy of the source tree: clean, it passes;
with one wrong-way include planted, it fails and names the planted file."""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(__file__).resolve().parents[3]
CHECKER = SOURCE / "tools" / "check_includes.py"
LIBRARIES = ("tones", "platform", "lockprobe", "engine", "station", "data", "settings", "maintenance", "ui",
             "app")

# (planted file, its text, what the check must say of it; None: nothing)
CASES = [
    ("tones/planted.h", "#include <engine/audio_engine.h>\n", "nothing of engine/"),
    ("data/planted.h", '#include "../engine/audio_engine.h"\n', "nothing of engine/"),
    ("data/startup/planted.h", '#include "../../engine/audio_engine.h"\n', "nothing of engine/"),
    ("maintenance/planted.h", '#include "engine/audio_engine.h"\n', "nothing of engine/"),
    ("engine/planted.h", "#include <QString>\n", "no Qt"),
    # A window's name earns no exemption: Qt belongs to the targets that link it.
    ("data/startup/planted_window.h", "#include <QWidget>\n", "no Qt"),
    ("lockprobe/planted.h", '#include "../tests/unit/support/anything.h"\n', "outside the libraries"),
    ("engine/planted.cpp", "", "no target"),
    ("data/logbook/planted.h", '#include "../startup/data_folder.h"\n', None),
    ("station/planted.h", '#include "engine/dsp/agc.h"\n#include <engine/audio_engine.h>\n', None),
    ("ui/frame/planted.h", '#include <QWidget>\n#include "maintenance/system_facts.h"\n', None),
]


def run_check(root):
    return subprocess.run([sys.executable, str(CHECKER), "--root", str(root)], capture_output=True, text=True)


class CheckIncludesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.root = pathlib.Path(cls.scratch.name)
        shutil.copy(SOURCE / "CMakeLists.txt", cls.root)
        for folder in LIBRARIES:
            shutil.copytree(SOURCE / folder, cls.root / folder)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_the_clean_tree_passes(self):
        result = run_check(self.root)
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_a_planted_include(self):
        for path, text, complaint in CASES:
            with self.subTest(path=path, text=text):
                planted = self.root / path
                planted.write_text(text)
                try:
                    result = run_check(self.root)
                finally:
                    planted.unlink()
                self.assertEqual(result.returncode, 0 if complaint is None else 1, result.stdout)
                if complaint:
                    said = [line for line in result.stdout.splitlines() if line.startswith(path + ":")]
                    self.assertTrue(said and complaint in said[0], result.stdout)


if __name__ == "__main__":
    unittest.main()
