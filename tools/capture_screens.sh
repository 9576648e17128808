#!/usr/bin/env bash
# Takes the screenshots that show the game's look and its HUD, headless, at the
# default render size (676x1200 for the 1080x1920, 400 dpi screen):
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

run showcase showcase assets 1900 \
  160:rival-knocked-out 530:flight 1565:toilet-takes-player 1600:toilet-confetti 1850:shark
run hostiles looks-hostiles "$WORK/assets" 200 40:kisser-and-boxer 100:boxer-punch 150:kisser
run fever looks-fever "$WORK/assets" 200 60:fever-outline 120:fever-outline-later

# --- HUD, shop, result and settings, from capture-only levels -------------
work=$(mktemp -d /tmp/fartgame-capture.XXXXXX)
trap 'rm -rf "$WORK" "$work"' EXIT

# --- capture-only assets -------------------------------------------------
cp -r assets "$work/assets"
mkdir -p "$work/assets/Levels/Capture"
table() {  # NAME LEVEL: a strengthen-mode table of one level
  cat > "$work/assets/LevelTables/$1.json" <<JSON
{"levelsName": ["$2"], "playerParameterScriptable": "PlayerParameters/22",
 "_playerControl": "PlayerControls/PlayerControl19a", "isStrengthenFart": true, "controlType": 1,
 "outGameStates": "OutGameStates/Default"}
JSON
}
# Three coins falling onto the player's first flight.
cat > "$work/assets/Levels/Capture/Coins.json" <<'JSON'
{"template": "Levels/Tutorial/Level1", "name": "Coins", "set": {"Gimics": {"children": [
  {"template": "Props/Coin", "name": "Coin1", "position": {"x": -8, "y": 6, "z": 0}},
  {"template": "Props/Coin", "name": "Coin2", "position": {"x": -7.6, "y": 8, "z": 0}},
  {"template": "Props/Coin", "name": "Coin3", "position": {"x": -8.3, "y": 10, "z": 0}}]}}}
JSON
# Spikes where the first hop lands.
cat > "$work/assets/Levels/Capture/Fail.json" <<'JSON'
{"template": "Levels/Tutorial/Level1", "name": "Fail", "set": {"GameOver": {"children": [
  {"template": "LevelObjects/Hazard", "name": "Spikes", "position": {"x": -6.5, "y": 0.25, "z": 0}}]}}}
JSON
table CaptureCoins Capture/Coins
table CaptureFail Capture/Fail

script() {  # NAME EVENTS...: an input script in normalized screen positions
  local name=$1
  shift
  local IFS=,
  echo "{\"positions\": \"normalized\", \"events\": [$*]}" > "$work/$name.json"
}
tap() { echo "{\"frame\": $1, \"type\": \"press\", \"x\": $2, \"y\": $3}, {\"frame\": $(($1 + 2)), \"type\": \"release\"}"; }
run() {  # DATA_NAME ARGS...
  local data=$work/data-$1
  shift
  "$GAME" --headless --data-dir "$data" --log-level error "$@" >/dev/null
}

# --- HUD, shop, result and settings -------------------------------------
# The shop before the first level: tap to start, money, the three upgrades.
run shop --frames 50 --screenshot "50:$OUT/shop.png"
# The clear of a level with coins picked up: CLEAR! settles with its hop, the
# reward line shows and the coins fly to the money.
run coins --autoplay --assets "$work/assets" --level-table CaptureCoins --frames 610 \
  --screenshot "596:$OUT/clear_coins.png"
# A failure: knocked out on spikes, FAILED over the player lying in view.
script fail "$(tap 40 0.5 0.8)" '{"frame": 60, "type": "press", "x": 0.55, "y": 0.45}' '{"frame": 68, "type": "release"}'
run fail --assets "$work/assets" --level-table CaptureFail --input-script "$work/fail.json" --frames 250 \
  --screenshot "240:$OUT/failed.png"
# The settings panel, the sound switched off, vibration on.
script settings "$(tap 30 0.116 0.935)" "$(tap 45 0.5 0.589)"
run settings --input-script "$work/settings.json" --frames 60 --screenshot "60:$OUT/settings.png"
# The control guide of the aiming scheme: its hand and its own caption.
run guide --level-table GunSprint033 --frames 40 --screenshot "40:$OUT/guide_aim.png"

echo "screenshots in $OUT:"
ls "$OUT"
