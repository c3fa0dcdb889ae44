#!/usr/bin/env bash
# ThreadSanitizer: the headless replays of the committed recordings and a start-up in Xvfb (with
# sound on a private PulseAudio sink where there is one) played for a few seconds with pointer
# moves, Ctrl+Plus and Ctrl+Minus, M, F1 and Escape must report no race in the game's own code.
# libpulse is suppressed by library (tests/sanitize/tsan.supp). Usage: run_tsan.sh TSAN_BUILD_DIR
set -u
build=$(cd "${1:?ThreadSanitizer build directory}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)

source "$here/../../tools/lib/xvfb.sh"
source "$here/../../tools/lib/pulse.sh"
source "$here/../lib/checks.sh"
trap 'end_pulse; end_session' EXIT

export TSAN_OPTIONS="suppressions=$here/../sanitize/tsan.supp exitcode=66 second_deadlock_stack=1"
races_in() { grep -c "WARNING: ThreadSanitizer" "$1"; }

for recording in "$here"/../replays/*.recording; do
  name=$(basename "$recording" .recording)
  "$build/pipwold_replay_check" "$recording" "${recording%.recording}.screens" >"$work/$name.log" 2>&1
  result=$?
  if [ "$result" -eq 0 ] && [ "$(races_in "$work/$name.log")" -eq 0 ]; then
    pass "headless replay $name: clean"
  else
    fail "headless replay $name: status $result, $(races_in "$work/$name.log") reports"
    grep -A12 "WARNING: ThreadSanitizer" "$work/$name.log" | head -n 40
  fi
done

start_xvfb || exit 1
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"
if command -v pulseaudio >/dev/null && ls /usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so >/dev/null 2>&1 &&
  start_pulse; then
  echo "sound: a private PulseAudio sink"
else
  echo "sound: none (no PulseAudio here); the game plays silent"
fi

press() { xdotool keydown "$1"; sleep 0.12; xdotool keyup "$1"; sleep 0.3; }
if launch_in "$work" "$work/game.log" timeout 120 "$build/pipwold" --seed 1; then
  for x in 100 300 500 700 400; do xdotool mousemove "$x" 250; sleep 0.2; done
  press Return  # a new game: the map, and a sound
  for x in 200 400 600; do xdotool mousemove "$x" 300; sleep 0.2; done
  press ctrl+equal
  press ctrl+minus
  press m
  press m
  press F1
  xdotool mousemove 420 320; sleep 0.3
  press F1
  sleep 1
  press Escape
fi
wait_game_exit
if [ "$status" = 0 ] && [ "$(races_in "$work/game.log")" -eq 0 ]; then
  pass "a start-up in Xvfb, played and ended with Escape: clean"
else
  fail "a start-up in Xvfb: status $status, $(races_in "$work/game.log") reports"
  grep -A14 "WARNING: ThreadSanitizer" "$work/game.log" | head -n 80
fi
finish tsan
