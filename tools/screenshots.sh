#!/usr/bin/env bash
# Renders every screen of a seeded game (headless) and turns them into PNG files.
# Usage: tools/screenshots.sh [OUTPUT_DIR] [SEED] [--longest]   (default: build/screens, seed 1;
# tools/screenshots.sh docs/screenshots redraws the README's pictures; --longest adds every screen
# again with the longest names, biographies and place texts of the data, as longest_*.png)
set -euo pipefail
cd "$(dirname "$0")/.."
# The renderer works in its own folder (beside gamedata): hand it an absolute output folder.
out=$(mkdir -p "${1:-build/screens}" && cd "${1:-build/screens}" && pwd)
# ImageMagick's own binary, in case /usr/bin/convert is something else on this machine.
if command -v convert-im6.q16 >/dev/null; then convert() { convert-im6.q16 "$@"; }; fi
bash tools/build.sh >/dev/null
build/pipwold_screens "$out" "${2:-1}" ${3:+"$3"} >/dev/null
# 255 colours without dithering: a third of the size, and text and dice stay crisp.
for f in "$out"/*.bmp; do
  convert "$f" -strip +dither -colors 255 -define png:exclude-chunks=date,time "PNG8:${f%.bmp}.png" && rm "$f"
done
ls "$out"
