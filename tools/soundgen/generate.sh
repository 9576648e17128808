#!/usr/bin/env bash
# Rebuilds the sound-effect generator and rewrites assets/Sounds/*.wav.
# The generator is deterministic: running this on an unchanged tree leaves
# the committed files byte for byte as they are (a test checks it).
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=build/release
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$dir" --target soundgen >/dev/null
"$dir/bin/soundgen" --out assets/Sounds "$@"
