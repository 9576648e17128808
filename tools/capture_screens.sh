#!/usr/bin/env bash
# Takes the screenshots that show the game's look, headless, at the default
# render size (676x1200 for the 1080x1920 screen), with the autoplayer:
#   tools/capture_screens.sh [OUT_DIR]      (default /tmp/fartgame-screens)
# Shots that need a moment the shipped levels reach only by chance (a hostile
# at the player, a fever pick-up) play a copy of a showcase level with the
# player or the item moved, from an assets folder made for the run.
set -euo pipefail
cd "$(dirname "$0")/.."
GAME=build/release/bin/fartgame
OUT="${1:-/tmp/fartgame-screens}"
[ -x "$GAME" ] || { echo "capture_screens: build first (./dev build)" >&2; exit 1; }
mkdir -p "$OUT"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# run NAME TABLE ASSETS FRAMES FRAME:SHOT...  plays TABLE with a fresh data folder
run() {
  local name="$1" table="$2" assets="$3" frames="$4"
  shift 4
  local shots=()
  for s in "$@"; do shots+=(--screenshot "${s%%:*}:$OUT/${s#*:}.png"); done
  "$GAME" --headless --autoplay --frames "$frames" --level-table "$table" --assets "$assets" \
    --data-dir "$WORK/data-$name" --log-level error "${shots[@]}" >/dev/null
}

# The moved copies, in a copy of the assets (small) beside the shipped ones.
python3 - "$WORK/assets" <<'PY'
import json, os, shutil, sys
out = sys.argv[1]
src = os.path.abspath("assets")
shutil.copytree(src, out)

def moved(level, changes):
    with open(os.path.join(src, "Levels", "Showcase", level + ".json")) as f:
        data = json.load(f)
    data["name"] = "Looks" + level
    for path, position in changes.items():
        node = data["set"].setdefault(path, {})
        node["position"] = {"x": position[0], "y": position[1], "z": 0}
    return data

def place_item(data, x, y):
    for child in data["set"]["Gimics"]["children"]:
        child["position"] = {"x": x, "y": y, "z": 0}
    return data

looks = {"Hostiles": moved("Hostiles", {"Player": (-8.4, 0.05), "Respawn": (-8.4, 0.05)}),
         "Fever": place_item(moved("Fever", {}), -8, 1.1)}
os.makedirs(os.path.join(out, "Levels", "Looks"))
for name, data in looks.items():
    with open(os.path.join(out, "Levels", "Looks", name + ".json"), "w") as f:
        json.dump(data, f)
with open(os.path.join(src, "LevelTables", "showcase.json")) as f:
    table = json.load(f)
for name in looks:
    table["levelsName"] = ["Looks/" + name]
    with open(os.path.join(out, "LevelTables", "looks-" + name.lower() + ".json"), "w") as f:
        json.dump(table, f)
PY

run showcase showcase assets 1300 \
  160:rival-knocked-out 745:flight 775:toilet-takes-player 790:toilet-confetti 1270:shark
run hostiles looks-hostiles "$WORK/assets" 200 40:kisser-and-boxer 100:boxer-punch 150:kisser
run fever looks-fever "$WORK/assets" 200 60:fever-outline 120:fever-outline-later
echo "screenshots in $OUT:"
ls "$OUT"
