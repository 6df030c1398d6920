#!/usr/bin/env python3
"""The game plays itself and its ads keep to the shipped pacing.

    AutoplayAds.py --critters EXE --store CRITTERS_STORE --data DIR --frames N

A first short run makes the save game; its install date is then moved a day back, so only the
pacing of the run itself holds interstitials back. A long headless run with --autoplay and
--debug-ads follows, and its log must show:

- interstitials only at the locations the shipped configuration lists (MenuLevel,
  MenuSummary), never in a level or the main menu;
- none in the first 2 minutes of the run, and at least 3 minutes between two;
- at least two (so the spacing is seen and the check can fail).

A headless run keeps the ads' time by its frames, so the run is the same every time.
"""

import argparse
import datetime
import os
import re
import shutil
import subprocess
import sys

SHOW_AT = {"MenuLevel", "MenuSummary"}
FIRST_AFTER_START = 120  # seconds
SPACING = 180
CLOSE_DELAY = 1  # the test card can be closed after a second


def run(cmd, env):
    p = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if p.returncode != 0:
        sys.exit(f"{' '.join(cmd)} exited {p.returncode}:\n{p.stdout[-4000:]}")
    return p.stdout


def when(text):
    return datetime.datetime.strptime(text, "%m/%d/%Y %H:%M:%S")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--critters", required=True)
    ap.add_argument("--store", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--frames", type=int, default=40000)
    a = ap.parse_args()
    shutil.rmtree(a.data, ignore_errors=True)
    os.makedirs(a.data)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", ALSOFT_DRIVERS="null", TZ="UTC")

    # 1. A first start, then the install a day back.
    run([a.critters, "--headless", "--frames", "5", "--data-dir", a.data], env)
    store = os.path.join(a.data, "data", "gameData.plist")
    text = run([a.store, "decrypt", store], env)
    moved, n = re.subn(r"(<key>InstallDate</key>\s*<date>)[^<]*(</date>)", r"\g<1>2020-01-01T00:00:00Z\g<2>", text)
    if n != 1:
        sys.exit("no install date in the store:\n" + text[:2000])
    plain = os.path.join(a.data, "store.plist")
    with open(plain, "w", encoding="utf-8") as f:
        f.write(moved)
    run([a.store, "encrypt", plain, store], env)

    # 2. The long run.
    log = run([a.critters, "--headless", "--autoplay", "--debug-ads", "--frames", str(a.frames), "--data-dir", a.data],
              env)
    start = re.search(r"GameEngineAds: started at (\S+ \S+), installed at (\S+ \S+)", log)
    if not start:
        sys.exit("the ads did not start:\n" + log[-4000:])
    started = when(start.group(1))
    if when(start.group(2)).year != 2020:
        sys.exit(f"the install date was not taken from the store: {start.group(2)}")
    places = re.findall(r"GameEngineAds: Show interstitial for location (\S+)", log)
    closes = [when(t) for t in re.findall(r"GameEngineAds: lastShownInterstitial set to (\S+ \S+)", log)]
    print(f"interstitials at {places}, closed at {[str(c) for c in closes]}, run started {started}")
    if len(places) < 2:
        sys.exit(f"{len(places)} interstitials in the whole run: too short a run to see the spacing")
    wrong = [p for p in places if p not in SHOW_AT]
    if wrong:
        sys.exit(f"interstitials where the configuration does not show them: {wrong}")
    if len(closes) != len(places):
        sys.exit(f"{len(places)} interstitials asked for, {len(closes)} shown and closed")
    first = (closes[0] - started).total_seconds() - CLOSE_DELAY
    if first < FIRST_AFTER_START - 1:
        sys.exit(f"the first interstitial came {first} s after the start")
    for before, after in zip(closes, closes[1:]):
        gap = (after - before).total_seconds()
        if gap < SPACING - 1:
            sys.exit(f"two interstitials {gap} s apart")
    if "Pacing interstitial" not in log:
        sys.exit("no interstitial was ever held back by the pacing")
    print("ok")


if __name__ == "__main__":
    main()
