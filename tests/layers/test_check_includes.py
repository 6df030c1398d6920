#!/usr/bin/env python3
"""The include check on small trees: each case writes one file with one include line."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_includes  # noqa: E402

# (file, include line, the fault's text or None when the line is fine)
CASES = [
    # Arrows.
    ("framework/a/A.cpp", '#include "platform/core/Log.h"', None),
    ("level/A.cpp", '#include "framework/core/GameEngine.h"', None),
    ("flow/A.cpp", '#include "level/Game.h"', None),
    ("app/main.cpp", '#include "flow/MenuMain.h"', None),
    ("tools/T.cpp", '#include "level/LevelRunner.h"', None),
    ("platform/core/A.cpp", '#include "framework/core/GameEngine.h"', "platform/ includes framework/"),
    ("framework/a/A.h", '#include "level/Game.h"', "framework/ includes level/"),
    ("level/Game.cpp", '#include "flow/PlayerProfile.h"', "level/ includes flow/"),
    ("flow/A.cpp", '#include "app/Options.h"', "flow/ includes app/"),
    ("level/Game.cpp", '#include "progress/PlayerProfile.h"', None),
    ("progress/PlayerProfile.cpp", '#include "framework/data/GameEngineStorage.h"', None),
    ("progress/PlayerProfile.cpp", '#include "level/Game.h"', "progress/ includes level/"),
    ("framework/a/A.cpp", '#include "progress/LevelResult.h"', "framework/ includes progress/"),
    ("platform/a/A.cpp", '#include "tests/support/TestEngine.h"', "game code includes tests/"),
    ("level/A.cpp", '#include "bench/BenchSupport.h"', "game code includes bench/"),
    # Tests keep to the arrows of the layer they test; the others may include anything.
    ("tests/level/A.cpp", '#include "flow/PlayerProfile.h"', "level/ includes flow/"),
    ("tests/platform/A.cpp", '#include "tests/level/LevelFixture.h"', "tests of platform/ reach up to level/"),
    ("tests/level/A.cpp", '#include "tests/support/TestEngine.h"', None),
    ("tests/support/A.cpp", '#include "level/Game.h"', None),
    ("tests/fuzz/A.cpp", '#include "flow/PlayerProfile.h"', None),
    ("bench/A.cpp", '#include "level/Game.h"', None),
    # Third-party headers.
    ("platform/core/A.cpp", "#include <fmt/format.h>", None),
    ("framework/a/A.cpp", "#include <fmt/format.h>", "third-party header <fmt/format.h> outside platform/"),
    ("level/A.cpp", "#include <nlohmann/json.hpp>", "third-party header <nlohmann/json.hpp>"),
    ("app/main.cpp", "#include <SDL.h>", "third-party header <SDL.h>"),
    ("tools/T.cpp", "#include <CLI/CLI.hpp>", "third-party header <CLI/CLI.hpp>"),
    ("flow/A.cpp", '#include "stb_image.h"', 'third-party header "stb_image.h"'),
    ("framework/a/A.cpp", "#include <vector>", None),
    ("framework/a/A.cpp", "#include <cstdio>", None),
    ("framework/a/A.cpp", "#include <unistd.h>", None),
    ("framework/a/A.cpp", "#include <sys/stat.h>", None),
    ("tests/platform/A.cpp", "#include <gtest/gtest.h>", None),
    ("bench/A.cpp", "#include <benchmark/benchmark.h>", None),
    # Bullet, everywhere.
    ("platform/physics/detail/A.h", "#include <btBulletDynamicsCommon.h>", None),
    ("platform/physics/detail/A.cpp", "#include <LinearMath/btVector3.h>", None),
    ("platform/physics/A.cpp", "#include <btBulletDynamicsCommon.h>", "Bullet header"),
    ("platform/render/A.cpp", "#include <BulletCollision/CollisionShapes/btBoxShape.h>", "Bullet header"),
    ("tests/platform/A.cpp", "#include <btBulletCollisionCommon.h>", "Bullet header"),
    ("bench/A.cpp", "#include <LinearMath/btQuaternion.h>", "Bullet header"),
    ("bench/PhysicsBench.cpp", "#include <btBulletDynamicsCommon.h>", None),
    ("level/A.cpp", "#include <BulletDynamics/Dynamics/btRigidBody.h>", "Bullet header"),
    # The private folder.
    ("platform/physics/A.cpp", '#include "platform/physics/detail/WorldSlots.h"', None),
    ("platform/physics/A.h", '#include "platform/physics/detail/WorldSlots.h"', "public header includes"),
    ("platform/render/A.cpp", '#include "platform/physics/detail/WorldSlots.h"', "private to platform/physics/"),
    ("tests/platform/A.cpp", '#include "platform/physics/detail/WorldSlots.h"', "private to platform/physics/"),
]


class TreeTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="critters-includes-")

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


class IncludeCheckTest(TreeTest):
    def test_each_include_line_is_judged_by_the_layers(self):
        for path, line, fault in CASES:
            with self.subTest(path=path, line=line):
                shutil.rmtree(self.root)
                os.makedirs(self.root)
                self.write(path, "// a file\n\n" + line + "\n")
                faults, _ = check_includes.check(self.root, exceptions={})
                if fault is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertTrue(faults[0].startswith(f"{path}:3: "), faults[0])
                    self.assertIn(fault, faults[0])

    def test_a_header_of_the_including_folder_is_not_third_party(self):
        self.write("tools/sound/Synth.h", "#pragma once\n")
        self.write("tools/sound/main.cpp", '#include "Synth.h"\n')
        self.assertEqual(check_includes.check(self.root, exceptions={}), ([], []))

    def test_commented_include_lines_are_not_read(self):
        self.write("level/A.cpp", '// #include "flow/PlayerProfile.h"\n')
        self.assertEqual(check_includes.check(self.root, exceptions={}), ([], []))

    def test_an_exception_lets_its_line_pass_and_fails_once_it_matches_nothing(self):
        exceptions = {("level/Game.cpp", "flow/PlayerProfile.h"): "to go"}
        self.write("level/Game.cpp", '#include "flow/PlayerProfile.h"\n#include "flow/Other.h"\n')
        faults, stale = check_includes.check(self.root, exceptions)
        self.assertEqual(stale, [])
        self.assertEqual(len(faults), 1)
        self.assertIn("level/Game.cpp:2:", faults[0])
        self.write("level/Game.cpp", '#include "progress/PlayerProfile.h"\n')
        faults, stale = check_includes.check(self.root, exceptions)
        self.assertEqual(faults, [])
        self.assertEqual(len(stale), 1)
        self.assertIn("delete it", stale[0])

    def test_the_command_fails_and_names_the_line(self):
        self.write("framework/a/A.cpp", "#include <vector>\n#include <openssl/evp.h>\n")
        import contextlib
        import io
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            rc = check_includes.main(["--root", self.root])
        self.assertEqual(rc, 1)
        self.assertIn("framework/a/A.cpp:2: third-party header <openssl/evp.h>", out.getvalue())


if __name__ == "__main__":
    unittest.main()
