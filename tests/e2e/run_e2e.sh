#!/usr/bin/env bash
# End-to-end: runs the real programs in a private Xvfb from another working directory, types and
# clicks with xdotool, and checks pixels of screenshots. Usage: run_e2e.sh BUILD_DIR
set -u
build=$(cd "${1:?build directory}" && pwd)
work=$(mktemp -d)

source "$(dirname "$0")/../../tools/lib/xvfb.sh"
source "$(dirname "$0")/../lib/checks.sh"
trap end_session EXIT

# Starts a program from $work (not its own folder) and waits for its window.
launch() { launch_in "$work" "$work/out.log" "$@"; }

press() { xdotool keydown "$1"; sleep 0.12; xdotool keyup "$1"; sleep 0.4; }
click_at() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool mousedown 1; sleep 0.12; xdotool mouseup 1; sleep 0.5; }
shot() { xwd -root -silent | convert xwd:- "$work/$1.png"; }
# Whether a colour (#RRGGBB) appears in a rectangle (x y w h) of a screenshot.
has_colour() { convert "$work/$1.png" -crop "${4}x${5}+$2+$3" -depth 8 txt:- | grep -qi "$6"; }
# Whether the screenshot shows a picture's pixel at (x, y), within a small tolerance for JPEG decoders.
shows_picture_pixel() {
  read -r r1 g1 b1 <<<"$(rgb_at "$work/$1.png" "$3" "$4")"
  read -r r2 g2 b2 <<<"$(rgb_at "$2" "$3" "$4")"
  local d=$(( (r1-r2)*(r1-r2) + (g1-g2)*(g1-g2) + (b1-b2)*(b1-b2) ))
  [ "$d" -le 12 ]
}

# Whether the map screen shows a hovered site's name (its dark one-bit outline, (60, 40, 2)).
shows_site_name() { xwd -root -silent | convert xwd:- -crop 300x44+250+476 -depth 8 txt:- | grep -qi "#3C2802"; }

# Walks the mouse over the site area in steps smaller than a site's 64-pixel hover box and clicks
# every site it finds until one joined by a road opens the hero screen.
start_encounter() {
  for y in 90 138 186 234 282 330 378 426; do
    for x in 180 228 276 324 372 420 468 516 564 612 660; do
      xdotool mousemove "$x" "$y"; sleep 0.1
      shows_site_name || continue
      xdotool mousedown 1; sleep 0.12; xdotool mouseup 1; sleep 0.3
      shot encounter
      shows_picture_pixel encounter "$build/gamedata/blank.jpg" 10 300 && return 0
    done
  done
  return 1
}

gold="#FFC832"        # the title and menu highlight (255, 200, 50)
quit_blue="#64DCFA"   # the map's Quit button (100, 220, 250)
prev_next="#E6E6E6"   # the hero screen's Prev and Next (230, 230, 230)
done_x=715 done_y=565  # the middle of the hero screen's Done button

# The end line of a recording run or a replay, without its first word: "N frames, last frame's hash H".
run_end() { sed -n -E 's/^(Recorded|Replayed): //p' "$1"; }

# What pipwold recorded while it was played replays headless to the same last frame.
replays_headless() {  # RECORDING LOG_OF_THE_RECORDING_RUN
  local recorded replayed
  recorded=$(run_end "$2")
  "$build/pipwold" --replay "$1" --headless >"$work/replay.log" 2>&1
  replayed=$(run_end "$work/replay.log")
  [ -n "$recorded" ] && [ "$recorded" = "$replayed" ] &&
    pass "the recording of what was played replays headless to the same last frame ($recorded)" ||
    fail "headless replay: recorded '$recorded', replayed '$replayed'"
}

play_windowed() {
  launch "$build/pipwold" --record "$work/played.recording" || { fail "pipwold opens a window"; cat "$work/out.log"; return; }
  pass "pipwold opens a window from another working directory"
  xdotool mousemove 700 500; sleep 0.3
  shot title
  has_colour title 200 40 400 130 "$gold" && pass "title drawn in gold" || fail "title drawn in gold"
  shows_picture_pixel title "$build/gamedata/blank.jpg" 10 300 && pass "title shows the backdrop" \
    || fail "title shows the backdrop"
  press Return
  shot map
  has_colour map 150 20 100 30 "$quit_blue" && pass "Enter starts a game on the map" || fail "Enter starts a game on the map"
  has_colour map 200 40 400 130 "$gold" && fail "title gone after Enter" || pass "title gone after Enter"
  shows_picture_pixel map "$build/gamedata/map.jpg" 790 590 && pass "the map picture is shown" \
    || fail "the map picture is shown"
  click_at 200 33
  xdotool mousemove 700 500; sleep 0.3
  shot back
  has_colour back 200 40 400 130 "$gold" && pass "Quit click returns to the title" || fail "Quit click returns to the title"
  click_at 400 215                 # the menu's first row, "Small Map"
  shot clicked
  has_colour clicked 150 20 100 30 "$quit_blue" && pass "a click on a map-size row starts a game" \
    || fail "a click on a map-size row starts a game"
  if start_encounter; then
    pass "a click on a site joined by a road opens the hero screen"
    has_colour encounter 340 550 260 30 "$prev_next" && pass "the hero screen shows Prev and Next" \
      || fail "the hero screen shows Prev and Next"
    click_at "$done_x" "$done_y"
    xdotool mousemove 790 590; sleep 0.3
    shot equip
    has_colour equip 340 550 260 30 "$prev_next" && fail "Done opens the equip view" || pass "Done opens the equip view"
    click_at "$done_x" "$done_y"
    xdotool mousemove 790 590; sleep 0.3
    shot battle
    shows_picture_pixel battle "$build/gamedata/bg_temp.jpg" 10 250 && pass "Done on the equip view starts the battle" \
      || fail "Done on the equip view starts the battle"
  else
    fail "a click on a site joined by a road opens the hero screen"
  fi
  press Escape
  wait_game_exit
  [ "$status" = 0 ] && pass "Escape in battle ends pipwold with status 0" || fail "Escape ends pipwold with status 0 (got $status)"
  replays_headless "$work/played.recording" "$work/out.log"
}

