#!/usr/bin/env bash
# Builds and runs the benchmarks; they print figures and never fail on a time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh
cd build
./pipwold_bench "$@"
