#!/usr/bin/env bash
# Runs the real game in a private Xvfb, visits every screen with xdotool and prints, for each, the
# CPU share of one core used by the game and by the X server while the player sits idle there,
# beside the floor program (a window that only presents full frames at the retrace) run the same
# way. CPU is the run time the kernel's scheduler counted for every thread of the process
# (/proc/PID/task/*/schedstat, in nanoseconds) over a few seconds; the game's peak resident memory
# (VmHWM) is printed for each scale. Every scale runs in the same X server (by default as large as
# the largest scale's window), the game told its scale by a settings file; the floor is measured
# once, at 1x. A closing table puts every screen's scales side by side, each share beside its 1x
# figure (the game's own CPU, the X server's against S^2 x its 1x share) and the still screens
# beside the floor.
# With SOUND=on the game plays into a private PulseAudio null sink (tools/lib/pulse.sh), every
# screen is reached by moves that make sounds and measured once the sound device has closed itself;
# by default its settings file has sound off.
# SHOTS=DIR keeps a screenshot of every row's screen there.
# The title and the map are also measured with the pointer moving every 5 ms (a hand that never
# rests: build/pipwold_pointer_mover), each row beside the same screen at rest.
# GAME_CPU=N and X_CPU=N pin the game and the X server to those cores (taskset, every thread);
# run the script itself under taskset to keep xdotool and the mover off them. SCREENS=title-map
# stops after the map's rows.
# Usage: [SOUND=on] [ROUNDS=N] [SHOTS=DIR] tools/live-cpu.sh [BUILD_DIR] [SECONDS] [SCALES]   (SCALES: "1 2 3 4" by default)
# ROUNDS=N runs every scale N times, in turn (1 2 3 1 2 3 ...), and the closing table gives each
# figure's median: a busy moment on a shared machine then moves one round, not the table.
# An entry of SCALES may be "sharp" or "filled": pipwold-fullscreen with that picture chosen in its
# settings, on the whole X screen (give SCREEN=WxH, e.g. 3840x2160; 1x windows then share it).
# An entry of SCALES may name another build folder, SCALE:DIR, to run that build's game at that
# scale in the same run (before and after a change, side by side); its rows say DIR's name.
set -u
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
seconds=${2:-5}
scales=${3:-1 2 3 4}
work=$(mktemp -d)
source "$(dirname "$0")/lib/xvfb.sh"
source "$(dirname "$0")/lib/pulse.sh"
trap 'end_pulse; end_session' EXIT
pin() { [ -n "$2" ] && taskset -a -pc "$2" "$1" >/dev/null; return 0; }
largest=$(printf '%s\n' $scales | sed 's/:.*//' | grep -v '[a-z]' | sort -g | tail -n 1)
SCREEN=${SCREEN:-$(awk -v s="$largest" 'BEGIN { printf "%dx%d", 800 * s + 0.999, 600 * s + 0.999 }')} start_xvfb || exit 1
pin "$xvfb_pid" "${X_CPU:-}"
rows="$work/rows"  # "screen|entry|game|xserver", one a row, for the closing table
: >"$rows"
export XDG_CONFIG_HOME="$work/config"
if [ "${SOUND:-off}" = on ]; then start_pulse || exit 1; fi
echo "sound ${SOUND:-off}"

