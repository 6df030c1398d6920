#!/usr/bin/env bash
# Remakes every sound of the game under content/sounds/ from the recipes in this folder:
# effects.json (one WAV per effect; the longer ones are encoded to Ogg Vorbis) and music/*.json
# (one Ogg Vorbis track each). Needs a build of critters-soundgen and oggenc (vorbis-tools).
#   tools/sound/make-sounds.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
gen="$build/tools/critters-soundgen"
if [ ! -x "$gen" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCRITTERS_TESTS=OFF >/dev/null
  cmake --build "$build" --target critters-soundgen
fi
command -v oggenc >/dev/null || { echo "make-sounds: oggenc is missing (apt-get install vorbis-tools)" >&2; exit 1; }

out=content/sounds
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

# Effects: WAV, decoded once when loaded. The two long ones go to Ogg to keep the content small.
"$gen" effects tools/sound/effects.json "$tmp"
for f in "$tmp"/*.wav; do
  name=$(basename "$f" .wav)
  case "$name" in
    Cheer|Explosion) rm -f "$out/$name.wav"; oggenc -Q -q 5 --serial 1 -o "$out/$name.ogg" "$f" ;;
    *) rm -f "$out/$name.ogg"; cp "$f" "$out/$name.wav" ;;
  esac
done

# Music: streamed from Ogg Vorbis while it plays.
for song in tools/sound/music/*.json; do
  name=$(basename "$song" .json)
  "$gen" music "$song" "$tmp/$name.wav"
  oggenc -Q -q 2 --serial 1 -o "$out/$name.ogg" "$tmp/$name.wav"
done
ls -l "$out"
