#!/usr/bin/env bash
# Counts clipped samples in what the game plays, in a private Xvfb with its sound going to a private
# PulseAudio null sink; parec records the sink's monitor and every sample at full scale
# (|s| >= 32767) counts as clipped. Two runs:
#  - a battle at the fast pace, played live: a new game, the first site joined by a road, Done,
#    a key, then for BATTLE_SECONDS the hero's dice clicked in turn and Space pressed now and then, so
#    that sounds pile up; the count is given for the battle's first 0.7 s and for the whole;
#  - with REPLAY=FILE, that recording replayed with sound instead.
# Prints the counts and the loudest sample as a share of full scale.
# Usage: [BATTLE_SECONDS=8] [REPLAY=FILE] tools/sound-clipping.sh [BUILD_DIR]
set -u
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
seconds=${BATTLE_SECONDS:-8}
work=$(mktemp -d)
source "$(dirname "$0")/lib/xvfb.sh"
source "$(dirname "$0")/lib/pulse.sh"
rec_pid=""
trap '[ -n "$rec_pid" ] && kill "$rec_pid" 2>/dev/null; end_pulse; end_session' EXIT
start_xvfb || exit 1
start_pulse || exit 1
parec -d out.monitor --latency-msec=20 --format=s16le --channels=2 --rate=44100 --raw >"$work/monitor.raw" &
rec_pid=$!
sleep 0.5
offset() { echo $(($(stat -c %s "$work/monitor.raw") / 4)); }  # frames recorded so far
battle_began=0
if [ -n "${REPLAY:-}" ]; then
  replay_file=$(realpath "$REPLAY")
  (cd "$work" && timeout 600 "$build/pipwold" --replay "$replay_file" >"$work/game.log" 2>&1)
  echo "replay of $(basename "$REPLAY") ended with status $?"
else
  launch_in "$work" "$work/game.log" "$build/pipwold" --seed 7 || { echo "no window"; cat "$work/game.log"; exit 1; }
  grab() { xwd -root -silent | convert xwd:- "$work/shot.png"; }  # the window fills the 800x600 screen
  shows_site_name() { grab; convert "$work/shot.png" -crop 300x44+250+476 -depth 8 txt:- | grep -qi "#3C2802"; }
  on_hero_screen() { grab; [ "$(rgb_at "$work/shot.png" 10 300)" = "$(rgb_at "$build/gamedata/blank.jpg" 10 300)" ]; }
  move() { xdotool mousemove "$1" "$2"; }
  click() { xdotool mousedown 1; sleep 0.05; xdotool mouseup 1; }
  press() { xdotool keydown "$1"; sleep 0.05; xdotool keyup "$1"; }
  press f; sleep 0.3      # the fast pace
  press Return; sleep 1   # a new game: the map
  found=""
  for y in 90 138 186 234 282 330 378 426; do
    for x in 180 228 276 324 372 420 468 516 564 612 660; do
      move "$x" "$y"; sleep 0.1
      shows_site_name || continue
      click; sleep 0.4
      on_hero_screen && { found=1; break 2; }
    done
  done
  [ -n "$found" ] || { echo "no site joined to the party's was found"; exit 1; }
  move 715 565; sleep 0.3; click; sleep 0.5  # Done: the equip view
  echo "the battle begins"
  battle_began=$(offset)
  press a                                     # any key: the battle
  end=$(( $(date +%s) + seconds ))
  k=0
  while [ "$(date +%s)" -lt "$end" ]; do
    move $((340 + 90 * (k % 5))) 460; click
    [ $((k % 7)) = 6 ] && press space
    k=$((k + 1)); sleep "${CLICK_GAP:-0.1}"
  done
  press Escape
fi
sleep 1
kill "$rec_pid"; wait "$rec_pid" 2>/dev/null; rec_pid=""
python3 - "$work/monitor.raw" "$battle_began" <<'PY'
import array, sys
raw = open(sys.argv[1], 'rb').read()
samples = array.array('h', raw[: len(raw) // 4 * 4])
began = int(sys.argv[2]) * 2
def clipped(part):
    return sum(1 for s in part if s >= 32767 or s <= -32767)
first = next((i for i in range(began, len(samples)) if abs(samples[i]) > 300), began)
loudest = max((abs(s) for s in samples), default=0)
print(f'{len(samples) // 2 / 44100:.1f} s heard: {clipped(samples)} clipped samples (both channels), '
      f'loudest {loudest / 32768:.3f} of full scale')
if began:
    print(f"the battle's first 0.7 s: {clipped(samples[first:first + int(0.7 * 44100) * 2])} clipped samples")
PY
