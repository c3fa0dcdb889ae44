#!/usr/bin/env bash
# End-to-end: the game is heard. The real program plays into a private PulseAudio null sink in its
# own Xvfb; parec records the sink, and Return on the title (a new game) must be heard, first with
# the sound device closed, then M must silence the next new map. Skipped (status 77) where
# PulseAudio or its ALSA plug-in is missing. Usage: run_sound.sh BUILD_DIR
set -u
build=$(cd "${1:?build directory}" && pwd)
for tool in pulseaudio parec pactl; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
ls /usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so >/dev/null 2>&1 || { echo "skipped: no ALSA PulseAudio plug-in"; exit 77; }
work=$(mktemp -d)

source "$(dirname "$0")/../../tools/lib/xvfb.sh"
source "$(dirname "$0")/../../tools/lib/pulse.sh"
source "$(dirname "$0")/../lib/checks.sh"
trap 'kill "$rec_pid" 2>/dev/null; end_pulse; end_session' EXIT
rec_pid=""

start_xvfb || exit 1
start_pulse || exit 1
parec -d out.monitor --format=s16le --channels=1 --rate=22050 --raw >"$work/heard.raw" 2>"$work/parec.log" &
rec_pid=$!

# The loudest sample recorded after byte offset $1.
loudest_after() {
  tail -c +"$(($1 + 1))" "$work/heard.raw" | od -An -v -td2 -w2 | awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }'
}
recorded() { stat -c %s "$work/heard.raw"; }
stream_open() { [ -n "$(pactl list short sink-inputs 2>/dev/null)" ]; }
# Waits up to $2 seconds for something louder than noise after offset $1.
heard_since() {
  for _ in $(seq $(($2 * 10))); do
    [ "$(loudest_after "$1")" -gt 1500 ] && return 0
    sleep 0.1
  done
  return 1
}
press() { xdotool keydown "$1"; sleep 0.12; xdotool keyup "$1"; }

if ! launch_in "$work" "$work/game.log" timeout 60 "$build/pipwold" --seed 1; then
  wait_game_exit
  fail "no window: status $status, $(tail -n 3 "$work/game.log")"
  finish sound
fi
# The device opened at start closes itself on the still title.
for _ in $(seq 100); do stream_open || break; sleep 0.1; done
stream_open && fail "the sound device stays open on a still title" || pass "the sound device closes on a still title"

before=$(recorded)
press Return
heard_since "$before" 5 && pass "a new game is heard" || fail "a new game is not heard: $(grep -i sound "$work/game.log")"

press m
sleep 0.5
before=$(recorded)
press n
for _ in $(seq 10); do [ "$(recorded)" -gt $((before + 22050)) ] && break; sleep 0.1; done  # half a second more
heard_since "$before" 1 && fail "a new map is heard with sound off" || pass "a new map is silent with sound off"

press Escape
wait_game_exit
[ "$status" = 0 ] && pass "Escape ends it with status 0" || fail "exit status $status"
finish sound
