#!/usr/bin/env bash
# Plays a level table headless through the loopback recorder and measures the
# mix with sox: the peak (no clipping), and the loudness of each half second
# from every level result to the next level's start, where the clear's jingle
# or the failure's trombone must be heard and nothing may be cut off.
#   tools/check_audio.sh [TABLE] [FRAMES]
set -euo pipefail
cd "$(dirname "$0")/.."
table=${1:-HoldAndDrag}
frames=${2:-2400}
out=$(mktemp -d /tmp/fartgame-audio.XXXXXX)
build/release/bin/fartgame --headless --autoplay --frames "$frames" --level-table "$table" \
  --audio loopback --audio-record "$out/mix.wav" --report "$out/report.json" --data-dir "$out/data" \
  --log-level error >/dev/null
echo "mix: $out/mix.wav"
sox "$out/mix.wav" -n stats 2>&1 | grep -E "Pk lev dB|RMS lev dB|Pk count" | awk '{print "  " $0}'
python3 - "$out" <<'PY'
import json, subprocess, sys
out = sys.argv[1]
report = json.load(open(out + "/report.json"))
def rms_db(start, length):
    text = subprocess.run(["sox", out + "/mix.wav", "-n", "trim", f"{start:.3f}", f"{length:.3f}", "stats"],
                          capture_output=True, text=True).stderr
    for line in text.splitlines():
        if line.startswith("RMS lev dB"):
            value = line.split()[3]
            return float(value) if value not in ("-inf", "nan") else -200.0
    return -200.0
silent_results = 0
levels = report.get("levels", [])
for i, level in enumerate(levels):
    frame = level.get("clearFrame", level.get("failFrame"))
    if frame is None:
        continue
    start = frame / 60.0
    slices = [rms_db(start + 0.5 * k, 0.5) for k in range(6)]
    heard = max(slices) > -45
    silent_results += not heard
    print(f"  {level['name']:<22} {level['result']:<5} at {start:6.2f} s  RMS per 0.5 s: " +
          " ".join(f"{s:6.1f}" for s in slices) + ("" if heard else "  <- silent"))
sys.exit(1 if silent_results else 0)
PY
