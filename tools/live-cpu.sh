#!/usr/bin/env bash
# Runs the real game in a private Xvfb, visits every screen with xdotool and prints, for each, the
# CPU share of one core used by the game and by the X server while the player sits idle there,
# beside the floor program (a window that only presents full frames at the retrace) run the same
# way. CPU is the run time the kernel's scheduler counted for every thread of the process
# (/proc/PID/task/*/schedstat, in nanoseconds) over a few seconds; the game's peak resident memory
# (VmHWM) is printed for each scale. Every scale runs in the same X server (2560x1920, room for
# 3x), the game told its scale by a settings file; the floor is measured once, at 1x.
# With SOUND=on the game plays into a private PulseAudio null sink (tools/lib/pulse.sh) and every
# screen is reached by moves that make sounds; by default its settings file has sound off.
# Usage: [SOUND=on] tools/live-cpu.sh [BUILD_DIR] [SECONDS] [SCALES]   (SCALES: "1 2 3" by default)
set -u
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
seconds=${2:-5}
scales=${3:-1 2 3}
work=$(mktemp -d)
source "$(dirname "$0")/lib/xvfb.sh"
source "$(dirname "$0")/lib/pulse.sh"
trap 'end_pulse; end_session' EXIT
SCREEN=${SCREEN:-2560x1920} start_xvfb || exit 1
export XDG_CONFIG_HOME="$work/config"
if [ "${SOUND:-off}" = on ]; then start_pulse || exit 1; fi
echo "sound ${SOUND:-off}"

# Nanoseconds on a CPU, all threads of process $1 together.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { printf "%d\n", ns }'; }
# Prints "game% xserver%" for the last $seconds seconds.
measure() {
  local g0 x0 g1 x1
  g0=$(cpu_ns "$game_pid"); x0=$(cpu_ns "$xvfb_pid")
  sleep "$seconds"
  g1=$(cpu_ns "$game_pid"); x1=$(cpu_ns "$xvfb_pid")
  awk -v g=$((g1 - g0)) -v x=$((x1 - x0)) -v s="$seconds" \
    'BEGIN { printf "%6.2f %%   %6.2f %%\n", g / s / 1e7, x / s / 1e7 }'
}
row() { printf "  %-28s%5s  " "$1" "${scale}x"; measure; }

# The game's window: its corner on the screen and its scale, so game pixels can be pointed at.
scale=1 origin_x=0 origin_y=0
find_window() {
  read -r origin_x origin_y <<<"$(xwininfo -id "$(xdotool search --name '^Pipwold$' | head -n 1)" |
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')"
}
# The window pixel at the middle of game pixel ($1, $2).
wx() { awk -v g="$1" -v s="$scale" -v o="$origin_x" 'BEGIN { printf "%d", o + (g + 0.5) * s }'; }
wy() { awk -v g="$1" -v s="$scale" -v o="$origin_y" 'BEGIN { printf "%d", o + (g + 0.5) * s }'; }
move() { xdotool mousemove "$(wx "$1")" "$(wy "$2")"; }

press() { xdotool keydown "$1"; sleep 0.12; xdotool keyup "$1"; sleep 0.4; }
click() { xdotool mousedown 1; sleep 0.12; xdotool mouseup 1; sleep 0.4; }
park() { move "$1" "$2"; sleep 1; }
# The window's picture, brought back to 800x600 game pixels (each block's middle pixel).
grab() {
  local size
  size=$(awk -v s="$scale" 'BEGIN { printf "%dx%d", 800 * s, 600 * s }')
  xwd -root -silent | convert xwd:- -crop "$size+$origin_x+$origin_y" +repage \
    -filter point -resize 800x600\! "$work/shot.png"
}
rgb_at() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1 | sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/'; }
near() {  # whether the screen shows picture $1's pixel at ($2, $3)
  grab
  read -r r1 g1 b1 <<<"$(rgb_at "$work/shot.png" "$2" "$3")"
  read -r r2 g2 b2 <<<"$(rgb_at "$1" "$2" "$3")"
  [ $(( (r1-r2)*(r1-r2) + (g1-g2)*(g1-g2) + (b1-b2)*(b1-b2) )) -le 12 ]
}
shows_site_name() { grab; convert "$work/shot.png" -crop 300x44+250+476 -depth 8 txt:- | grep -qi "#3C2802"; }

echo "CPU of one core, idle ${seconds} s on each screen:  scale   game     X server"
game_pid=""
"$build/pipwold_floor" 0 >/dev/null 2>&1 &
game_pid=$!
sleep 1.5
row "floor (full frame, 70 Hz)"
kill "$game_pid"; wait "$game_pid" 2>/dev/null; game_pid=""

# Every screen at one scale.
run_screens() {
  mkdir -p "$XDG_CONFIG_HOME/pipwold"
  printf 'scale = %s\nsound = %s\n' "$scale" "${SOUND:-off}" >"$XDG_CONFIG_HOME/pipwold/settings"
  (cd "$work" && exec "$build/pipwold" >"$work/game.log" 2>&1) &
  game_pid=$!
  for _ in $(seq 100); do xdotool search --name '^Pipwold$' >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 1.5
  find_window
  park 700 580
  row "title"
  press Return
  park 790 590
  row "map, no hover"
  found=""
  for y in 90 138 186 234 282 330 378 426; do
    for x in 180 228 276 324 372 420 468 516 564 612 660; do
      move "$x" "$y"; sleep 0.1
      shows_site_name || continue
      if [ -z "$found" ]; then sleep 0.5; row "map, site hovered"; found=1; fi
      click
      near "$build/gamedata/blank.jpg" 10 300 && { found=2; break 2; }
    done
  done
  [ "$found" = 2 ] || echo "  (no site joined by a road was found: the rows below are the map)"
  park 700 300
  row "hero choose"
  move 520 587; sleep 0.3; click
  park 700 300
  row "hero equip"
  press a
  park 700 300
  row "battle, player's turn"
  # Pass until the battle ends (a pass answered by a pass is a draw); the outcome shows the backdrop.
  # After each pass, wait for the outcome or for the player's green prompt to come back.
  player_prompt() { grab; convert "$work/shot.png" -crop 600x30+100+552 -depth 8 txt:- | grep -qi "#00FF00"; }
  outcome=""
  for _ in $(seq 30); do
    press space
    for _ in $(seq 40); do
      near "$build/gamedata/blank.jpg" 10 300 && { outcome=1; break 2; }
      player_prompt && break
      sleep 0.3
    done
  done
  [ -n "$outcome" ] || echo "  (the battle did not end: the outcome row below is the battle)"
  park 700 300
  row "outcome"
  printf "  %-28s%5s  %6s MB\n" "game's peak resident memory" "${scale}x" \
    "$(awk '/VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$game_pid/status")"
  press Escape
  for _ in $(seq 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$game_pid" 2>/dev/null
  game_pid=""
}

for scale in $scales; do run_screens; done

# The window that says why the game can't start (here: a font is missing), waiting for a key.
mkdir -p "$work/broken"
cp "$build/pipwold" "$work/broken/"
cp -as "$(readlink -f "$build/gamedata")/." "$work/broken/gamedata/"
rm "$work/broken/gamedata/GenR1.ttf"
(cd "$work" && exec "$work/broken/pipwold" >"$work/broken.log" 2>&1) &
game_pid=$!
for _ in $(seq 100); do xdotool search --name '^Pipwold$' >/dev/null 2>&1 && break; sleep 0.1; done
sleep 1.5
row "start-up failure window"
kill -INT "$game_pid"; wait "$game_pid" 2>/dev/null
game_pid=""
