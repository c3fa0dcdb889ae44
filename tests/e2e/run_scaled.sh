#!/usr/bin/env bash
# End-to-end: the real game on a 2560x1440 desktop opens a 1600x1200 window (2x) centred on it,
# with the pipwold / Pipwold class and an icon; the picture is the 1x frame in 2x2 blocks, the
# cursor too; a click lands on the menu row under it; Ctrl+Minus makes the window 1.5x and the next
# run remembers it; --scale wins for its run; the full-screen program fills a 4K desktop with the
# largest 4:3 picture, black beside it. At 1.5x the title's still top shows the same picture
# whichever way it is made: scaled by the X server or by pixman in the game, its pixels sent
# through shared memory or through the socket; at 2x and at 1.5x, made each way, the moving strip
# leaves no trail behind its portraits. Usage: run_scaled.sh BUILD_DIR
set -u
build=$(cd "${1:?build directory}" && pwd)
work=$(mktemp -d)

source "$(dirname "$0")/../../tools/lib/xvfb.sh"
source "$(dirname "$0")/../lib/checks.sh"
trap end_session EXIT
export XDG_CONFIG_HOME="$work/config"

shot() { xwd -root -silent | convert xwd:- "$work/shot.png"; }
game_window() { xdotool search --name '^Pipwold$' | head -n 1; }
geometry() { xwininfo -id "$(game_window)" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
  /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+" x "+" y}'; }
rgb() { rgb_at "$work/shot.png" "$1" "$2"; }
close_game() { xdotool keydown Escape; sleep 0.12; xdotool keyup Escape; wait_game_exit; }
# Waits up to 3 s for the window to take a geometry.
wait_geometry() { for _ in $(seq 30); do [ "$(geometry)" = "$1" ] && return 0; sleep 0.1; done; return 1; }

# Game row $2 of picture $1 (800 pixels wide), one "r g b" line a pixel.
row_rgb() { convert "$1" -crop "800x1+0+$2" -depth 8 txt:- | tail -n +2 | sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/'; }
# The title's strip with the game stopped mid-parade, its middle row against the backdrop: the
# gaps between the medallions (150 of 800 columns at least) show it, where a portrait sent in too
# few parts would have left a trail of its old pixels behind it.
strip_gaps_show_backdrop() {
  kill -STOP "$game_pid"
  sleep 0.2
  xwd -id "$(game_window)" -silent | convert xwd:- -filter point -resize 800x600\! "$work/frozen.png"
  kill -CONT "$game_pid"
  local matching
  matching=$(paste -d' ' <(row_rgb "$work/frozen.png" 440) <(row_rgb "$build/gamedata/blank.jpg" 440) |
    awk '{ if (($1-$4)^2 + ($2-$5)^2 + ($3-$6)^2 <= 300) n++ } END { print n + 0 }')
  echo "  $matching columns of the strip's middle row show the backdrop"
  [ "$matching" -ge 140 ]
}

SCREEN=2560x1440 start_xvfb || exit 1
launch_in "$work" "$work/game.log" "$build/pipwold" || { fail "pipwold opens a window"; cat "$work/game.log"; finish scaled; }
check "the window is 1600x1200, centred on 2560x1440" wait_geometry 1600x1200+480+120
id=$(game_window)
check "the window's class is pipwold / Pipwold" bash -c "xprop -id $id WM_CLASS | grep -q '\"pipwold\", \"Pipwold\"'"
check "the window carries the game's icon" bash -c "xprop -id $id _NET_WM_ICON | grep -q 'Icon (48 x 48)'"

# The title's backdrop at game pixel (10, 300) is one 2x2 block of the picture's own colour.
xdotool mousemove 1480 620; sleep 0.5  # the pointer at game pixel (500, 250), over no row
shot
read -r r g b <<<"$(rgb_at "$build/gamedata/blank.jpg" 10 300)"
block_matches() {
  for p in "500 720" "501 720" "500 721" "501 721"; do
    read -r r2 g2 b2 <<<"$(rgb $p)"
    [ $(( (r-r2)*(r-r2) + (g-g2)*(g-g2) + (b-b2)*(b-b2) )) -le 12 ] || return 1
  done
}
check "a game pixel is a 2x2 block of the picture's colour" block_matches
# The cursor's 16x16 picture, drawn into the 1x frame at (500, 250), covers 32x32 window pixels.
read -r cr cg cb <<<"$(rgb_at "$build/gamedata/cursor.bmp" 2 4)"
cursor_scaled() { [ "$(rgb 1484 628)" = "$cr $cg $cb" ] && [ "$(rgb 1485 629)" = "$cr $cg $cb" ]; }
check "the cursor is drawn at the scale" cursor_scaled
check "the moving strip leaves no trail at 2x" strip_gaps_show_backdrop

# "Large Map" (game row 1, y 230..259) lies at window rows 460..519: a click on its last window
# row starts a game; the map screen's Quit button colour shows.
xdotool mousemove 1280 $((120 + 519)); sleep 0.3
xdotool mousedown 1; sleep 0.12; xdotool mouseup 1
shows_map() { for _ in $(seq 20); do xwd -root -silent | convert xwd:- -crop 200x50+780+160 -depth 8 txt:- |
  grep -qi "#64DCFA\|#78F0FF" && return 0; sleep 0.1; done; return 1; }
check "a click on a menu row at 2x starts a game" shows_map

xdotool keydown ctrl; xdotool key minus; xdotool keyup ctrl
check "Ctrl+Minus makes the window 1.5x, around its centre" wait_geometry 1200x900+680+270
check "the scale is remembered" grep -q "^scale = 1.5$" "$XDG_CONFIG_HOME/pipwold/settings"
close_game

launch_in "$work" "$work/game.log" "$build/pipwold" || fail "pipwold opens a second time"
check "the next run opens at the remembered 1.5x" wait_geometry 1200x900+680+270
close_game
if "$build/pipwold" --help 2>&1 | grep -q -- "--scale"; then
  launch_in "$work" "$work/game.log" "$build/pipwold" --scale 1 || fail "pipwold --scale 1 opens"
  check "--scale 1 wins over the remembered scale" wait_geometry 800x600+880+420
  close_game
fi

# title_top NAME [ENV...]: the 1.5x window's top 495 rows (game rows 0-329: the heading, above the
# strip and the menu) into NAME.png, from a run with the given environment.
title_top() {
  local name=$1
  shift
  launch_in "$work" "$work/game.log" env "$@" "$build/pipwold" --scale 1.5 || { cat "$work/game.log"; return 1; }
  wait_geometry 1200x900+680+270 || return 1
  xdotool mousemove 100 100; sleep 0.5  # the pointer off the window
  xwd -root -silent | convert xwd:- -crop 1200x495+680+270 +repage "$work/$name.png"
  grep -c SYSV "/proc/$game_pid/maps" >"$work/$name.segments"  # shared memory segments it holds
  strip_gaps_show_backdrop >"$work/$name.strip" && echo clean >>"$work/$name.strip"
  close_game
}
# Pixels of picture $1 that differ from $2 by more than a rounding step.
differing() { compare -metric AE -fuzz 2% "$work/$1.png" "$work/$2.png" null: 2>&1 | sed 's/ .*//'; }
title_top server || fail "the game opens at 1.5x"
check "the moving strip leaves no trail at 1.5x" grep -q clean "$work/server.strip"
for way in "pixman PIPWOLD_SCALER=pixman" "server-socket PIPWOLD_SHM=off" \
           "pixman-socket PIPWOLD_SCALER=pixman PIPWOLD_SHM=off"; do
  read -r name env <<<"$way"
  # shellcheck disable=SC2086
  title_top "$name" $env || { fail "the game opens at 1.5x ($env)"; continue; }
  check "1.5x made with $env shows the X server's picture" [ "$(differing "$name" server)" -le 100 ]
  check "the moving strip leaves no trail ($env)" grep -q clean "$work/$name.strip"
done
# Allegro's own 1x picture holds one segment; the scaled pixels hold another unless sent by socket.
check "the scaled pixels go through shared memory" \
  [ "$(cat "$work/server.segments")" -gt "$(cat "$work/server-socket.segments")" ]
check "pixman's scaled pixels go through shared memory" \
  [ "$(cat "$work/pixman.segments")" -gt "$(cat "$work/pixman-socket.segments")" ]
kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null

SCREEN=3840x2160 start_xvfb 4k || exit 1
launch_in "$work" "$work/game.log" "$build/pipwold-fullscreen" || fail "pipwold-fullscreen opens a window"
check "full screen covers the 4K desktop" wait_geometry 3840x2160+0+0
shot
check "black beside the picture" [ "$(rgb 479 1000)" = "0 0 0" ]
check "the picture starts at x 480" [ "$(rgb 480 1000)" != "0 0 0" ]
# F11: the sharp picture, 3x centred (720, 180 to 3120, 1980), remembered for the next run.
xdotool key F11
sleep 0.5
shot
check "F11 shows the sharp picture: black at x 719" [ "$(rgb 719 1000)" = "0 0 0" ]
check "the sharp picture starts at x 720" [ "$(rgb 720 1000)" != "0 0 0" ]
check "the sharp picture ends above y 1980" [ "$(rgb 1900 1980)" = "0 0 0" ]
check "the sharp picture is remembered" grep -qx "fullscreen_picture = sharp" "$XDG_CONFIG_HOME/pipwold/settings"
close_game
launch_in "$work" "$work/game.log" "$build/pipwold-fullscreen" || fail "pipwold-fullscreen opens again"
shot
check "the next run opens with the sharp picture" [ "$(rgb 719 1000)" = "0 0 0" ]
xdotool key F11
sleep 0.5
check "F11 again brings back the filled picture" grep -qx "fullscreen_picture = filled" "$XDG_CONFIG_HOME/pipwold/settings"
close_game
finish scaled
