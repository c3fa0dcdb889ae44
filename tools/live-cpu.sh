#!/usr/bin/env bash
# Runs the real game in a private Xvfb, visits every screen with xdotool and prints, for each, the
# CPU share of one core used by the game and by the X server while the player sits idle there,
# beside the floor program (a window that only presents full frames at the retrace) run the same
# way. At each scale the walk is made twice, with sound off and with sound on (the game plays into
# a private PulseAudio null sink, tools/lib/pulse.sh); with sound on each screen is measured once
# the sound device has closed itself, as it does on a still screen, and how long after the last
# input that took is printed. CPU is the run time the kernel's scheduler counted for every thread
# of the process (/proc/PID/task/*/schedstat, in nanoseconds) over a few seconds; the game's peak
# resident memory (VmHWM) is printed for each run. Every scale runs in the same X server
# (2560x1920, room for 3x), the game told its scale and sound by a settings file; the floor is
# measured once, at 1x.
# Usage: tools/live-cpu.sh [BUILD_DIR] [SECONDS] [SCALES]   (SCALES: "1 2 3" by default)
set -u
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
seconds=${2:-5}
scales=${3:-1 2 3}
work=$(mktemp -d)
source "$(dirname "$0")/lib/xvfb.sh"
source "$(dirname "$0")/lib/pulse.sh"
trap 'end_pulse; end_session' EXIT
SCREEN=${SCREEN:-2560x1920} start_xvfb || exit 1
start_pulse || exit 1

# Nanoseconds on a CPU, all threads of process $1 together.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { printf "%.0f\n", ns }'; }  # %d stops at 2^31 in mawk
# The threads of process $1, by id.
threads() { ls /proc/"$1"/task 2>/dev/null | tr '\n' ' '; }
# Prints "game% xserver%" for the next $seconds seconds. A thread that ends takes its time with it,
# so a measurement in which the game's threads changed is made again (at most twice more).
measure() {
  local g0 x0 g1 x1 t0 try
  for try in 1 2 3; do
    t0=$(threads "$game_pid")
    g0=$(cpu_ns "$game_pid"); x0=$(cpu_ns "$xvfb_pid")
    sleep "$seconds"
    g1=$(cpu_ns "$game_pid"); x1=$(cpu_ns "$xvfb_pid")
    [ "$t0" = "$(threads "$game_pid")" ] && break
  done
  awk -v g=$((g1 - g0)) -v x=$((x1 - x0)) -v s="$seconds" -v same="$([ "$t0" = "$(threads "$game_pid")" ] && echo 1)" \
    'BEGIN { printf "%5.2f %%  %5.2f %%%s", g / s / 1e7, x / s / 1e7, same ? "" : " (threads changed)" }'
}
# The sound device is open while the game has a stream on the sink.
device_open() { [ -n "$(pactl list short sink-inputs 2>/dev/null)" ]; }
# Waits (at most 15 s) for the device to close; prints how long after the last input it closed.
now() { date +%s.%N; }
last_input=$(now)
wait_device_closed() {
  for _ in $(seq 150); do device_open || break; sleep 0.1; done
  awk -v a="$last_input" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'
}
declare -A figures waits memory
order=()
row() {
  local name="$1 ${scale}x"
  [ "$sound" = on ] && waits[$name]=$(wait_device_closed)
  [ "$sound" = off ] && order+=("$name")
  figures[$name,$sound]=$(measure)
}

# The game's window: its corner on the screen and its scale, so game pixels can be pointed at.
scale=1 origin_x=0 origin_y=0
find_window() {
  read -r origin_x origin_y <<<"$(xwininfo -id "$(xdotool search --name '^Pipwold$' | head -n 1)" |
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')"
}
# The window pixel at the middle of game pixel ($1, $2).
wx() { awk -v g="$1" -v s="$scale" -v o="$origin_x" 'BEGIN { printf "%d", o + (g + 0.5) * s }'; }
wy() { awk -v g="$1" -v s="$scale" -v o="$origin_y" 'BEGIN { printf "%d", o + (g + 0.5) * s }'; }
move() { xdotool mousemove "$(wx "$1")" "$(wy "$2")"; last_input=$(now); }

press() { xdotool keydown "$1"; sleep 0.12; xdotool keyup "$1"; last_input=$(now); sleep 0.4; }
click() { xdotool mousedown 1; sleep 0.12; xdotool mouseup 1; last_input=$(now); sleep 0.4; }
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

echo "CPU of one core, idle ${seconds} s on each screen"
game_pid=""
"$build/pipwold_floor" 0 >/dev/null 2>&1 &
game_pid=$!
sleep 1.5
floor=$(measure)
kill "$game_pid"; wait "$game_pid" 2>/dev/null; game_pid=""

# Every screen at one scale.
run_screens() {
  mkdir -p "$XDG_CONFIG_HOME/pipwold"
  printf 'scale = %s\nsound = %s\n' "$scale" "$sound" >"$XDG_CONFIG_HOME/pipwold/settings"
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
  press F1
  park 790 590
  row "rules page (F1) over the map"
  press a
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
  [ "$found" = 2 ] || echo "  (${scale}x, sound $sound: no site joined by a road was found: the rows below are the map)"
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
  [ -n "$outcome" ] || echo "  (${scale}x, sound $sound: the battle did not end: the outcome row below is the battle)"
  park 700 300
  row "outcome"
  kill -0 "$game_pid" 2>/dev/null || { echo "  (${scale}x, sound $sound: the game ended early)"; tail -n 5 "$work/game.log"; }
  memory[${scale}x,$sound]=$(awk '/VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$game_pid/status")
  press Escape
  for _ in $(seq 50); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$game_pid" 2>/dev/null
  game_pid=""
}

for scale in $scales; do
  for sound in off on; do run_screens; done
done

# The game's share as a part of the floor's game share.
of_floor() { awk -v g="$1" -v f="$floor" 'BEGIN { split(g, a, " "); split(f, b, " "); if (a[1] != "" && b[1] > 0) printf "%.3f", a[1] / b[1] }'; }
printf "  %-33s %-17s %-17s %-9s %s\n" "" "sound off" "sound on" "on/floor" "sound on: device closed"
printf "  %-33s %-17s %-17s %-9s %s\n" "" "game    X server" "game    X server" "(game)" "after the last input"
printf "  %-33s %s\n" "floor (full frame, 70 Hz) 1x" "$floor"
for name in "${order[@]}"; do
  on=${figures[$name,on]:-}
  printf "  %-33s %-17s %-17s %-9s %s s\n" "$name" "${figures[$name,off]:-}" "$on" "$(of_floor "$on")" "${waits[$name]:-?}"
done
for scale in $scales; do
  printf "  %-33s %s MB / %s MB\n" "peak resident memory ${scale}x" "${memory[${scale}x,off]:-?}" "${memory[${scale}x,on]:-?}"
done
