#!/usr/bin/env bash
# Sets up, builds only what the game needs (not the tests or benchmarks) and starts the windowed game.
set -euo pipefail
cd "$(dirname "$0")/.."
say() { printf '\n== %s\n' "$*"; }

say "Checking the Debian packages Pipwold needs (installing any that are missing)"
bash tools/install-deps.sh play
say "Configuring the build in build/"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIPWOLD_TESTS=OFF -DPIPWOLD_BENCHMARKS=OFF >/dev/null
say "Building the game: pipwold, pipwold-fullscreen and the link to gamedata"
cmake --build build -j"$(nproc)" --target pipwold pipwold-fullscreen gamedata_link
say "Starting build/pipwold (Escape ends it; build/pipwold-fullscreen plays full screen)"
exec build/pipwold "$@"
