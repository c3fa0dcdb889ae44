#!/usr/bin/env bash
# End-to-end: the real game under a real window manager (openbox in Xvfb, its margins standing for
# a panel's strut). On a 2000x1300 desktop whose work area is 40 pixels short at the bottom, the
# window's frame (border and title bar, _NET_FRAME_EXTENTS) lies inside the work area and centred
# in it at start and after each of ten Ctrl+Plus / Ctrl+Minus; on an 800x600 desktop with a
# 30-pixel panel, where the 1x window and its frame cannot fit, the game says so once on the console
# and points to pipwold-fullscreen. Skipped (77) without openbox. Usage: run_window_manager.sh BUILD_DIR
set -u
build=$(cd "${1:?build directory}" && pwd)
command -v openbox >/dev/null || { echo "skipped: openbox is not installed (tools/install-deps.sh test installs it)"; exit 77; }
work=$(mktemp -d)

source "$(dirname "$0")/../../tools/lib/xvfb.sh"
source "$(dirname "$0")/../lib/checks.sh"
wm_pid=""
end_all() { [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null; end_session; }
trap end_all EXIT
export XDG_CONFIG_HOME="$work/config"

game_window() { xdotool search --name '^Pipwold$' | head -n 1; }
# "x y w h" of the window's frame: the window's place and size, widened by its frame extents.
frame() {
  local id extents
  id=$(game_window)
  extents=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed -nE 's/.*= ([0-9]+), ([0-9]+), ([0-9]+), ([0-9]+).*/\1 \2 \3 \4/p')
  [ -n "$extents" ] || extents="0 0 0 0"
  xwininfo -id "$id" | awk -v e="$extents" 'BEGIN { split(e, f, " ") }
    /Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2}
    END { print x - f[1], y - f[3], w + f[1] + f[2], h + f[3] + f[4] }'
}
work_area() { xprop -root _NET_WORKAREA | sed -nE 's/.*= ([0-9]+), ([0-9]+), ([0-9]+), ([0-9]+).*/\1 \2 \3 \4/p'; }
# Waits up to 3 s for the frame to stop changing after the window asked for a new size.
settled_frame() {
  local before=$1 now last=""
  for _ in $(seq 30); do
    now=$(frame)
    [ "$now" != "$before" ] && [ "$now" = "$last" ] && { echo "$now"; return; }
    last=$now
    sleep 0.1
  done
  echo "$now"
}
# "inside centred" when the frame lies in the work area and its centre is the area's (to 1 pixel
# each way; a frame as tall as the area may not be centred, only inside).
judge() {
  read -r fx fy fw fh <<<"$1"
  read -r ax ay aw ah <<<"$2"
  local inside=no centred=no
  [ "$fx" -ge "$ax" ] && [ "$fy" -ge "$ay" ] && [ $((fx + fw)) -le $((ax + aw)) ] && [ $((fy + fh)) -le $((ay + ah)) ] && inside=yes
  local dx=$(( (2 * fx + fw) - (2 * ax + aw) )) dy=$(( (2 * fy + fh) - (2 * ay + ah) ))
  [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] && centred=yes
  echo "$inside $centred"
}

# openbox with the default configuration but for a bottom margin of $1 pixels.
start_openbox() {
  perl -0pe "s|<margins>.*?</margins>|<margins><top>0</top><bottom>$1</bottom><left>0</left><right>0</right></margins>|s" \
    /etc/xdg/openbox/rc.xml >"$work/rc$1.xml"
  openbox --config-file "$work/rc$1.xml" >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 100); do [ -n "$(work_area)" ] && xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window && return 0; sleep 0.1; done
  echo "openbox did not start"; cat "$work/openbox.log"; return 1
}
stop_desktop() {
  kill "$wm_pid" 2>/dev/null; wait "$wm_pid" 2>/dev/null; wm_pid=""
  kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=""
}

SCREEN=2000x1300 start_xvfb big || exit 1
start_openbox 40 || exit 1
area=$(work_area)
[ "$area" = "0 0 2000 1260" ] && pass "the work area is the screen less the 40-pixel margin" || fail "work area: $area"
launch_in "$work" "$work/game.log" "$build/pipwold" --mute || { fail "no window"; cat "$work/game.log"; finish "window manager"; }
now=$(frame)
sleep 0.5
now=$(frame)
echo "start: frame $now"
[ "$(judge "$now" "$area")" = "yes yes" ] && pass "at start the frame ($now) lies centred in the work area" \
  || fail "at start the frame ($now) is not centred inside $area"
keys=(minus minus plus plus minus plus minus minus plus plus)
bad=0 sizes=""
for key in "${keys[@]}"; do
  before=$now
  xdotool keydown ctrl; xdotool key "$key"; xdotool keyup ctrl
  now=$(settled_frame "$before")
  sizes+=" $(cut -d' ' -f3-4 <<<"$now" | tr ' ' x)"
  verdict=$(judge "$now" "$area")
  echo "ctrl+$key: frame $now: $verdict"
  [ "$verdict" = "yes yes" ] || bad=$((bad + 1))
done
[ "$bad" = 0 ] && pass "after each of ten Ctrl+Plus / Ctrl+Minus the frame lies centred in the work area (frames:$sizes)" \
  || fail "$bad of ten resizes left the frame off centre or outside the work area"
[ "$(wc -w <<<"$sizes")" = 10 ] && [ "$(tr ' ' '\n' <<<"$sizes" | sort -u | grep -c .)" = 3 ] \
  && pass "the ten keys went through three sizes" || fail "the sizes were$sizes"
grep -q "too small for the" "$work/game.log" && fail "a console line says the window does not fit" \
  || pass "no line about a desktop too small"
close_game() { xdotool keydown Escape; sleep 0.12; xdotool keyup Escape; wait_game_exit; }
close_game
stop_desktop

# An 800x600 desktop with a 30-pixel panel: the window cannot fit with its title bar.
rm -rf "$XDG_CONFIG_HOME"
SCREEN=800x600 start_xvfb small || exit 1
start_openbox 30 || exit 1
launch_in "$work" "$work/small.log" "$build/pipwold" --mute || { fail "no window on 800x600"; finish "window manager"; }
now=$(frame)
echo "800x600 with a panel: frame $now, work area $(work_area)"
lines=$(grep -c "too small for the 800x600 window and its frame" "$work/small.log")
[ "$lines" = 1 ] && grep -q "pipwold-fullscreen" "$work/small.log" \
  && pass "one console line: $(grep 'too small' "$work/small.log")" || fail "$lines lines about the small desktop: $(cat "$work/small.log" | tail -n 3)"
read -r fx fy _ _ <<<"$now"
[ "$fx" -ge 0 ] && [ "$fy" -ge 0 ] && pass "the frame's corner (and its title bar) is on the screen" || fail "frame at $fx,$fy"
close_game
stop_desktop
finish "window manager"
