#!/usr/bin/env bash
# End-to-end: a replay in a window stops when told, however long its recorded frames. A crafted
# recording of ten-hour frames (2,520,000 ticks each) replayed in a private Xvfb ends on SIGINT
# (130), SIGTERM (143), SIGQUIT (131) and the close button (0) within half a second of being
# asked, and, left alone, waits a second at most for each of its frames.
# Usage: run_replay_stops.sh BUILD_DIR
set -u
build=$(cd "${1:?build directory}" && pwd)
work=$(mktemp -d)

source "$(dirname "$0")/../../tools/lib/xvfb.sh"
source "$(dirname "$0")/../lib/checks.sh"
trap end_session EXIT
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data  # never the tester's own settings

version=$("$build/pipwold" --version | head -n 1 | sed 's/^Pipwold //')
# FRAMES ten-hour frames after a first frame at the pointer's place (two: twenty hours, most of the
# day a recording may hold).
ten_hour_recording() {
  printf 'Pipwold recording 2\ngame %s\nseed 1\nscale 1\npace normal\nframes\nm400,300\nt2520000\n*%d\n' \
    "$version" "$(($1 - 1))" >"$2"
}
ten_hour_recording 2 "$work/ten-hours.recording"

# Milliseconds until the game has ended, polled every 10 ms for at most 5 s.
ms_until_gone() {
  local asked=$(date +%s%N)
  for _ in $(seq 500); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.01; done
  echo $(( ($(date +%s%N) - asked) / 1000000 ))
}

stops_on() {
  local how=$1 expected=$2 took
  SETTLE=0.5 launch_in "$work" "$work/out.log" "$build/pipwold" --replay "$work/ten-hours.recording" \
    || { fail "$how: the replay opens a window: $(tail -n 3 "$work/out.log")"; return; }
  if [ "$how" = close ]; then "$build/pipwold_close_window" || { fail "close: no window"; wait_game_exit; return; }
  else kill "-$how" "$game_pid"
  fi
  took=$(ms_until_gone)
  wait_game_exit
  if [ "$status" = "$expected" ] && [ "$took" -le 500 ] && ! grep -q "due to signal" "$work/out.log"; then
    pass "$how ends a replay inside a ten-hour frame with status $expected after $took ms"
  else
    fail "$how inside a ten-hour frame: status $status (wanted $expected) after $took ms; $(tail -n 2 "$work/out.log")"
  fi
}

# Left alone, the two ten-hour frames take about two seconds.
plays_capped() {
  local started=$(date +%s%N) took
  SETTLE=0 launch_in "$work" "$work/out.log" "$build/pipwold" --replay "$work/ten-hours.recording" \
    || { fail "the capped replay opens a window"; return; }
  for _ in $(seq 150); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  took=$(( ($(date +%s%N) - started) / 1000000 ))
  wait_game_exit
  if [ "$status" = 0 ] && grep -q "^Replayed: 3 frames" "$work/out.log" && [ "$took" -lt 15000 ]; then
    pass "two ten-hour frames replay in $took ms, a second at most each"
  else
    fail "the capped replay: status $status after $took ms; $(tail -n 3 "$work/out.log")"
  fi
}

start_xvfb || exit 1
stops_on INT 130
stops_on TERM 143
stops_on QUIT 131
stops_on close 0
plays_capped
finish "replays that stop when told"
