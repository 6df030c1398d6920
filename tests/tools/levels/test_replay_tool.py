#!/usr/bin/env python3
"""Tests of tools/levels/replay_tool.py: screen points come from the camera of the scene found
in the content folders given with --content-dir, searched before the built-in content."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
TOOL = os.path.join(ROOT, "tools", "levels", "replay_tool.py")


def write(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f)


def level_base(position, rotation=(0, 0, 0), fov=90):
    camera = {"type": "Camera", "fieldOfView": fov}
    return {"name": "LevelBase",
            "children": [{"name": "Main Camera", "position": list(position), "rotation": list(rotation),
                          "components": [camera]}]}


def scene(camera_position=None):
    level = {"template": "LevelBase", "name": "Level", "children": []}
    if camera_position is not None:
        level["children"].append({"name": "Main Camera", "position": list(camera_position)})
    return {"objects": [level]}


class PointTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.trace = os.path.join(self.tmp.name, "trace.jsonl")
        # Critter 0 with its touch point (0.6 above the feet) at (2, 1, 0).
        with open(self.trace, "w") as f:
            f.write(json.dumps({"frame": 10, "critters": [{"id": 0, "x": 2, "y": 0.4, "z": 0}]}) + "\n")

    def folder(self, name):
        return os.path.join(self.tmp.name, name)

    def point(self, scene_name, *dirs):
        args = [sys.executable, TOOL, "point", "--scene", scene_name, "--trace", self.trace, "--frame", "10"]
        for d in dirs:
            args += ["--content-dir", d]
        return subprocess.run(args, capture_output=True, text=True)

    def test_points_follow_the_scene_and_template_of_the_given_folders(self):
        mine, other = self.folder("mine"), self.folder("other")
        # A camera 10 in front of the touch point, 90 degrees: it shows 20 units of height.
        write(os.path.join(mine, "templates", "LevelBase.json"), level_base((2, 1, -10)))
        write(os.path.join(mine, "scenes", "Mine.json"), scene())
        write(os.path.join(other, "scenes", "Moved.json"), scene(camera_position=(2, 6, -10)))
        write(os.path.join(other, "scenes", "Mine.json"), scene(camera_position=(2, 6, -10)))
        cases = [
            ("the folder's template camera looks straight at it", "Mine", [mine], "640 360"),
            # 5 below a camera that sees 10 above and below: a quarter of the height from the bottom.
            ("the scene's own camera overrides the template's", "Moved", [other, mine], "640 180"),
            ("the first folder holding a file wins", "Mine", [other, mine], "640 180"),
            ("the first folder holding a file wins, the other way round", "Mine", [mine, other], "640 360"),
        ]
        for name, scene_name, dirs, expected in cases:
            with self.subTest(name):
                run = self.point(scene_name, *dirs)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(run.stdout.strip(), expected)

    def test_built_in_content_is_searched_after_the_folders(self):
        # A scene of one's own on the built-in level template.
        mine = self.folder("mine")
        write(os.path.join(mine, "scenes", "Mine.json"), scene())
        run = self.point("Mine", mine)
        self.assertEqual(run.returncode, 0, run.stderr)
        builtin = self.point("Level_1")
        self.assertEqual(builtin.returncode, 0, builtin.stderr)
        x, y = (float(v) for v in run.stdout.split())
        self.assertTrue(0 <= x <= 1280 and 0 <= y <= 720, run.stdout)

    def test_a_scene_in_no_folder_is_named(self):
        run = self.point("Nowhere", self.folder("empty"))
        self.assertNotEqual(run.returncode, 0)
        self.assertIn(os.path.join("scenes", "Nowhere.json"), run.stderr)
        self.assertNotIn("Traceback", run.stderr)


if __name__ == "__main__":
    unittest.main()
