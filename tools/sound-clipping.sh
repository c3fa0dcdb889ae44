#!/usr/bin/env bash
# Counts clipped samples in what the game plays: a committed recording is replayed in a private
# Xvfb with its sound going to a private PulseAudio null sink, parec records the sink's monitor,
# and every sample at full scale (|s| >= 32767) counts as clipped. Prints the count, the loudest
# sample as a share of full scale, and the first seconds of the loudest stretch.
# PACE=fast replays the recording at the fast pace (its battles then play out otherwise: the
# replay's end check fails, but every sound it makes still counts).
# Usage: [PACE=fast] tools/sound-clipping.sh [BUILD_DIR] [RECORDING]
set -u
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
recording=$(realpath "${2:-$(dirname "$0")/../tests/replays/won_small_map.recording}")
work=$(mktemp -d)
source "$(dirname "$0")/lib/xvfb.sh"
source "$(dirname "$0")/lib/pulse.sh"
rec_pid=""
trap '[ -n "$rec_pid" ] && kill "$rec_pid" 2>/dev/null; end_pulse; end_session' EXIT
start_xvfb || exit 1
start_pulse || exit 1
sed -E "s/^pace .*/pace ${PACE:-normal}/" "$recording" >"$work/replay.recording"
parec -d out.monitor --latency-msec=20 --format=s16le --channels=2 --rate=44100 --raw >"$work/monitor.raw" &
rec_pid=$!
sleep 0.5
(cd "$work" && timeout 300 "$build/pipwold" --replay "$work/replay.recording" >"$work/game.log" 2>&1)
echo "replay of $(basename "$recording") at ${PACE:-normal} pace ended with status $?"
sleep 1
kill "$rec_pid"; wait "$rec_pid" 2>/dev/null; rec_pid=""
python3 - "$work/monitor.raw" <<'PY'
import array, sys
samples = array.array('h', open(sys.argv[1], 'rb').read()[: (len(open(sys.argv[1], 'rb').read()) // 4) * 4])
clipped = sum(1 for s in samples if s >= 32767 or s <= -32767)
loudest = max((abs(s) for s in samples), default=0)
print(f'{len(samples) // 2 / 44100:.1f} s heard: {clipped} clipped samples (both channels), '
      f'loudest {loudest / 32768:.3f} of full scale')
PY
