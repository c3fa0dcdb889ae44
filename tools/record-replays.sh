#!/usr/bin/env bash
# Records the test recordings again (after a change to the rules or the drawing, in a commit of its
# own that says why): a scripted player plays a whole won game on a Small map (by the mouse, and
# again by the keyboard alone), a lost game and a
# game up to a drawn battle (also at the fast pace), each from the first seed that goes that way, and the frame hashes at
# their screen changes are written beside them. Usage: tools/record-replays.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" -j"${PIPWOLD_BUILD_JOBS:-6}" --target pipwold_autoplay pipwold_replay_check >/dev/null
out=$PWD/tests/replays

record() {  # NAME GOAL [fast]
  local name=$1 goal=$2 pace=${3:-} seed
  for seed in $(seq 1 200); do
    if "$build/pipwold_autoplay" "$goal" "$seed" "$out/$name.recording" $pace >/dev/null 2>&1; then
      "$build/pipwold_replay_check" "$out/$name.recording" "$out/$name.screens" --write >/dev/null
      echo "$name: seed $seed, $(wc -c <"$out/$name.recording") bytes, $(wc -l <"$out/$name.screens") screen hashes"
      return 0
    fi
  done
  echo "$name: no seed from 1 to 200 plays a game that way" >&2
  return 1
}

record won_small_map won
record won_by_keys won_keys
record lost_game lost
record drawn_battle draw
record fast_drawn_battle draw fast
