#!/usr/bin/env bash
# A monkey's game replays frame for frame: the soak records a few thousand frames of seeded random
# play through every screen, and a headless replay of that recording must end on the same frame
# with the same hash. Usage: soak_replay.sh BUILD_DIR
set -u
build=$(cd "${1:?build directory}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../lib/checks.sh"

for seed in 3 11; do
  PIPWOLD_SOAK_RECORDING="$work/soak-$seed.recording" "$build/pipwold_soak" 6000 "$seed" >"$work/soak.log" 2>&1
  if [ ! -s "$work/soak-$seed.recording" ]; then
    fail "the soak of seed $seed wrote no recording: $(tail -n 3 "$work/soak.log")"
    continue
  fi
  "$build/pipwold" --replay "$work/soak-$seed.recording" --headless >"$work/replay.log" 2>&1
  status=$?
  if [ "$status" = 0 ] && grep -q "^The replay matches the recording.$" "$work/replay.log"; then
    pass "the soak's game of seed $seed replays to its last frame ($(grep '^Replayed:' "$work/replay.log"))"
  else
    fail "the soak's game of seed $seed: status $status, $(grep -A1 '^Replayed:' "$work/replay.log")"
  fi
done
finish soak-replay