# Nanoseconds on a CPU, all threads of process $1 together. Printed with %.0f: mawk's %d stops at
# 2^31 (2.1 s of CPU), which an X server passes within a minute and the game within a few.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { printf "%.0f\n", ns }'; }
# Prints "game% xserver%" for the last $seconds seconds.
measure() {
  local g0 x0 g1 x1
  g0=$(cpu_ns "$game_pid"); x0=$(cpu_ns "$xvfb_pid")
  sleep "$seconds"
  g1=$(cpu_ns "$game_pid"); x1=$(cpu_ns "$xvfb_pid")
  read -r game_share x_share <<<"$(awk -v g=$((g1 - g0)) -v x=$((x1 - x0)) -v s="$seconds" \
    'BEGIN { printf "%.2f %.2f", g / s / 1e7, x / s / 1e7 }')"
  printf "%6.2f %%   %6.2f %%\n" "$game_share" "$x_share"
}
# Whether process $1 runs: an ended child not yet waited for still answers kill -0.
alive() { [ -n "$1" ] && [ -r "/proc/$1/stat" ] && ! awk '{ exit $3 != "Z" }' "/proc/$1/stat"; }
# With sound on, the sound device is open while the game has a stream on the sink; a still screen
# is measured once the device has closed itself (at most 15 s), as it does after a few quiet seconds.
device_open() { [ -n "$(pactl list short sink-inputs 2>/dev/null)" ]; }
wait_device_closed() {
  [ "${SOUND:-off}" = on ] || return 0
  for _ in $(seq 150); do device_open || break; sleep 0.1; done
}
# The screen a row measured, as SHOTS/LABEL_ROW.png (the floor's window has another name: none).
keep_shot() {
  xdotool search --name '^Pipwold$' >/dev/null 2>&1 || return 0
  mkdir -p "$SHOTS"
  grab && cp "$work/shot.png" "$SHOTS/$(echo "$label $1" | tr -c 'a-zA-Z0-9\n' _).png"
}
# Whether the screen shows the player's green prompt in the battle, or the outcome's dim gold hint.
player_prompt() { grab; convert "$work/shot.png" -crop 600x30+100+552 -depth 8 txt:- | grep -qi "#00FF00"; }
# The battle has been left: the map's parchment, or the backdrop the title and the outcome share.
battle_left() { near "$build/gamedata/map.jpg" 60 300 || near "$build/gamedata/blank.jpg" 10 300; }
outcome_shows() { grab; convert "$work/shot.png" -crop 170x26+585+550 -depth 8 txt:- | grep -qi "#C89632"; }
# A row is only taken while both processes run (and, given a check as $2, while it still holds at
# the row's end); one that ended says so instead of a false 0 %.
row() {
  wait_device_closed
  printf "  %-28s%9s  " "$1" "$label"
  if ! alive "$game_pid"; then
    echo "the game is not running (it ended before this row):"; tail -n 5 "$work/game.log" 2>/dev/null; return
  fi
  alive "$xvfb_pid" || { echo "the X server is not running"; return; }
  measure
  [ -n "${SHOTS:-}" ] && keep_shot "$1"
  if ! alive "$game_pid"; then
    echo "  (the game ended during this row: its figure is not whole)"
  elif [ -n "${2:-}" ] && ! "$2"; then
    echo "  (the screen had changed by the row's end: its figure is left out of the table)"
  else
    echo "$1|$entry|$game_share|$x_share" >>"$rows"
  fi
}

# The game's window: its corner on the screen and its scale, so game pixels can be pointed at.
scale=1 origin_x=0 origin_y=0 window_id="" entry=1 label=1x game_build=$build picture=
# Says so when the window is not the scale's size (the desktop too small for it).
find_window() {
  local width height
  window_id=$(xdotool search --name '^Pipwold$' | head -n 1)
  read -r origin_x origin_y width height <<<"$(xwininfo -id "$window_id" |
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2}
         END {print x, y, w, h}')"
  if [ -n "$picture" ]; then  # full screen: the picture's scale and corner in the window
    read -r scale origin_x origin_y <<<"$(awk -v w="$width" -v h="$height" -v p="$picture" 'BEGIN {
      s = w / 800 < h / 600 ? w / 800 : h / 600; if (p == "sharp") { s = int(s); if (s < 1) s = 1 }
      printf "%s %d %d", s, (w - 800 * s) / 2, (h - 600 * s) / 2 }')"
    return
  fi
  local want
  want=$(awk -v s="$scale" 'BEGIN { printf "%dx%d", 800 * s, 600 * s }')
  [ "${width}x${height}" = "$want" ] || echo "  (the window is ${width}x${height}, not $want: the rows below are not ${scale}x)"
}
# The window pixel at the middle of game pixel ($1, $2).
wx() { awk -v g="$1" -v s="$scale" -v o="$origin_x" 'BEGIN { printf "%d", o + (g + 0.5) * s }'; }
wy() { awk -v g="$1" -v s="$scale" -v o="$origin_y" 'BEGIN { printf "%d", o + (g + 0.5) * s }'; }
move() { xdotool mousemove "$(wx "$1")" "$(wy "$2")"; }

