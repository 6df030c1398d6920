#!/usr/bin/env python3
"""Tests of tools/levels/plan_replay.py: which frame a planned touch takes from a trace."""

import json
import os
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "levels"))
import plan_replay  # noqa: E402


def critter(x, grounded=True, state="alive", id=0, facing="Right"):
    return {"id": id, "x": x, "y": 0, "z": 0, "grounded": grounded, "state": state, "facing": facing}


class FindFrameTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.trace = os.path.join(self.tmp.name, "trace.jsonl")
        # Critter 0 walks right from x 0 to 5 (frames 1-6), in the air over x 3, then back left
        # to 0 (frames 7-12); critter 1 appears in frame 4 and dies in frame 9.
        frames = []
        xs = [0, 1, 2, 3, 4, 5, 5, 4, 3, 2, 1, 0]
        for i, x in enumerate(xs, start=1):
            cs = [critter(x, grounded=(i != 4), facing="Right" if i <= 6 else "Left")]
            if i >= 4:
                cs.append(critter(-2, state="alive" if i < 9 else "ragdoll", id=1))
            frames.append({"frame": i, "critters": cs})
        with open(self.trace, "w") as f:
            for d in frames:
                f.write(json.dumps(d) + "\n")

    def test_touch_frames(self):
        cases = [
            ("first pass of an x", {"critter": 0, "x": 1.5}, 3),
            ("waits until the critter is grounded", {"critter": 0, "x": 2.5}, 5),
            ("the second pass walks back", {"critter": 0, "x": 2.5, "pass": 2}, 10),
            ("not before a frame", {"critter": 0, "x": 1.5, "after": 8}, 8),
            ("a frame alone", {"critter": 1, "after": 6}, 6),
            ("a frame alone waits for the critter", {"critter": 1, "after": 1}, 4),
            ("a pass walking left", {"critter": 0, "x": 1.5, "facing": "Left"}, 11),
            ("a pass walking right", {"critter": 0, "x": 1.5, "facing": "Right"}, 3),
            ("the first pass walking left", {"critter": 0, "x": 4.5, "facing": "Left"}, 8),
        ]
        for name, step, frame in cases:
            with self.subTest(name):
                self.assertEqual(plan_replay.find_frame(self.trace, step), frame)

    def test_a_touch_that_never_comes_stops_the_tool(self):
        for step in ({"critter": 0, "x": 9}, {"critter": 0, "x": 2.5, "pass": 3}, {"critter": 1, "after": 9},
                     {"critter": 0, "x": 1.5, "facing": "Right", "after": 4},
                     {"critter": 0, "x": 4.5, "facing": "Left", "after": 9},
                     {"critter": 0, "x": 2.5, "facing": "Right", "pass": 2}):
            with self.subTest(json.dumps(step)):
                with self.assertRaises(SystemExit):
                    plan_replay.find_frame(self.trace, step)


if __name__ == "__main__":
    unittest.main()
