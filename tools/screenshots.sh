#!/usr/bin/env bash
# Renders every screen of a seeded game (headless) and turns them into PNG files.
# Usage: tools/screenshots.sh [OUTPUT_DIR] [SEED]   (default: build/screens, seed 1)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/screens}
mkdir -p "$out"
bash tools/build.sh >/dev/null
build/pipwold_screens "$out" "${2:-1}"
for f in "$out"/*.bmp; do convert "$f" "${f%.bmp}.png" && rm "$f"; done
ls "$out"
