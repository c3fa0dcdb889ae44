#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit and end-to-end tests of the normal build, the unit
# tests and frame hashes again under AddressSanitizer and UndefinedBehaviorSanitizer, the headless
# replays and a start-up in Xvfb under ThreadSanitizer, and, when
# clang is there, every fuzz target over its committed corpus and past crashes (build-fuzz).
# JOBS=N (default: the number of cores) is the job count of every build and ctest run, so that
# the suite can share the machine with another run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
export JOBS=$jobs
started=$SECONDS
# The tests' games keep their settings and saved runs here, never in the tester's own folders.
test_home=$(mktemp -d /tmp/pipwold-test-home.XXXXXX)
trap 'rm -rf "$test_home"' EXIT
export XDG_CONFIG_HOME="$test_home/config" XDG_DATA_HOME="$test_home/data"
step() { echo "== $1 ($(( SECONDS - started )) s)"; }

step "normal build and its tests"
bash tools/build.sh
(cd build && ctest --output-on-failure -j"$jobs" --timeout 600)

step "sanitizer build: unit tests, whole-frame hashes and the monkey soak"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIPWOLD_SANITIZE=ON \
  -DPIPWOLD_BENCHMARKS=OFF >/dev/null
cmake --build build-sanitize -j"$jobs" --target pipwold_tests pipwold_frame_hashes sanitizer_probe pipwold_soak \
  pipwold gamedata_link
# The game frees nothing on purpose (the process exit does), so leaks are not faults here.
export ASAN_OPTIONS=detect_leaks=0:handle_abort=1:handle_sigill=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-sanitize && ./pipwold_tests --gtest_brief=1 &&
  ctest --output-on-failure -j"$jobs" -R '^(frame_hashes|sanitizer_reports_|sanitizer_x_server_killed)')
(cd build-sanitize && ./pipwold_soak 50000 1 | grep '^soak:')
unset ASAN_OPTIONS UBSAN_OPTIONS

step "thread sanitizer build: the headless replays and a start-up in Xvfb"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIPWOLD_TSAN=ON -DPIPWOLD_BENCHMARKS=OFF >/dev/null
cmake --build build-tsan -j"$jobs" --target pipwold pipwold_replay_check gamedata_link
bash tests/e2e/run_tsan.sh build-tsan

if command -v clang++ >/dev/null; then
  step "fuzz targets: committed corpus and past crashes"
  PIPWOLD_BUILD_JOBS="$jobs" bash tools/fuzz.sh all replay
else
  step "fuzz targets skipped: no clang++"
fi
step "all tests passed"
