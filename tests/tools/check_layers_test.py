#!/usr/bin/env python3
"""The layer check on small planted trees: an include pointing up the table fails it in either form,
"folder/File.h" or <folder/File.h>; headers that are not the project's pass whatever they look like.

    python3 tests/tools/check_layers_test.py
"""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import check_layers  # noqa: E402


class CheckLayersTest(unittest.TestCase):
    def check(self, files):
        """Errors of a tree made of {path under src/: text}."""
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                full = os.path.join(root, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w", encoding="utf-8") as f:
                    f.write(text)
            errors, _ = check_layers.check(root)
            return errors

    def test_an_include_up_the_table_fails_in_either_form(self):
        for line in ('#include "sim/Pet.h"', "#include <sim/Pet.h>", '  #  include <sim/Pet.h>  // why',
                     '#include <engine/backends/sdl/SdlDrawer.h>'):
            with self.subTest(line):
                errors = self.check({"engine/World.cpp": f"// the world\n{line}\nint x;\n"})
                self.assertEqual(len(errors), 1, errors)
                self.assertIn("engine/World.cpp:2: engine includes ", errors[0])
                self.assertIn(line.split("include")[1].split("//")[0].strip(), errors[0])

    def test_includes_down_the_table_and_other_headers_pass(self):
        text = "\n".join([
            '#include "sim/Feeding.h"',  # its own layer
            "#include <engine/World.h>",  # below
            '#include "engine/render/DrawList.h"',
            "#include <vector>",
            "#include <SDL.h>",
            "#include <nlohmann/json.hpp>",
            "#include <sys/stat.h>",
            '#include "Feeding.h"',  # the same folder
        ])
        self.assertEqual(self.check({"sim/Feeding.cpp": text + "\n"}), [])

    def test_a_sideways_include_a_way_round_and_an_unknown_folder_fail(self):
        errors = self.check({"shell/Boot.cpp": "#include <device/Photo.h>\n#include <shell/x/../../ui/A.h>\n"
                                               '#include "../ui/B.h"\n#include "kel/Bridge.h"\n',
                             "shell/kel/Bridge.h": "",
                             "ui/B.h": "",
                             "server/Main.cpp": '#include "nowhere/A.h"\n'})
        self.assertEqual(len(errors), 4, errors)
        # The paths the compiler takes: ui/ through a detour, and ui/ beside the file (kel/ is shell's).
        self.assertTrue(any("shell/Boot.cpp:2: shell includes <shell/x/../../ui/A.h> (ui)" in e for e in errors),
                        errors)
        self.assertTrue(any('shell/Boot.cpp:3: shell includes "../ui/B.h" (ui)' in e for e in errors), errors)
        self.assertTrue(any("server/Main.cpp:1: includes \"nowhere/A.h\", which is in no known layer" in e
                            for e in errors), errors)
        self.assertTrue(any("shell/Boot.cpp:1: shell includes <device/Photo.h> (device)" in e for e in errors),
                        errors)


if __name__ == "__main__":
    unittest.main()
