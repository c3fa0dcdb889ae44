#!/usr/bin/env bash
# Measures how long the game takes to end: from Escape, a click on the title's "Quit", the window's
# close button (WM_DELETE_WINDOW, as a window manager sends it) or SIGTERM to the end of the
# process (the script's own `wait` on it), RUNS times each way, on the real game in a private Xvfb
# with sound playing into a private PulseAudio sink (without PulseAudio, silent). "escape-at-once"
# presses Escape as soon as the window shows, while the title's first frames and the background
# work of start-up are still running; the others wait SETTLE seconds (1 by default) first, and move
# the pointer once so the sound device is open. Prints the median, 90th percentile and worst of
# each way in milliseconds, and the slowest run's console output when one took over 100 ms.
# Usage: tools/exit-time.sh [BUILD_DIR] [RUNS]     (build/ and 20 by default)
set -u
build=$(cd "${1:-build}" && pwd)
runs=${2:-20}
work=$(mktemp -d)
source "$(dirname "$0")/lib/xvfb.sh"
source "$(dirname "$0")/lib/pulse.sh"
trap 'end_pulse; end_session' EXIT
[ -x "$build/pipwold_close_window" ] || { echo "exit-time.sh: no $build/pipwold_close_window (build the tools)"; exit 1; }

start_xvfb || exit 1
sound="silent (no PulseAudio)"
if command -v pulseaudio >/dev/null && start_pulse; then sound="sound into a PulseAudio null sink"; fi
export XDG_CONFIG_HOME="$work/config"
now_ns() { date +%s%N; }

# One run: starts the game, ends it one way, prints the milliseconds from the start of the command
# that ends it (xdotool, the close-button helper, kill) to the process's end.
one_run() {
  local how=$1 started ended
  if [ "$how" = escape-at-once ]; then SETTLE=0 launch_in "$work" "$work/game.log" "$build/pipwold" || return 1
  else
    SETTLE=${SETTLE:-1} launch_in "$work" "$work/game.log" "$build/pipwold" || return 1
    xdotool mousemove 400 303 sleep 0.3   # over "Quit": the sound device opens at a move
  fi
  started=$(now_ns)
  case $how in
    escape|escape-at-once) xdotool keydown Escape ;;
    quit) xdotool mousedown 1 mouseup 1 ;;  # (xdotool click waits 100 ms after the release)
    close) "$build/pipwold_close_window" >/dev/null ;;
    sigterm) kill -TERM "$game_pid" ;;
  esac
  wait "$game_pid"
  ended=$(now_ns)
  game_pid=""
  case $how in escape*) xdotool keyup Escape ;; esac
  echo $(( (ended - started) / 1000000 ))
}

# What starting the sending programs costs by itself (connect, ask the server, leave).
baseline() {
  local t=() started
  for _ in $(seq 10); do started=$(now_ns); "$@" >/dev/null 2>&1; t+=($(( ($(now_ns) - started) / 1000000 ))); done
  printf '%s\n' "${t[@]}" | sort -n | sed -n 5p
}
echo "exit time of $build/pipwold, $runs runs each way, $sound, $(nproc) cores"
echo "(included in the figures: an xdotool run takes $(baseline xdotool getmouselocation) ms by itself)"
printf '%-16s %8s %8s %8s\n' "how" "median" "p90" "worst"
for how in escape quit close sigterm escape-at-once; do
  times=()
  worst=-1
  for _ in $(seq "$runs"); do
    ms=$(one_run "$how") || { echo "$how: the game did not start"; cat "$work/game.log"; exit 1; }
    times+=("$ms")
    if [ "$ms" -gt "$worst" ]; then worst=$ms; cp "$work/game.log" "$work/worst-$how.log"; fi
  done
  sorted=($(printf '%s\n' "${times[@]}" | sort -n))
  n=${#sorted[@]}
  printf '%-16s %6s ms %6s ms %6s ms\n' "$how" "${sorted[$(( (n - 1) / 2 ))]}" "${sorted[$(( (n * 9 + 9) / 10 - 1 ))]}" "$worst"
  [ "$worst" -gt 100 ] && { echo "  the slowest $how run ($worst ms) printed:"; tail -n 5 "$work/worst-$how.log" | sed 's/^/    /'; }
done
