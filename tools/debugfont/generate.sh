#!/usr/bin/env bash
# Rebuilds the debug text's font atlas, assets/Vexlo/Debug/DebugFont.png,
# from DejaVu Sans Mono (fonts-dejavu-core).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O2 -w -I/usr/include/stb "$here/debugfont.cpp" -o "$tmp/debugfont" -lm
mkdir -p "$root/assets/Vexlo/Debug"
"$tmp/debugfont" /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf "$root/assets/Vexlo/Debug/DebugFont.png"
echo "wrote assets/Vexlo/Debug/DebugFont.png"