press() { xdotool keydown "$1"; sleep 0.12; xdotool keyup "$1"; sleep 0.4; }
click() { xdotool mousedown 1; sleep 0.12; xdotool mouseup 1; sleep 0.4; }
park() { move "$1" "$2"; sleep 1; }
# The window's picture, brought back to 800x600 game pixels (each block's middle pixel). Only the
# window is read: a whole 4x desktop takes seconds a picture.
grab() {
  local crop=()
  [ -n "$picture" ] && crop=(-crop "$(awk -v s="$scale" -v x="$origin_x" -v y="$origin_y" \
    'BEGIN { printf "%dx%d+%d+%d", 800 * s, 600 * s, x, y }')" +repage)
  xwd -id "$window_id" -silent | convert xwd:- "${crop[@]}" -filter point -resize 800x600\! "$work/shot.png"
}
rgb_at() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1 | sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/'; }
near() {  # whether the screen shows picture $1's pixel at ($2, $3)
  grab
  read -r r1 g1 b1 <<<"$(rgb_at "$work/shot.png" "$2" "$3")"
  read -r r2 g2 b2 <<<"$(rgb_at "$1" "$2" "$3")"
  [ $(( (r1-r2)*(r1-r2) + (g1-g2)*(g1-g2) + (b1-b2)*(b1-b2) )) -le 12 ]
}
# The same screen with the pointer moving every 5 ms around game pixel ($2, $3), the row named $1.
moving_row() {
  [ -x "$build/pipwold_pointer_mover" ] || { echo "  (no $build/pipwold_pointer_mover: no moving-pointer row)"; return; }
  "$build/pipwold_pointer_mover" "$window_id" "$2" "$3" 5 "$(awk -v s="$seconds" 'BEGIN { print s + 1.5 }')" $picture &
  local mover=$!
  sleep 1
  row "$1"
  wait "$mover" 2>/dev/null
  park "$2" "$3"
}
shows_site_name() { grab; convert "$work/shot.png" -crop 300x44+250+476 -depth 8 txt:- | grep -qi "#3C2802"; }

echo "CPU of one core, idle ${seconds} s on each screen:      scale   game     X server"
game_pid=""
"$build/pipwold_floor" 0 >/dev/null 2>&1 &
game_pid=$!
pin "$game_pid" "${GAME_CPU:-}"
sleep 1.5
row "floor (full frame, 70 Hz)"
kill "$game_pid"; wait "$game_pid" 2>/dev/null; game_pid=""
# What the moves themselves cost the X server, with no game: the mover over the bare desktop (its
# own share in the game's column).
if [ -x "$build/pipwold_pointer_mover" ]; then
  "$build/pipwold_pointer_mover" "$(xwininfo -root | awk '/Window id/ {print $4}')" 400 300 5 "$((seconds + 2))" &
  game_pid=$!
  sleep 1
  row "pointer moving, no game"
  wait "$game_pid" 2>/dev/null; game_pid=""
fi

