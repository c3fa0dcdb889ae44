#!/usr/bin/env bash
# The X server dies under a running game: the game must end with status 1 and its one line, from
# one thread, with no sanitizer report (built with PIPWOLD_SANITIZE, Xlib's own exit() raced the
# frame loop). Each run kills its private Xvfb at a different moment of a drawing title screen or
# map. Usage: run_x_death.sh BUILD_DIR [RUNS]
set -u
build=$(cd "${1:?build directory}" && pwd)
runs=${2:-10}
work=$(mktemp -d)
source "$(dirname "$0")/../../tools/lib/xvfb.sh"
source "$(dirname "$0")/../lib/checks.sh"
trap end_session EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

bad=0 worst=""
for run in $(seq "$runs"); do
  start_xvfb || exit 1
  SETTLE=0.3 launch_in "$work" "$work/out.log" "$build/pipwold" || { fail "run $run: no window"; kill "$xvfb_pid"; continue; }
  [ $((run % 2)) = 0 ] && xdotool key Return  # half the runs on the map, the rest on the title
  sleep "0.$((run % 7))"
  kill -9 "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=""
  wait_game_exit
  if [ "$status" != 1 ] || grep -qE "runtime error|AddressSanitizer|ThreadSanitizer" "$work/out.log"; then
    bad=$((bad + 1)); worst="run $run: status $status; $(grep -m1 -E "runtime error|Sanitizer|lost" "$work/out.log")"
  fi
done
[ "$bad" = 0 ] && pass "the X server killed under the game $runs times: status 1 and no report each time" \
  || fail "the X server killed under the game: $bad of $runs runs went wrong; $worst"
finish "X server death"
