#!/usr/bin/env bash
# Prints what recordings cost: the worst realistic hour written through the recorder (the pointer
# moving on every frame at a hand's speeds), a real session in a private X server with the pointer
# kept moving by xdotool, scaled to an hour, the committed games per hour, and how fast a headless
# replay runs. Given several build folders (say one of an older commit), it measures each in the
# same run, one after the other, each with the committed games of its own source tree.
# Usage: tools/replay-figures.sh [BUILD_DIR...]   (build by default)
#   SESSION_SECONDS=60  how long the real session moves the pointer
#   KEEP_SESSION=FILE   keeps the last real session's recording
set -uo pipefail  # not -e: the X session helpers test with && and need their own cleanup
cd "$(dirname "$0")/.."
seconds=${SESSION_SECONDS:-60}
work=$(mktemp -d)
source tools/lib/xvfb.sh
trap end_session EXIT
export XDG_CONFIG_HOME="$work/config"
[ $# -gt 0 ] || set -- build

# A smooth path over the map, a new place every 5 ms (faster than the frames, so every frame reads
# a new one), at the speeds of a hand sweeping the screen: two slow sweeps and a quicker wobble.
pointer_path() {  # SECONDS
  awk -v seconds="$1" 'BEGIN {
    pi = 3.14159265; line = ""
    for (i = 0; i < seconds * 200; ++i) {
      t = i * 0.005
      x = int(400 + 300 * sin(2 * pi * t / 6.1) + 60 * sin(2 * pi * t / 1.3))
      y = int(300 + 200 * sin(2 * pi * t / 4.3 + 1) + 40 * cos(2 * pi * t / 0.9))
      line = line " mousemove " x " " y " sleep 0.005"
      if (i % 200 == 199) { print line; line = "" }  # one xdotool per second of the path
    }
    if (line != "") print line
  }'
}

# The map screen recorded while the pointer sweeps it; the recording is $work/session.recording.
real_session() {  # BUILD
  launch_in "$work" "$work/session.log" "$1/pipwold" --record "$work/session.recording" ||
    { echo "pipwold opened no window"; cat "$work/session.log"; return 1; }
  xdotool mousemove 700 500; sleep 0.3
  xdotool keydown Return; sleep 0.12; xdotool keyup Return; sleep 0.5
  local started ended
  started=$(date +%s.%N)
  pointer_path "$seconds" | while read -r moves; do
    # shellcheck disable=SC2086
    xdotool $moves
  done
  ended=$(date +%s.%N)
  xdotool keydown Escape; sleep 0.12; xdotool keyup Escape
  wait_game_exit
  [ "$status" = 0 ] || { echo "the recorded game ended with $status"; cat "$work/session.log"; return 1; }
  echo "  moved the pointer for $(awk -v s="$started" -v e="$ended" 'BEGIN{printf "%.1f", e-s}') s; $(grep '^Recorded:' "$work/session.log")"
}

replay_speed() {  # BUILD NAME RECORDING
  local start end count
  start=$(date +%s.%N)
  "$1/pipwold" --replay "$3" --headless >"$work/replay.log" 2>&1
  end=$(date +%s.%N)
  count=$(sed -n -E 's/^Replayed: ([0-9]+) frames.*/\1/p' "$work/replay.log")
  [ -n "$count" ] || { echo "  $2: not replayed: $(head -n 1 "$work/replay.log")"; return 1; }
  echo "  $2: $count frames in $(awk -v s="$start" -v e="$end" 'BEGIN{printf "%.2f", e-s}') s: $(awk -v s="$start" -v e="$end" -v n="$count" 'BEGIN{printf "%.0f", n/(e-s)}') frames a second$(grep -q '^The replay matches the recording.$' "$work/replay.log" && echo ", matches its recording")"
}

measure() {  # BUILD
  local build source game
  build=$(cd "$1" && pwd)
  source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
  echo "==== $1 (format $(sed -n 's/.*RECORDING_FORMAT = \([0-9]*\);.*/\1/p' "$source/src/replay/replay.h"))"
  echo "(a) the worst realistic hour, through the recorder's frame writer"
  echo "  $("$build/pipwold_recording_size")"
  echo "(b) a real session: ${seconds} s on the map with the pointer always moving, under Xvfb"
  real_session "$build" && echo "  $("$build/pipwold_recording_size" "$work/session.recording" | sed "s|$work/||")"
  if [ -n "${KEEP_SESSION:-}" ]; then cp "$work/session.recording" "$KEEP_SESSION"; fi
  echo "(c) the committed games"
  for game in "$source"/tests/replays/*.recording; do
    echo "  $("$build/pipwold_recording_size" "$game" | sed "s|$source/tests/replays/||")"
  done
  echo "(d) headless replay speed"
  replay_speed "$build" "real session" "$work/session.recording"
  for game in "$source"/tests/replays/*.recording; do replay_speed "$build" "$(basename "$game" .recording)" "$game"; done
}

start_xvfb
for build in "$@"; do measure "$build"; done
