#!/usr/bin/env bash
# End-to-end: sound comes when the sound server does. The real program plays into a private
# PulseAudio null sink in its own Xvfb. It starts with no server (and plays silent), the server
# starts, and within a few seconds of key presses a new map is heard; the server is then killed
# under the open device (the game goes on, silent), started again, and the sound comes back.
# Skipped (status 77) where PulseAudio or its ALSA plug-in is missing.
# Usage: run_sound_restart.sh BUILD_DIR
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
trap 'stop_recording; end_pulse; end_session' EXIT
rec_pid=""

start_recording() {
  : >"$work/heard.raw"
  parec -d out.monitor --format=s16le --channels=1 --rate=22050 --raw >"$work/heard.raw" 2>"$work/parec.log" &
  rec_pid=$!
}
stop_recording() { [ -n "$rec_pid" ] && kill "$rec_pid" 2>/dev/null; rec_pid=""; return 0; }
# The loudest sample recorded after byte offset $1.
loudest_after() {
  tail -c +"$(($1 + 1))" "$work/heard.raw" | od -An -v -td2 -w2 | awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }'
}
recorded() { stat -c %s "$work/heard.raw"; }
press() { xdotool keydown "$1"; sleep 0.12; xdotool keyup "$1"; }
# Presses N (a new map, with its sound) every half second for up to $1 seconds until it is heard.
heard_within() {
  local before
  for _ in $(seq $(($1 * 2))); do
    before=$(recorded)
    press n
    sleep 0.38
    [ "$(loudest_after "$before")" -gt 1500 ] && return 0
  done
  return 1
}

kill_pulse() { kill -9 "$pulse_pid"; wait "$pulse_pid" 2>/dev/null; pulse_pid=""; }

start_xvfb || exit 1
start_pulse || exit 1  # the game's environment points at the server, which then is gone
kill_pulse
if ! launch_in "$work" "$work/game.log" timeout 120 "$build/pipwold" --seed 1; then
  wait_game_exit
  fail "no window: status $status, $(tail -n 3 "$work/game.log")"
  finish "sound restart"
fi
press Return  # a new game: the map screen, where N makes a new map
for _ in $(seq 4); do press n; sleep 0.4; done
grep -q '^Sound: no sound device' "$work/game.log" && pass "no server: the game plays silent" \
  || fail "no server, yet: $(grep '^Sound: ' "$work/game.log")"
start_pulse || exit 1
start_recording
sleep 0.5
heard_within 15 && pass "sound comes once a server starts" \
  || fail "no sound after the server started: $(grep '^Sound: ' "$work/game.log" | tail -n 3)"

# The server dies under the open device, and the game goes on pressing keys without it.
stop_recording
kill_pulse
for _ in $(seq 8); do press n; sleep 0.4; done
kill -0 "$game_pid" 2>/dev/null && pass "the game goes on without its sound server" || fail "the game ended with its sound server"

start_pulse || exit 1
start_recording
sleep 0.5
heard_within 15 && pass "sound comes back after the server restarts" \
  || fail "no sound after the server restarted: $(grep -i sound "$work/game.log" | tail -n 3)"
# Each outage is said once, and its end once: never two silences without sound back between them.
said=$(grep '^Sound: ' "$work/game.log" | awk '/plays silent/ { if (silent) twice = 1; silent = 1 } /is back/ { silent = 0 } END { print twice + 0 }')
[ "$said" = 0 ] && grep -q '^Sound: the sound device is back\.$' "$work/game.log" \
  && pass "the outage and the return are each said once" || fail "the console said: $(grep '^Sound: ' "$work/game.log")"

press Escape
wait_game_exit
[ "$status" = 0 ] && pass "Escape ends it with status 0" || fail "exit status $status"
finish "sound restart"