end_game() {
  press Escape
  for _ in $(seq 50); do alive "$game_pid" || break; sleep 0.1; done
  kill "$game_pid" 2>/dev/null
  wait "$game_pid" 2>/dev/null
  game_pid=""
}
# Every screen at one scale (SCREENS=title-map: the title and the map only).
run_screens() {
  mkdir -p "$XDG_CONFIG_HOME/pipwold"
  local program=pipwold
  if [ -n "$picture" ]; then
    program=pipwold-fullscreen
    printf 'fullscreen_picture = %s\nsound = %s\n' "$picture" "${SOUND:-off}" >"$XDG_CONFIG_HOME/pipwold/settings"
  else
    printf 'scale = %s\nsound = %s\n' "$scale" "${SOUND:-off}" >"$XDG_CONFIG_HOME/pipwold/settings"
  fi
  # The same seed every round: the same map, sites and battle at every scale.
  (cd "$work" && exec "$game_build/$program" --seed 1 >"$work/game.log" 2>&1) &
  game_pid=$!
  pin "$game_pid" "${GAME_CPU:-}"
  local opened=""
  for _ in $(seq 100); do
    xdotool search --name '^Pipwold$' >/dev/null 2>&1 && { opened=1; break; }
    alive "$game_pid" || break
    sleep 0.1
  done
  if [ -z "$opened" ]; then
    echo "  ${label}: the game opened no window:"; tail -n 5 "$work/game.log"
    kill "$game_pid" 2>/dev/null; wait "$game_pid" 2>/dev/null; game_pid=""
    return
  fi
  sleep 1.5
  find_window
  park 700 580
  row "title"
  moving_row "title, pointer moving" 700 560
  press Return
  park 790 590
  row "map, no hover"
  moving_row "map, pointer moving" 770 570
  park 790 590
  if [ "${SCREENS:-all}" = title-map ]; then kill "$game_pid"; end_game; return; fi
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
  sleep 2  # the battle's opening message fades out first
  for _ in $(seq 40); do player_prompt && break; sleep 0.3; done  # the opponent may move first
  sleep 2.2  # and then its move's message fades for two seconds, a change every frame
  row "battle, player's turn" player_prompt
  # Pass until the battle ends (a pass answered by a pass is a draw, and the opponent may win).
  # After each pass, wait for the outcome or for the player's green prompt to come back.
  # A press only while the prompt has stood for a moment: a key that lands as the battle ends would
  # leave the outcome at once. Should the outcome still be missed, the map or title shows: no row.
  outcome=""
  for _ in $(seq 30); do
    for _ in $(seq 40); do
      outcome_shows && { outcome=1; break 2; }
      if battle_left; then outcome_shows && outcome=1; break 2; fi  # it may have come since
      player_prompt && { sleep 0.3; player_prompt && ! outcome_shows && break; }
      sleep 0.3
    done
    press space
  done
  park 700 300
  if [ -n "$outcome" ]; then row "outcome" outcome_shows; else echo "  (the outcome was not caught: no row for it)"; fi
  printf "  %-28s%9s  %6s MB\n" "game's peak resident memory" "$label" \
    "$(awk '/VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$game_pid/status")"
  end_game
}

