#!/usr/bin/env bash
# Builds the game for /usr in build-deb/ (no tests, no benchmarks) and makes the Debian package
# with CPack; dpkg-shlibdeps reads its dependencies from the programs.
# Install it with: sudo apt install ./build-deb/pipwold_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DPIPWOLD_TESTS=OFF -DPIPWOLD_BENCHMARKS=OFF >/dev/null
cmake --build build-deb -j"${JOBS:-$(nproc)}"
(cd build-deb && cpack -G DEB)
ls build-deb/pipwold_*.deb
