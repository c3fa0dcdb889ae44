#!/usr/bin/env bash
# End-to-end: the real game in a private Xvfb ends cleanly on Ctrl-C (130), SIGTERM (143) and
# Ctrl-\ (131), also within half a second while a start-up slowed by big portraits is still
# loading (and on the close button then, with 0), and the start-up failure window too (the close
# button there ends it with 1); and sees input shorter than a frame: an instant Escape ends it, an
# instant click on the map's Quit button goes back to the title. Usage: run_signals.sh BUILD_DIR
set -u
build=$(cd "${1:?build directory}" && pwd)
work=$(mktemp -d)

source "$(dirname "$0")/../../tools/lib/xvfb.sh"
source "$(dirname "$0")/../lib/checks.sh"
trap end_session EXIT

launch() { SETTLE=1.2 launch_in "$work" "$work/out.log" "$build/pipwold"; }

quit_blue="#64DCFA"  # the map's Quit button (100, 220, 250)
gold="#FFC832"       # the title (255, 200, 50)
has_colour() { xwd -root -silent | convert xwd:- -crop "${3}x${4}+$1+$2" -depth 8 txt:- | grep -qi "$5"; }

ends_on_signal() {
  local name=$1 expected=$2
  launch || { fail "pipwold opens a window"; cat "$work/out.log"; return; }
  kill "-$name" "$game_pid"
  wait_game_exit
  if [ "$status" = "$expected" ] && ! grep -q "due to signal" "$work/out.log"; then
    pass "SIG$name ends the game with status $expected"
  else
    fail "SIG$name: status $status (wanted $expected); output: $(tail -n 3 "$work/out.log")"
  fi
}

# A signal while the game is still starting up: at any moment of start-up, never a crash.
signal_during_start_up() {
  for delay in 0.05 0.15 0.3 0.5; do
    (cd "$work" && exec "$build/pipwold" >"$work/out.log" 2>&1) &
    game_pid=$!
    sleep "$delay"
    kill -TERM "$game_pid"
    wait_game_exit
    if [ "$status" != 143 ] || grep -q "due to signal" "$work/out.log"; then
      fail "SIGTERM $delay s into start-up: status $status; $(tail -n 2 "$work/out.log")"; return
    fi
  done
  pass "SIGTERM during start-up ends the game with status 143"
}

# The window that says why start-up failed ends on a signal as the game does.
signal_on_the_failure_window() {
  mkdir -p "$work/broken"
  cp "$build/pipwold" "$work/broken/"
  cp -as "$(readlink -f "$build/gamedata")/." "$work/broken/gamedata/"
  rm "$work/broken/gamedata/GenR1.ttf"
  (cd "$work" && exec "$work/broken/pipwold" >"$work/out.log" 2>&1) &
  game_pid=$!
  for _ in $(seq 100); do xdotool search --name '^Pipwold$' >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 0.5
  kill -INT "$game_pid"
  wait_game_exit
  if [ "$status" = 130 ] && ! grep -q "due to signal" "$work/out.log"; then
    pass "SIGINT ends the start-up failure window with status 130"
  else
    fail "SIGINT on the failure window: status $status; $(tail -n 2 "$work/out.log")"
  fi
}

# A start-up that decodes big progressive portraits for seconds: each way of ending it, at several
# moments, ends it within 0.5 s with its status.
stops_slow_start_up() {
  local how=$1 expected=$2 slow=$work/slow worst=0
  if [ ! -d "$slow/gamedata" ]; then
    mkdir -p "$slow" && cp "$build/pipwold" "$slow/"
    bash "$(dirname "$0")/../hostile/make_hostile_data.sh" "$build/gamedata" "$slow/gamedata" slow
  fi
  for delay in 0.3 0.7 1.1; do
    (cd "$work" && exec "$slow/pipwold" >"$work/out.log" 2>&1) &
    game_pid=$!
    sleep "$delay"
    if [ "$how" = close ]; then "$build/pipwold_close_window" || { fail "close: no window after $delay s"; wait_game_exit; return; }
    else kill "-$how" "$game_pid"
    fi
    local asked=$(date +%s%N)
    for _ in $(seq 500); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.01; done
    local took=$(( ($(date +%s%N) - asked) / 1000000 ))
    [ "$took" -gt "$worst" ] && worst=$took
    wait_game_exit
    if [ "$status" != "$expected" ] || [ "$took" -gt 500 ] || grep -q "due to signal" "$work/out.log"; then
      fail "$how $delay s into a slow start-up: status $status (wanted $expected) after $took ms; $(tail -n 2 "$work/out.log")"
      return
    fi
  done
  pass "$how during a slow start-up ends it with status $expected (slowest $worst ms)"
}

# Each way of ending the failure window ends it within half a second, with its status.
failure_window_stops() {
  local how=$1 expected=$2 took asked
  (cd "$work" && exec "$work/broken/pipwold" >"$work/out.log" 2>&1) &
  game_pid=$!
  for _ in $(seq 100); do xdotool search --name '^Pipwold$' >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 0.5
  asked=$(date +%s%N)
  if [ "$how" = close ]; then "$build/pipwold_close_window"; else kill "-$how" "$game_pid"; fi
  for _ in $(seq 500); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.01; done
  took=$(( ($(date +%s%N) - asked) / 1000000 ))
  wait_game_exit
  if [ "$status" = "$expected" ] && [ "$took" -le 500 ]; then
    pass "$how ends the start-up failure window with status $expected after $took ms"
  else
    fail "$how on the failure window: status $status (wanted $expected) after $took ms; $(tail -n 2 "$work/out.log")"
  fi
}

instant_input() {
  launch || { fail "pipwold opens a window"; return; }
  xdotool key Return; sleep 0.5
  has_colour 150 20 100 30 "$quit_blue" && pass "an instant Enter starts a game" || fail "an instant Enter starts a game"
  xdotool mousemove 200 33; sleep 0.3
  xdotool click 1; sleep 0.5
  xdotool mousemove 400 300; sleep 0.3
  has_colour 200 40 400 130 "$gold" && pass "an instant click on Quit returns to the title" \
    || fail "an instant click on Quit returns to the title"
  xdotool key Escape
  wait_game_exit
  [ "$status" = 0 ] && pass "an instant Escape ends the game with status 0" || fail "instant Escape: status $status"
}

start_xvfb || exit 1
ends_on_signal INT 130
ends_on_signal TERM 143
ends_on_signal QUIT 131
signal_during_start_up
stops_slow_start_up TERM 143
stops_slow_start_up QUIT 131
stops_slow_start_up INT 130
stops_slow_start_up close 0
signal_on_the_failure_window
failure_window_stops TERM 143
failure_window_stops close 1
instant_input
finish "signals and short input"