rounds=${ROUNDS:-1}
for round in $(seq "$rounds"); do
  [ "$rounds" -gt 1 ] && echo "round $round of $rounds"
  for entry in $scales; do
    scale=${entry%%:*} label="${entry%%:*}x" game_build=$build picture=""
    case $scale in sharp | filled) picture=$scale label="fs-$scale" ;; esac
    if [ "$entry" != "$scale" ]; then
      game_build=$(cd "${entry#*:}" && pwd) || continue
      label="${label}:$(basename "${entry#*:}")"
    fi
    run_screens
  done
done

# The window that says why the game can't start (here: a font is missing), waiting for a key.
[ "${SCREENS:-all}" = title-map ] || {
mkdir -p "$work/broken"
cp "$build/pipwold" "$work/broken/"
cp -as "$(readlink -f "$build/gamedata")/." "$work/broken/gamedata/"
rm "$work/broken/gamedata/GenR1.ttf"
scale=1 label="1x" entry=1
(cd "$work" && exec "$work/broken/pipwold" >"$work/broken.log" 2>&1) &
game_pid=$!
for _ in $(seq 100); do xdotool search --name '^Pipwold$' >/dev/null 2>&1 && break; sleep 0.1; done
sleep 1.5
row "start-up failure window"
kill -INT "$game_pid"; wait "$game_pid" 2>/dev/null
game_pid=""
}

# The closing table: per screen, each scale's shares, and beside each its ratio to the 1x share;
# the still screens' game share also as a fraction of the floor's.
echo
echo "Side by side (ratio: to the same screen at 1x; X target S^2; floor: the game's share / the floor's;"
echo "each figure the median of $rounds round(s)):"
# The screens that show a still picture while the player waits (the title's strip, a hovered
# site's sign and the battle's prompt move).
still='^(map, no hover|hero choose|hero equip|outcome)$'
awk -F'|' -v scales="$scales" -v still="$still" '
  { key = $1 "|" $2; k = ++taken[key]; games[key, k] = $3; xs[key, k] = $4
    if (!($1 in seen)) { seen[$1] = 1; order[++n] = $1 } }
  END {
    for (key in taken) { share[key] = median(games, key, taken[key]); xshare[key] = median(xs, key, taken[key]) }
    count = split(scales, s, " ")
    floor = share["floor (full frame, 70 Hz)|1"]
    printf "  %-24s", "game"; header()
    for (r = 1; r <= n; r++) {
      name = order[r]; if (name ~ /^floor/) continue
      printf "  %-24s", name
      for (i = 1; i <= count; i++) cell(share, name, s[i])
      if (floor > 0 && name ~ still) {
        worst = 0; for (i = 1; i <= count; i++) if ((name "|" s[i]) in share && share[name "|" s[i]] > worst) worst = share[name "|" s[i]]
        printf "   %.3f x floor", worst / floor
      }
      printf "\n"
    }
    printf "  %-24s", "X server"; header()
    for (r = 1; r <= n; r++) {
      name = order[r]; if (name ~ /^floor/) continue
      printf "  %-24s", name
      for (i = 1; i <= count; i++) cell(xshare, name, s[i])
      printf "\n"
    }
  }
  # The middle figure of the rounds (the mean of the two middle ones for an even count).
  function median(values, key, count,   i, j, v, t) {
    for (i = 1; i <= count; i++) v[i] = values[key, i] + 0
    for (i = 2; i <= count; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return count % 2 ? v[(count + 1) / 2] : (v[count / 2] + v[count / 2 + 1]) / 2
  }
  function header(   i, label) {
    for (i = 1; i <= count; i++) { label = s[i]; sub(/:.*\//, ":", label); sub(/:/, "x:", label); if (label !~ /x/) label = label "x"; printf "%18s", label }
    printf "\n"
  }
  function cell(table, name, entry,   key, base) {
    key = name "|" entry
    if (!(key in table)) { printf "%18s", "-"; return }
    base = table[name "|1"]
    if (entry == "1" || base <= 0) printf "%9.2f %%       ", table[key]
    else printf "%9.2f %% %5.2fx", table[key], table[key] / base
  }' "$rows"
# The moving pointer beside the same screen at rest, per entry (target 1.5x, game and X server each).
echo
echo "Pointer moving every 5 ms / the same screen at rest (median of $rounds round(s); X server, less"
echo "the moves' own cost: its share less the share it took for the moves with no game):"
awk -F'|' '
  { key = $1 "|" $2; k = ++taken[key]; games[key, k] = $3; xs[key, k] = $4; if (!($2 in seen)) { seen[$2] = 1; order[++n] = $2 } }
  function median(values, key, count,   i, j, v, t) {
    for (i = 1; i <= count; i++) v[i] = values[key, i] + 0
    for (i = 2; i <= count; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return count % 2 ? v[(count + 1) / 2] : (v[count / 2] + v[count / 2 + 1]) / 2
  }
  function ratio(table, moving, rest) { return table[rest] > 0 ? table[moving] / table[rest] : 0 }
  END {
    for (key in taken) { g[key] = median(games, key, taken[key]); x[key] = median(xs, key, taken[key]) }
    moves = x["pointer moving, no game|1"] + 0
    for (i = 1; i <= n; i++) {
      e = order[i]
      split("title|title, pointer moving|map, no hover|map, pointer moving", names, "|")
      for (j = 1; j <= 3; j += 2) {
        rest = names[j] "|" e; moving = names[j + 1] "|" e
        if (!(moving in g)) continue
        printf "  %-8s %-24s game %6.2f %% -> %6.2f %% (%.2fx)   X server %6.2f %% -> %6.2f %% (%.2fx; less the moves %.2fx)\n",
               e, names[j], g[rest], g[moving], ratio(g, moving, rest), x[rest], x[moving], ratio(x, moving, rest),
               (x[rest] > 0 ? (x[moving] - moves) / x[rest] : 0)
      }
    }
  }' "$rows"
