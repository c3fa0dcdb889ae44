#!/usr/bin/env bash
# Builds (if needed) and runs one libFuzzer target for a number of seconds:
#   tools/fuzz.sh TARGET SECONDS [libFuzzer options...]    e.g. tools/fuzz.sh jpeg 300 -jobs=2 -workers=2
#   tools/fuzz.sh TARGET merge     adds the new inputs of earlier runs to the committed corpus
#   tools/fuzz.sh all replay       builds every target and replays the corpus and past crashes once
# New inputs collect in build-fuzz/corpus/TARGET, crashes in build-fuzz/artifacts/TARGET; a crash
# that is fixed belongs in tests/fuzz/regressions/TARGET.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

if [ $# -lt 2 ]; then
  sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
target="$1" seconds="$2"
shift 2

command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is missing (tools/install-deps.sh installs it)" >&2; exit 2; }
if [ ! -f build-fuzz/CMakeCache.txt ]; then
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DPIPWOLD_FUZZ=ON -DPIPWOLD_TESTS=OFF -DPIPWOLD_BENCHMARKS=OFF >/dev/null
fi
jobs="${PIPWOLD_BUILD_JOBS:-${JOBS:-$(nproc)}}"

if [ "$target" = all ]; then
  [ "$seconds" = replay ] || { echo "fuzz.sh: 'all' only replays" >&2; exit 2; }
  cmake --build build-fuzz -j"$jobs" --target fuzz_targets
  cd build-fuzz && exec ctest --output-on-failure -j"$jobs" -R '^fuzz_replay_'
fi

[ -f "tests/fuzz/fuzz_$target.cpp" ] || { echo "fuzz.sh: no tests/fuzz/fuzz_$target.cpp" >&2; exit 2; }
cmake --build build-fuzz -j"$jobs" --target "fuzz_$target"
binary="$root/build-fuzz/fuzz_$target"
corpus="$root/tests/fuzz/corpus/$target"
regressions="$root/tests/fuzz/regressions/$target"
work="$root/build-fuzz/corpus/$target"
artifacts="$root/build-fuzz/artifacts/$target/"
mkdir -p "$corpus" "$regressions" "$work" "$artifacts"

if [ "$seconds" = merge ]; then
  exec "$binary" -merge=1 "$corpus" "$work"
fi

# -close_fd_mask=1: the loaders' console lines would only slow the run down.
options=(-max_total_time="$seconds" -artifact_prefix="$artifacts" -timeout=20 -rss_limit_mb=2048
  -print_final_stats=1 -close_fd_mask=1)
[ -f "tests/fuzz/$target.dict" ] && options+=(-dict="$root/tests/fuzz/$target.dict")
# The writable work corpus comes first: libFuzzer adds what it finds there, never to the committed one.
# -jobs writes its fuzz-N.log files into the working directory: build-fuzz.
cd "$root/build-fuzz"
exec "$binary" "${options[@]}" "$@" "$work" "$corpus" "$regressions"
