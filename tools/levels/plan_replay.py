#!/usr/bin/env python3
"""Writes a level's replay from a plan of touches, playing the level headless after each one.

  plan_replay.py --game build/app/critters --scene Level_6 --plan my_plan.json --out replays/Level_6.jsonl

A plan is a JSON list of touches, in the order they happen:

  [{"ability": "Blocker", "critter": 1, "x": -2.5},
   {"ability": "Explode", "critter": 1, "after": 900},
   {"ability": "Bridge", "critter": 4, "x": 3, "pass": 2}]

Each touch selects its ability with the keyboard shortcut ("1" to "6") and touches the critter
two frames later, where it stands in that frame (after the previous touch has ended, when two
fall together). When it is touched:

  "x"       the first frame (from "after" on) in which the critter, grounded and alive, has
            passed this x; "pass": n takes the n-th time it passes (it may walk back and forth);
  "after"   a frame: no earlier than this (alone, without "x": in this very frame, if the critter
            is alive then);
  "wait"    frames to add once the frame is found (default 0);
  "facing"  "Left" or "Right": only passes made walking that way count (with "after", only
            those from that frame on), and the touch is in the frame of the pass.

A step {"select": "Bridge", "frame": 300} only presses the ability's key in that frame, touching
nobody: a level whose hint holds its spawner back until the hinted button is chosen needs it first
(and waiting longer before it leaves less time on the clock).

The level is played again with the touches so far before each touch is placed (a blocker or a
bridge changes where the later critters walk), so each touch is taken from a run that holds. At
the end the whole replay is played to the level's end and the result is printed ("won 7/7, 81.6 s
left"). `--content-dir` (repeatable) is passed to the game as well. Standard library only.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import replay_tool  # noqa: E402

KEYS = {"Blocker": "1", "Bridge": "2", "Rush": "3", "Explode": "4", "Jump": "5", "Bomb": "6"}
ENV = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", ALSOFT_DRIVERS="null")


def play(args, events, trace, data):
    """Plays the scene with these replay events to its end; returns the game's result line."""
    with tempfile.NamedTemporaryFile("w", suffix=".jsonl", delete=False) as f:
        for e in events:
            f.write(json.dumps(e) + "\n")
        replay = f.name
    cmd = [args.game, "--headless", "--scene", args.scene, "--until-end", "--data-dir", data, "--replay", replay]
    for d in args.content_dirs:
        cmd += ["--content-dir", d]
    if trace:
        cmd += ["--trace", trace]
    out = subprocess.run(cmd, env=ENV, capture_output=True, text=True)
    os.unlink(replay)
    lines = [l for l in out.stdout.splitlines() if l.startswith(("won", "lost"))]
    if out.returncode not in (0, 1) and not lines:
        sys.exit("the game failed (%d):\n%s" % (out.returncode, out.stderr[-2000:]))
    return lines[-1] if lines else "(no result)"


def frames(trace):
    with open(trace) as f:
        for line in f:
            yield json.loads(line)


def find_frame(trace, step):
    """The frame the plan names for this touch."""
    who, after, wanted = step["critter"], step.get("after", 0), step.get("pass", 1)
    passes, side = 0, None
    for d in frames(trace):
        c = next((c for c in d["critters"] if c["id"] == who), None)
        if c is None or "x" not in c:
            continue
        alive = c.get("state") == "alive"
        if "x" not in step:
            if d["frame"] >= after and alive:
                return d["frame"]
            continue
        now = c["x"] >= step["x"]
        if "facing" in step:
            crossed = side is not None and now != side and now == (step["facing"] == "Right")
            side = now
            if crossed and d["frame"] >= after and c.get("facing") == step["facing"]:
                passes += 1
                if passes >= wanted and alive and c.get("grounded"):
                    return d["frame"]
            continue
        if side is not None and now != side:
            passes += 1
        side = now
        if passes >= wanted and d["frame"] >= after and alive and c.get("grounded"):
            return d["frame"]
    sys.exit("critter %d is never touched as planned: %s" % (who, json.dumps(step)))


def record(trace, frame, who):
    for d in frames(trace):
        if d["frame"] == frame:
            for c in d["critters"]:
                if c["id"] == who:
                    return c
    sys.exit("no critter %d in frame %d" % (who, frame))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--game", required=True, help="the critters binary")
    ap.add_argument("--scene", required=True)
    ap.add_argument("--plan", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--content-dir", dest="content_dirs", action="append", default=[])
    args = ap.parse_args()
    with open(args.plan) as f:
        plan = json.load(f)

    events = []
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "trace.jsonl")
        for n, step in enumerate(plan):
            if "select" in step:
                if step["select"] not in KEYS or not isinstance(step.get("frame"), int):
                    sys.exit("step %d: a selection names an ability and a frame" % n)
                events.append({"frame": step["frame"], "type": "key", "key": KEYS[step["select"]]})
                print("step %d: %s selected in frame %d" % (n, step["select"], step["frame"]))
                continue
            if step.get("ability") not in KEYS:
                sys.exit("step %d: ability must be one of %s" % (n, ", ".join(KEYS)))
            play(args, events, trace, os.path.join(tmp, "data"))
            frame = find_frame(trace, step) + step.get("wait", 0)
            # Touches follow one another: a key while the last touch is still down would mix them.
            if events:
                frame = max(frame, events[-1]["frame"] + 1)
            touch = frame + 2
            c = record(trace, touch, step["critter"])
            x, y = replay_tool.project([c["x"], c["y"] + replay_tool.TOUCH_OFFSET, c["z"]], args.scene,
                                       args.content_dirs)
            x, y = round(x), round(y)
            events += [{"frame": frame, "type": "key", "key": KEYS[step["ability"]]},
                       {"frame": touch, "type": "down", "x": x, "y": y},
                       {"frame": touch + 1, "type": "up", "x": x, "y": y}]
            print("step %d: %s to critter %d in frame %d at (%d, %d), x %.2f" %
                  (n, step["ability"], step["critter"], touch, x, y, c["x"]))
        result = play(args, events, None, os.path.join(tmp, "data"))
    with open(args.out, "w") as f:
        for e in events:
            f.write(json.dumps(e) + "\n")
    print(result)


if __name__ == "__main__":
    main()
