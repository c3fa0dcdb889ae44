#!/usr/bin/env bash
# Runs the real game in a private Xvfb and prints how long its input takes to show: from an XTest
# event to the first changed pixel of the window (tools/latency_probe.cpp), median and 90th
# percentile in ms for a cursor move, a hover on the title menu, a key on the menu and a click on
# the map's Quit button. Other builds (older trees) named LABEL=BUILD_DIR are measured in the same
# run, in alternating rounds, so that all meet the same machine. Prints figures, never fails on a
# time. TRIALS (default 60) trials of each kind per build, over ROUNDS (default 2) rounds.
# Usage: tools/latency.sh [--no-build] [LABEL=BUILD_DIR ...]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--no-build" ]; then shift; else bash tools/build.sh >/dev/null; fi
build=$(pwd)/build
trials=${TRIALS:-60}
rounds=${ROUNDS:-2}
[ -x "$build/pipwold_latency_probe" ] || { echo "no $build/pipwold_latency_probe (libxtst-dev missing?)"; exit 1; }
work=$(mktemp -d)
source "$(dirname "$0")/lib/xvfb.sh"
trap end_session EXIT

# Each game is copied with its gamedata, so a rebuild during the run changes nothing.
labels=() games=()
for named in "$@" "this tree=$build"; do
  label=${named%%=*} dir=$(cd "${named#*=}" && pwd) copy=$work/${#labels[@]}
  mkdir -p "$copy"
  cp "$dir/pipwold" "$copy/pipwold"
  ln -s "$(readlink -f "$dir/gamedata")" "$copy/gamedata"
  labels+=("$label") games+=("$copy/pipwold")
done
cp "$build/pipwold_latency_probe" "$work/probe"

start_xvfb || exit 1
# The game's settings stay private to the run: the window opens at its default scale.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$XDG_CONFIG_HOME"

# measure INDEX: one round of the probe against that game.
measure() {
  local i=$1 window
  SETTLE=1.5 launch_in "$work" "$work/game$i.log" "${games[$i]}" ||
    { echo "${labels[$i]}: no window"; cat "$work/game$i.log"; exit 1; }
  window=$(xdotool search --name '^Pipwold$' | head -n 1)
  "$work/probe" "$window" "$((trials / rounds))" | sed "s/^/$i /" >>"$work/samples"
  kill "$game_pid" 2>/dev/null || true
  wait_game_exit || true  # ended by the signal: its status says so
}

for _ in $(seq "$rounds"); do
  for i in "${!labels[@]}"; do measure "$i"; done
done

python3 - "$work/samples" "${labels[@]}" <<'PY'
import statistics, sys
samples, names = sys.argv[1], sys.argv[2:]
labels = [str(i) for i in range(len(names))]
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

print("Input latency, XTest event to the first changed pixel (ms; target median <= 8, p90 <= 16):")
print("  %-8s" % "" + "".join("%-28s" % name for name in names))
print("  %-8s" % "" + "median   p90    n  missed   " * len(labels))
for kind in ["cursor", "hover", "key", "click"]:
    row = "  %-8s" % kind
    for label in labels:
        values = times.get((label, kind), [])
        if values:
            row += "%6.1f %6.1f %4d %5d       " % (statistics.median(values), p90(values), len(values),
                                                  timeouts.get((label, kind), 0))
        else:
            row += "%-28s" % "   no samples"
    print(row)
PY
