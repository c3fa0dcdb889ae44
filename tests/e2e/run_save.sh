#!/usr/bin/env bash
# End-to-end: the run survives the program's end. Plays onto the hero screen, leaves with Escape,
# starts again and continues onto the same picture; then ends a battle by SIGTERM, SIGHUP, kill -9
# and the X server's death and continues each; a cut save is set aside with one line; a recording
# run (gentle start on) neither offers nor touches the save, and replays alike.
# Usage: run_save.sh BUILD_DIR [SHOTS_DIR] (SHOTS_DIR keeps the title's and hero screen's pictures)
set -u
build=$(cd "${1:?build directory}" && pwd)
shots=${2:-}
work=$(mktemp -d)

source "$(dirname "$0")/../../tools/lib/xvfb.sh"
source "$(dirname "$0")/../lib/checks.sh"
trap end_session EXIT
export XDG_CONFIG_HOME="$work/config" KEEP_SAVES=1
save="$XDG_DATA_HOME/pipwold/run.save"

launch() { launch_in "$work" "$work/out.log" "$build/pipwold" "$@"; }
press() { xdotool keydown "$1"; sleep 0.12; xdotool keyup "$1"; sleep 0.4; }
shot() { xwd -root -silent | convert xwd:- "$work/$1.png"; }
# The band of the title where Continue stands, one row above the map sizes.
continue_band() { convert "$work/$1.png" -crop 220x30+290+170 +repage "$work/$1-band.png"; }
same_picture() { [ "$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1)" = 0 ]; }
bands_differ() { ! same_band "$1" "$2"; }
same_band() { continue_band "$1"; continue_band "$2"; [ "$(compare -metric AE "$work/$1-band.png" "$work/$2-band.png" null: 2>&1)" = 0 ]; }
shows_site_name() { xwd -root -silent | convert xwd:- -crop 300x44+250+476 -depth 8 txt:- | grep -qi "#3C2802"; }
# Allegro learns where the pointer is from its first move: both pictures get the same corner.
park_pointer() { xdotool mousemove 780 580; sleep 0.2; xdotool mousemove 790 590; sleep 0.4; }
time_played() { awk '/^figures /{print $7}' "$1"; }
saved_screen() { sed -n 's/^screen //p' "$save"; }
# Every fighter's dice as saved (size, value, captured): what a continued battle must keep; the
# target marks and a marked die's lift follow the pointer and the turn.
saved_dice() {
  awk '/^(hero|enemy) [0-9]/ { line = $1 " " $2; for (i = 3; i <= NF; i += 7) line = line " " $i "/" $(i+1) "/" $(i+2); print line }' "$save"
}

start_encounter() {
  for y in 90 138 186 234 282 330 378 426; do
    for x in 180 228 276 324 372 420 468 516 564 612 660; do
      xdotool mousemove "$x" "$y"; sleep 0.1
      shows_site_name || continue
      xdotool mousedown 1; sleep 0.12; xdotool mouseup 1; sleep 0.4
      [ "$(saved_screen 2>/dev/null)" = 3 ] && return 0
    done
  done
  return 1
}

start_xvfb || exit 1
xdotool mousemove 790 590

# 1. Onto the hero screen, Escape, start again: Continue lands on the same screen.
launch || { fail "no window"; finish "save and continue"; }
shot title_without_save
press Return
check "the new game is saved on the map" test "$(saved_screen)" = 1
start_encounter; check "an encounter opens the hero screen and is saved there" test "$(saved_screen)" = 3
park_pointer
shot hero_before
press Escape; wait_game_exit
check "Escape ends the game (status $status)" test "$status" = 0
check "the run is kept on the hero screen" test "$(saved_screen)" = 3
launch || fail "no window the second time"
shot title_with_save
check "the title offers Continue, one row above the map sizes" bands_differ title_without_save title_with_save
press Return; park_pointer
shot hero_after
check "Continue lands on the same hero screen, pixel for pixel" same_picture hero_before hero_after

# 2. Into the battle, ended by SIGTERM; continued, ended by SIGHUP: the same dice each time.
press space; sleep 0.3
kill -TERM "$game_pid"; wait_game_exit
check "SIGTERM ends the game with 143 (got $status)" test "$status" = 143
check "the battle is kept" test "$(saved_screen)" = 2
saved_dice >"$work/dice_term"
launch; press Return; sleep 0.2
kill -HUP "$game_pid"; wait_game_exit
check "SIGHUP ends the game with 129 (got $status)" test "$status" = 129
check "the battle is kept through SIGHUP" test "$(saved_screen)" = 2
saved_dice >"$work/dice_hup"
check "the continued battle kept its dice: no re-roll" diff "$work/dice_term" "$work/dice_hup"

# 3. kill -9 in the battle: the save of the screen's start stays whole and continues.
launch; press Return
kill -9 "$game_pid"; wait_game_exit
launch; sleep 0.3
check "after kill -9 the save is read without complaint" bash -c "! grep -q 'set aside' '$work/out.log'"
press Return
press Escape; wait_game_exit
check "the battle continued after kill -9" test "$(saved_screen)" = 2

# 4. A cut save: one line naming the file, set aside, a title as with no save.
head -c 300 "$save" >"$work/cut" && cp "$work/cut" "$save"
launch
shot title_after_cut
check "a cut save is reported in one line naming the file" test "$(grep -c "run.save: it is cut short.*set aside as .*run.save.bad-" "$work/out.log")" = 1
check "the cut save is kept beside, renamed" cmp -s "$work/cut" "$(ls "$XDG_DATA_HOME"/pipwold/run.save.bad-* | head -n 1)"
check "the title after a cut save has no Continue" same_band title_without_save title_after_cut
press Return  # a new game: the save is written afresh
press Escape; wait_game_exit
cp "$save" "$work/kept_save"

# 5. A recording run (with the gentle start on): no Continue, the save untouched, and its replay,
# which never reads the settings' gentle start, begins as the recording did.
mkdir -p "$XDG_CONFIG_HOME/pipwold" && echo "gentle_start = on" >"$XDG_CONFIG_HOME/pipwold/settings"
launch --record "$work/run.recording" --seed 7
shot title_recording
check "a recording run offers no Continue" same_band title_without_save title_recording
press Return; press Escape; wait_game_exit
check "a recording run leaves the player's save as it was" cmp -s "$work/kept_save" "$save"
recorded=$(sed -n -E 's/^Recorded: //p' "$work/out.log")
"$build/pipwold" --replay "$work/run.recording" --headless >"$work/replay.log" 2>&1
check "the recording replays to the same last frame" test -n "$recorded" -a "$recorded" = "$(sed -n -E 's/^Replayed: //p' "$work/replay.log")"
check "the replay leaves the save as it was" cmp -s "$work/kept_save" "$save"
check "the recording says it began with the gentle start" grep -qx "start gentle" "$work/run.recording"
rm "$XDG_CONFIG_HOME/pipwold/settings"

# 6. The X server dies under the continued run: the run is written on the way out, whole.
launch; press Return; sleep 0.5
cp "$save" "$work/at_continue"
sleep 1
kill -9 "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=""
wait_game_exit
check "the lost display ends the game with 1 (got $status)" test "$status" = 1
check "the run is written as the display goes (its time played moved on)" \
  test "$(time_played "$save")" -gt "$(time_played "$work/at_continue")"
check "the run written as the display went is whole" bash -c "tail -n 1 '$save' | grep -q '^check '"

if [ -n "$shots" ]; then
  mkdir -p "$shots" && cp "$work"/title_with_save.png "$work"/title_without_save.png "$work"/hero_after.png "$shots"/
fi
finish "save and continue"
