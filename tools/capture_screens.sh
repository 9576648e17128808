#!/usr/bin/env bash
# Takes the showcase screenshots at the default render size (676x1200 for the
# default 1080x1920, 400 dpi screen), headless, each from a fresh data folder.
#   tools/capture_screens.sh [OUT_DIR]
# Scenes that need a situation the shipped levels do not set up by themselves
# (coins in reach, a trap under the player) play small capture-only levels
# from a copy of the assets; nothing of them is shipped.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-/tmp/fartgame-screens}
game=build/release/bin/fartgame
mkdir -p "$out"
work=$(mktemp -d /tmp/fartgame-capture.XXXXXX)
trap 'rm -rf "$work"' EXIT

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
  "$game" --headless --data-dir "$data" --log-level error "$@" >/dev/null
}

# --- HUD, shop, result and settings -------------------------------------
# The shop before the first level: tap to start, money, the three upgrades.
run shop --frames 50 --screenshot "50:$out/shop.png"
# The clear of a level with coins picked up: CLEAR! settles with its hop, the
# reward line shows and the coins fly to the money.
run coins --autoplay --assets "$work/assets" --level-table CaptureCoins --frames 440 \
  --screenshot "424:$out/clear_coins.png"
# A failure: knocked out on spikes, FAILED over the player lying in view.
script fail "$(tap 40 0.5 0.8)" '{"frame": 60, "type": "press", "x": 0.55, "y": 0.45}' '{"frame": 68, "type": "release"}'
run fail --assets "$work/assets" --level-table CaptureFail --input-script "$work/fail.json" --frames 250 \
  --screenshot "240:$out/failed.png"
# The settings panel, the sound switched off, vibration on.
script settings "$(tap 30 0.116 0.935)" "$(tap 45 0.5 0.589)"
run settings --input-script "$work/settings.json" --frames 60 --screenshot "60:$out/settings.png"
# The control guide of the aiming scheme: its hand and its own caption.
run guide --level-table GunSprint033 --frames 40 --screenshot "40:$out/guide_aim.png"

echo "screenshots in $out"
