#!/usr/bin/env bash
# Prints what recordings cost: the size of an hour of play (the monkey soak's seeded random play,
# which moves the pointer on half of all frames, far more than a person does) and of the committed
# games, and how fast a headless replay runs. Usage: tools/replay-figures.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
seconds=${2:-3600}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
frames=$((seconds * 70))

PIPWOLD_SOAK_RECORDING="$work/monkey.recording" "$build/pipwold_soak" "$frames" 5 >/dev/null 2>&1 || true
bytes=$(wc -c <"$work/monkey.recording")
ticks=$(awk '/^frames$/{on=1; next} on && /^t/{split($1,a,"t"); t=a[2]} on && /^\*/{n+=substr($1,2); s+=t*substr($1,2); next} on && !/^end/{n++; s+=t} END{print s}' "$work/monkey.recording")
echo "monkey play: $frames frames, $ticks ticks ($(awk -v t="$ticks" 'BEGIN{printf "%.1f", t/70/60}') minutes of game time): $bytes bytes"
echo "  per hour of play at 70 frames a second: $(awk -v b="$bytes" -v f="$frames" 'BEGIN{printf "%.0f KB", b/f*252000/1024}')"

replay_speed() {  # NAME RECORDING
  local start end count
  start=$(date +%s.%N)
  "$build/pipwold" --replay "$2" --headless >"$work/replay.log" 2>&1
  end=$(date +%s.%N)
  count=$(sed -n -E 's/^Replayed: ([0-9]+) frames.*/\1/p' "$work/replay.log")
  echo "$1: $(wc -c <"$2") bytes, $count frames replayed headless in $(awk -v s="$start" -v e="$end" 'BEGIN{printf "%.2f", e-s}') s: $(awk -v s="$start" -v e="$end" -v n="$count" 'BEGIN{printf "%.0f", n/(e-s)}') frames a second"
}
replay_speed "monkey play" "$work/monkey.recording"
for game in tests/replays/*.recording; do replay_speed "$(basename "$game" .recording)" "$game"; done
