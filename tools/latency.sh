#!/usr/bin/env bash
# Runs the real game in a private Xvfb and prints how long its input takes to show: from an XTest
# event to the first changed pixel of the window (tools/latency_probe.cpp), median and 90th
# percentile in ms for a cursor move, a hover on the title menu, a key on the menu and a click on
# the map's Quit button. Given a second build folder (an older tree), both games are measured in
# the same run, in alternating rounds, so they meet the same machine. Prints figures, never fails
# on a time.
# Usage: tools/latency.sh [--no-build] [OTHER_BUILD_DIR] [TRIALS] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--no-build" ]; then shift; else bash tools/build.sh >/dev/null; fi
build=$(pwd)/build
other=${1:+$(cd "$1" && pwd)}
trials=${2:-40}
rounds=${3:-2}
[ -x "$build/pipwold_latency_probe" ] || { echo "no $build/pipwold_latency_probe (libxtst-dev missing?)"; exit 1; }
work=$(mktemp -d)
source "$(dirname "$0")/lib/xvfb.sh"
trap end_session EXIT
start_xvfb || exit 1
# The game's settings stay private to the run: the window opens at its default scale.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$XDG_CONFIG_HOME"

# measure LABEL BUILD_DIR: one round of the probe against that build's game.
measure() {
  local label=$1 dir=$2 window
  SETTLE=1.5 launch_in "$work" "$work/$label.log" "$dir/pipwold" || { echo "$label: no window"; cat "$work/$label.log"; exit 1; }
  window=$(xdotool search --name '^Pipwold$' | head -n 1)
  "$build/pipwold_latency_probe" "$window" "$((trials / rounds))" | sed "s/^/$label /" >>"$work/samples"
  kill "$game_pid" 2>/dev/null || true
  wait_game_exit || true  # ended by the signal: its status says so
}

labels=(after)
[ -n "$other" ] && labels=(before after)
for _ in $(seq "$rounds"); do
  [ -n "$other" ] && measure before "$other"
  measure after "$build"
done

python3 - "$work/samples" "${labels[@]}" <<'PY'
import statistics, sys
samples, labels = sys.argv[1], sys.argv[2:]
times, timeouts = {}, {}
for line in open(samples):
    label, kind, value = line.split()
    if value == "timeout":
        timeouts[(label, kind)] = timeouts.get((label, kind), 0) + 1
    else:
        times.setdefault((label, kind), []).append(float(value))

def p90(values):
    ordered = sorted(values)
    return ordered[max(0, -(-9 * len(ordered) // 10) - 1)]  # nearest rank

names = {"before": "before", "after": "this tree"}
print("Input latency, XTest event to the first changed pixel (ms; target median <= 8, p90 <= 16):")
print("  %-8s" % "" + "".join("%-26s" % names[l] for l in labels))
print("  %-8s" % "" + "median   p90   n  missed    " * len(labels))
for kind in ["cursor", "hover", "key", "click"]:
    row = "  %-8s" % kind
    for label in labels:
        values = times.get((label, kind), [])
        if values:
            row += "%6.1f %6.1f %4d %5d      " % (statistics.median(values), p90(values), len(values),
                                                 timeouts.get((label, kind), 0))
        else:
            row += "%-26s" % "   no samples"
    print(row)
PY
