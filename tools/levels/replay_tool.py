#!/usr/bin/env python3
"""Helps a level maker write replays: where a critter or a panel button is on the screen.

  replay_tool.py when  --trace T.jsonl --critter 0 --x -3       first frame critter 0 is past x = -3
  replay_tool.py point --scene Level_4 --trace T.jsonl --critter 0 --frame 300
                                                                 its screen point (pixels, bottom left)
  replay_tool.py point --content-dir my_levels --scene Mine --trace T.jsonl --frame 300
                                                                 the same for a scene of your own folder
  replay_tool.py button Blocker                                  the centre of that panel button

A trace comes from `critters --headless --scene NAME --trace T.jsonl`. Screen points assume the
default 1280 x 720 screen and the camera of the scene file (the level template's camera with the
scene's overrides). Like the game, `--content-dir` (repeatable) names folders searched before the
built-in content, so a scene or template there wins over the built-in one. Standard library only.
"""
import argparse
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..", "..", "content")
WIDTH, HEIGHT = 1280, 720
# The ability panel of the level template: buttons 112 apart, centred, 70 px above the bottom.
BUTTONS = ["Blocker", "Bridge", "Rush", "Explode", "Jump", "Bomb", "Nuke", "Speed"]
# Critters are touched at their body, 0.6 above the feet.
TOUCH_OFFSET = 0.6


def load(path):
    with open(path) as f:
        return json.load(f)


def find(relative, content_dirs):
    """The first of the content folders (then the built-in one) holding `relative`."""
    for d in list(content_dirs) + [CONTENT]:
        path = os.path.join(d, relative)
        if os.path.isfile(path):
            return path
    sys.exit("%s is in none of the content folders (%s)" % (relative, ", ".join(list(content_dirs) + [CONTENT])))


def camera_of(scene, content_dirs=()):
    """Position, Euler rotation and field of view of the scene's main camera."""
    base = load(find(os.path.join("templates", "LevelBase.json"), content_dirs))
    cam = next(c for c in base["children"] if c["name"] == "Main Camera")
    pos, rot = cam["position"], cam.get("rotation", [0, 0, 0])
    fov = next(c for c in cam["components"] if c["type"] == "Camera").get("fieldOfView", 60)
    doc = load(find(os.path.join("scenes", scene + ".json"), content_dirs))
    for o in doc["objects"]:
        if o.get("template") == "LevelBase":
            for child in o.get("children", []):
                if child.get("name") == "Main Camera":
                    pos = child.get("position", pos)
                    rot = child.get("rotation", rot)
    return pos, rot, fov


def rotate_inverse(v, euler):
    """Applies the inverse of the rotation Ry * Rx * Rz (degrees) to v."""
    x, y, z = v
    ax, ay, az = (math.radians(a) for a in euler)
    # inverse: Rz^-1 * Rx^-1 * Ry^-1
    c, s = math.cos(-ay), math.sin(-ay)
    x, z = c * x + s * z, -s * x + c * z
    c, s = math.cos(-ax), math.sin(-ax)
    y, z = c * y - s * z, s * y + c * z
    c, s = math.cos(-az), math.sin(-az)
    x, y = c * x - s * y, s * x + c * y
    return x, y, z


def project(world, scene, content_dirs=()):
    pos, rot, fov = camera_of(scene, content_dirs)
    v = rotate_inverse([w - p for w, p in zip(world, pos)], rot)
    t = math.tan(math.radians(fov) / 2)
    aspect = WIDTH / HEIGHT
    nx = v[0] / v[2] / (t * aspect)
    ny = v[1] / v[2] / t
    return (nx * 0.5 + 0.5) * WIDTH, (ny * 0.5 + 0.5) * HEIGHT


def critter_at(trace, critter, frame):
    with open(trace) as f:
        for line in f:
            d = json.loads(line)
            if d["frame"] == frame:
                for c in d["critters"]:
                    if c["id"] == critter:
                        return c
    sys.exit("no critter %d in frame %d" % (critter, frame))


def main():
    ap = argparse.ArgumentParser()
    sub = ap.add_subparsers(dest="cmd", required=True)
    w = sub.add_parser("when")
    w.add_argument("--trace", required=True)
    w.add_argument("--critter", type=int, default=0)
    w.add_argument("--x", type=float, required=True)
    p = sub.add_parser("point")
    p.add_argument("--scene", required=True)
    p.add_argument("--trace", required=True)
    p.add_argument("--critter", type=int, default=0)
    p.add_argument("--frame", type=int, required=True)
    p.add_argument("--content-dir", dest="content_dirs", action="append", default=[],
                   help="extra content folder, searched before the built-in one (as the game's option)")
    b = sub.add_parser("button")
    b.add_argument("ability", choices=BUTTONS)
    args = ap.parse_args()

    if args.cmd == "button":
        i = BUTTONS.index(args.ability)
        x = WIDTH / 2 + (i - (len(BUTTONS) - 1) / 2) * 112
        print("%.0f %.0f" % (x, 70))
    elif args.cmd == "when":
        start = None
        with open(args.trace) as f:
            for line in f:
                d = json.loads(line)
                for c in d["critters"]:
                    if c["id"] != args.critter or "x" not in c:
                        continue
                    if start is None:
                        start = c["x"]
                    if (c["x"] - args.x) * (start - args.x) <= 0:
                        print(d["frame"])
                        return
        sys.exit("critter %d never passes x = %g" % (args.critter, args.x))
    else:
        c = critter_at(args.trace, args.critter, args.frame)
        x, y = project([c["x"], c["y"] + TOUCH_OFFSET, c["z"]], args.scene, args.content_dirs)
        print("%.0f %.0f" % (x, y))


if __name__ == "__main__":
    main()