# A short game recorded, then replayed in the window while the mouse and keys do other things:
# the replay reads none of them and ends on the recorded last frame, as the headless one does.
replay_in_window() {
  launch "$build/pipwold" --seed 12 --record "$work/short.recording" || { fail "pipwold --record opens"; return; }
  xdotool mousemove 700 500; sleep 0.3
  press Return
  click_at 200 33
  press Escape
  wait_game_exit
  cp "$work/out.log" "$work/short.log"
  local recorded replayed
  recorded=$(run_end "$work/short.log")
  launch "$build/pipwold" --replay "$work/short.recording" || { fail "pipwold --replay opens a window"; return; }
  xdotool mousemove 400 215 mousedown 1; sleep 0.12; xdotool mouseup 1 key space Down
  wait_game_exit
  replayed=$(run_end "$work/out.log")
  [ "$status" = 0 ] && [ -n "$recorded" ] && [ "$recorded" = "$replayed" ] &&
    pass "a replay in the window ignores the live mouse and keys and ends on the recorded frame ($recorded)" ||
    fail "window replay: status $status, recorded '$recorded', replayed '$replayed'"
  replays_headless "$work/short.recording" "$work/short.log"
}

play_fullscreen() {
  launch "$build/pipwold-fullscreen" || { fail "pipwold-fullscreen opens"; cat "$work/out.log"; return; }
  xdotool mousemove 700 500; sleep 0.3
  shot full
  has_colour full 200 40 400 130 "$gold" && pass "full-screen title drawn" || fail "full-screen title drawn"
  press Escape
  wait_game_exit
  [ "$status" = 0 ] && pass "Escape ends pipwold-fullscreen with status 0" ||
    fail "pipwold-fullscreen exit status (got $status); $(tail -n 3 "$work/out.log")"
}

# Starts a copy of the game whose gamedata lacks one file, from /, and waits for its window.
launch_broken() {
  rm -rf "$work/broken"
  mkdir -p "$work/broken"
  cp "$build/pipwold" "$work/broken/"
  cp -rL "$build/gamedata" "$work/broken/gamedata"
  rm "$work/broken/gamedata/$1"
  launch_in / "$work/broken.log" timeout 60 "$work/broken/pipwold"
}

failure_white="#FFFFFF"   # the failure screen's message
failure_dark="#181424"    # its background (24, 20, 36)

# A start-up failure is shown in the window too, until a key or a click; the status stays 1 and
# the console names the file. Without the body font the window falls back on Allegro's own font.
start_up_failure_shown() {
  local file=$1 how=$2  # $3: key or click, what closes it
  if ! launch_broken "$file"; then
    wait_game_exit
    fail "missing $file: no window; status $status, output: $(cat "$work/broken.log")"
    return
  fi
  # The window opens before loading fails: wait for the message rather than a fixed time, since a
  # loaded machine may take seconds to get there.
  local shown=no
  for _ in $(seq 40); do
    shot "failure_$file"
    has_colour "failure_$file" 0 0 40 40 "$failure_dark" && has_colour "failure_$file" 200 40 400 60 "$gold" &&
      has_colour "failure_$file" 60 140 680 100 "$failure_white" && { shown=yes; break; }
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.25
  done
  [ "$shown" = yes ] && pass "missing $file: the window says the game can't start ($how)" ||
    fail "missing $file: the window shows no failure message"
  if [ "$3" = click ]; then click_at 400 300; else press Return; fi
  wait_game_exit
  if [ "$status" = 1 ] && grep -q "$file" "$work/broken.log"; then
    pass "missing $file: a $3 closes the message; status 1, the console names the file"
  else
    fail "missing $file: status $status, output: $(cat "$work/broken.log")"
  fi
}

no_display() {
  output=$(cd / && env -u DISPLAY timeout 20 "$build/pipwold" 2>&1)
  status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 124 ] && echo "$output" | grep -q "display"; then
    pass "without an X display the game says so and ends with status $status"
  else
    fail "no display: status $status, output: $output"
  fi
}

no_display
start_xvfb || exit 1
play_windowed
replay_in_window
play_fullscreen
start_up_failure_shown GenR1.ttf "Allegro's font" key
start_up_failure_shown heros.xml "the game's font" click
finish end-to-end
