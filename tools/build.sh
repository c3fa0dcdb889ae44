#!/usr/bin/env bash
# Installs what is missing and builds the game, the tests and the benchmarks into build/, with
# JOBS jobs (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh test
# Tests and benchmarks on, also in a build/ that tools/play.sh configured without them.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIPWOLD_TESTS=ON -DPIPWOLD_BENCHMARKS=ON >/dev/null
cmake --build build -j"${JOBS:-$(nproc)}"
