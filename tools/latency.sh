#!/usr/bin/env bash
# Runs the real game in a private Xvfb and prints how long its input takes to show: from an XTest
# event to the first changed pixel of the window (tools/latency_probe.cpp), median and 90th
# percentile in ms for a cursor move, a hover on the title menu, a key on the menu and a click on
# the map's Quit button. Other builds (older trees) named LABEL=BUILD_DIR are measured in the same
# run, in alternating rounds, so that all meet the same machine. Prints figures, never fails on a
# time. TRIALS (default 60) trials of each kind per build, over ROUNDS (default 2) rounds.
# Full screen: FULLSCREEN=sharp or filled runs pipwold-fullscreen with that picture chosen in its
# settings (an entry LABEL=BUILD_DIR@sharp chooses its own), on an X screen of SCREEN pixels
# (800x600 by default; e.g. SCREEN=3840x2160).
# GAME_CPU=N and X_CPU=N pin the game and the X server to those cores (run the script under taskset
# to keep the probe off them).
# Usage: [FULLSCREEN=sharp|filled] [SCREEN=WxH] tools/latency.sh [--no-build] [LABEL=BUILD_DIR[@MODE] ...]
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
labels=() games=() modes=()
for named in "$@" "this tree=$build"; do
  label=${named%%=*} place=${named#*=} mode=${FULLSCREEN:-}
  if [ "$place" != "${place%@*}" ]; then mode=${place##*@} place=${place%@*}; fi
  dir=$(cd "$place" && pwd) copy=$work/${#labels[@]}
  program=pipwold
  [ -n "$mode" ] && program=pipwold-fullscreen label="$label, full screen $mode"
  mkdir -p "$copy/config/pipwold"
  cp "$dir/$program" "$copy/pipwold"
  ln -s "$(readlink -f "$dir/gamedata")" "$copy/gamedata"
  [ -n "$mode" ] && printf 'fullscreen_picture = %s\n' "$mode" >"$copy/config/pipwold/settings"
  labels+=("$label") games+=("$copy/pipwold") modes+=("$mode")
done
cp "$build/pipwold_latency_probe" "$work/probe"

start_xvfb || exit 1
[ -n "${X_CPU:-}" ] && taskset -a -pc "$X_CPU" "$xvfb_pid" >/dev/null
# The game's settings stay private to the run: the window opens at its default scale.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$XDG_CONFIG_HOME"

# measure INDEX: one round of the probe against that game.
measure() {
  local i=$1 window
  XDG_CONFIG_HOME="$work/$i/config" SETTLE=1.5 launch_in "$work" "$work/game$i.log" "${games[$i]}" ||
    { echo "${labels[$i]}: no window"; cat "$work/game$i.log"; exit 1; }
  [ -n "${GAME_CPU:-}" ] && taskset -a -pc "$GAME_CPU" "$game_pid" >/dev/null
  window=$(xdotool search --name '^Pipwold$' | head -n 1)
  "$work/probe" "$window" "$((trials / rounds))" ${modes[$i]} | sed "s/^/$i /" >>"$work/samples"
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
print("  %-8s" % "" + "".join("%-28s" % name[:27] for name in names))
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
