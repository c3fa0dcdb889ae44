#!/usr/bin/env bash
# End-to-end: a display of too few colours is refused with its reason instead of garbling the
# game's colours. On an 8-bit Xvfb the game says so in one line, opens no window and ends with
# status 1; on a 16-bit one it plays. Usage: run_display_depth.sh BUILD_DIR
set -u
build=$(cd "${1:?build directory}" && pwd)
work=$(mktemp -d)

source "$(dirname "$0")/../../tools/lib/xvfb.sh"
source "$(dirname "$0")/../lib/checks.sh"
trap end_session EXIT
export XDG_CONFIG_HOME="$work/config"

DEPTH=8 start_xvfb 8 || exit 1
output=$(cd "$work" && timeout 20 "$build/pipwold" --seed 1 2>&1)
status=$?
[ "$status" = 1 ] && pass "an 8-bit display: status 1" || fail "an 8-bit display: status $status"
line="Pipwold can't start: the display shows 8-bit colour; the game needs at least 15-bit colour (thousands of colours)."
[ "$(grep -c -F "$line" <<<"$output")" = 1 ] && pass "an 8-bit display is refused in one line naming its depth" \
  || fail "an 8-bit display: $(tail -n 3 <<<"$output")"
xdotool search --name '^Pipwold$' >/dev/null 2>&1 && fail "a window opened on 8 bits" || pass "no window on 8 bits"
kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null

DEPTH=16 start_xvfb 16 || exit 1
if launch_in "$work" "$work/game16.log" timeout 60 "$build/pipwold" --seed 1; then
  pass "a 16-bit display opens the window"
  xdotool keydown Escape; sleep 0.12; xdotool keyup Escape
  wait_game_exit
  [ "$status" = 0 ] && pass "Escape ends it with status 0" || fail "16 bits: exit status $status"
else
  wait_game_exit
  fail "a 16-bit display: no window, status $status, $(tail -n 3 "$work/game16.log")"
fi
finish "display depth"
