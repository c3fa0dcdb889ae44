#!/usr/bin/env bash
# End-to-end: the settings file as the real program keeps it. A bad line and an unreadable file are
# reported and left as they are; --mute and --scale hold for their run, a key saving only its own
# key; a linked settings file is written through to its target; two games pressing M and F at once
# keep both choices. Usage: run_settings.sh BUILD_DIR
set -u
build=$(cd "${1:?build directory}" && pwd)
work=$(mktemp -d)

source "$(dirname "$0")/../../tools/lib/xvfb.sh"
source "$(dirname "$0")/../lib/checks.sh"
second_xvfb="" second_game=""
trap '[ -n "$second_game" ] && kill -9 "$second_game" 2>/dev/null; [ -n "$second_xvfb" ] && kill "$second_xvfb" 2>/dev/null; end_session' EXIT
export XDG_CONFIG_HOME="$work/config"
settings="$XDG_CONFIG_HOME/pipwold/settings"
mkdir -p "$XDG_CONFIG_HOME/pipwold"
press() { xdotool keydown "$1"; sleep 0.12; xdotool keyup "$1"; }
# Runs the game without a display: it reads its settings, then cannot start.
run_headless() { (cd "$work" && env -u DISPLAY timeout 20 "$@" "$build/pipwold" --seed 1 2>&1); }

# A bad line falls back alone; the file is not rewritten.
printf 'scale = 1\nvolume = 999999\nsound = off\n' >"$settings"
before=$(cat "$settings")
output=$(run_headless)
[ "$(cat "$settings")" = "$before" ] && pass "a file with a bad line is left as it is" \
  || fail "a file with a bad line became: $(tr '\n' '|' <"$settings")"
grep -q "settings:2: volume = 999999: volume takes a whole number from 0 to 255; it stays 200" <<<"$output" \
  && pass "the bad line is named with its reason" || fail "the bad line: $output"

# An unreadable file (as nobody, when run as root, whom its mode then stops) is reported, not replaced.
chmod 777 "$work" "$XDG_CONFIG_HOME" "$XDG_CONFIG_HOME/pipwold"
chmod 000 "$settings"
as_other=()
[ "$(id -u)" = 0 ] && as_other=(setpriv --reuid=65534 --regid=65534 --clear-groups)
output=$(run_headless "${as_other[@]}")
chmod 644 "$settings"
[ "$(cat "$settings")" = "$before" ] && pass "an unreadable file is left as it is" \
  || fail "an unreadable file became: $(tr '\n' '|' <"$settings")"
grep -q "settings: can't read the settings (Permission denied); using the defaults, the file left as it is" <<<"$output" \
  && pass "an unreadable file is reported" || fail "an unreadable file: $output"

start_xvfb || exit 1
# --mute and --scale hold for their run: F saves the pace alone.
printf 'scale = 1\nsound = on\n' >"$settings"
if launch_in "$work" "$work/mute.log" timeout 60 "$build/pipwold" --seed 1 --mute --scale 2; then
  press f
  sleep 0.3
  press Escape
  wait_game_exit
  [ "$(cat "$settings")" = "$(printf 'scale = 1\nsound = on\nfast_pace = on')" ] \
    && pass "--mute --scale 2 then F: only the pace is saved" || fail "--mute --scale 2 then F: $(tr '\n' '|' <"$settings")"
else
  wait_game_exit
  fail "no window for --mute --scale 2: $(tail -n 3 "$work/mute.log")"
fi

# A settings file linked from elsewhere: M changes the target, the link stays.
mkdir -p "$work/dotfiles"
printf 'volume = 90\n' >"$work/dotfiles/pipwold-settings"
rm -f "$settings"
ln -s ../../dotfiles/pipwold-settings "$settings"
if launch_in "$work" "$work/link.log" timeout 60 "$build/pipwold" --seed 1; then
  press m
  sleep 0.3
  press Escape
  wait_game_exit
  [ -L "$settings" ] && [ "$(cat "$work/dotfiles/pipwold-settings")" = "$(printf 'volume = 90\nsound = off')" ] \
    && pass "a linked file is written through to its target" \
    || fail "a linked file: link $( [ -L "$settings" ] && echo kept || echo replaced), target $(tr '\n' '|' <"$work/dotfiles/pipwold-settings")"
else
  wait_game_exit
  fail "no window with a linked settings file: $(tail -n 3 "$work/link.log")"
fi

# Two games, each in its own X server, press M and F 41 times each at once: both last choices stay.
rm -f "$settings"
first_display=$DISPLAY first_xvfb=$xvfb_pid
start_xvfb 2 || exit 1
second_display=$DISPLAY second_xvfb=$xvfb_pid xvfb_pid=$first_xvfb
(cd "$work" && DISPLAY=$second_display exec timeout 120 "$build/pipwold" --seed 2 >"$work/second.log" 2>&1) &
second_game=$!
export DISPLAY=$first_display
if launch_in "$work" "$work/first.log" timeout 120 "$build/pipwold" --seed 1; then
  for _ in $(seq 50); do DISPLAY=$second_display xdotool search --name '^Pipwold$' >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 1.5
  (for _ in $(seq 41); do DISPLAY=$second_display xdotool keydown f; sleep 0.05; DISPLAY=$second_display xdotool keyup f; sleep 0.05; done) &
  presser=$!
  for _ in $(seq 41); do xdotool keydown m; sleep 0.05; xdotool keyup m; sleep 0.05; done
  wait "$presser"
  sleep 0.5
  press Escape
  DISPLAY=$second_display xdotool keydown Escape; sleep 0.12; DISPLAY=$second_display xdotool keyup Escape
  wait_game_exit
  wait "$second_game"; second_game=""
  errors=$(cat "$work/first.log" "$work/second.log" | grep -c "can't save the settings")
  [ "$errors" = 0 ] && pass "two games saving at once: no failed save" || fail "two games saving at once: $errors failed saves"
  grep -q '^sound = off$' "$settings" && grep -q '^fast_pace = on$' "$settings" \
    && pass "two games saving at once: both last choices kept" || fail "two games saving at once: $(tr '\n' '|' <"$settings")"
else
  wait_game_exit
  fail "no window for the first of two games: $(tail -n 3 "$work/first.log")"
fi
finish settings
