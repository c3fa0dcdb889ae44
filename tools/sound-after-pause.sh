#!/usr/bin/env bash
# Measures, on the real game in a private Xvfb and a private PulseAudio, how late the sound of an
# input reaches the sink after the player has been still for a while. Before each input a 50 ms
# 1 kHz marker is played on the sink (paplay --latency-msec=5, left channel only) and the input is
# sent 0.5 s after it; parec --latency-msec=5 records the sink's monitor, and the figure is the time
# from the marker's onset to the game's next onset (heard on the right channel, where the marker
# is silent), less the 0.5 s. The pause is the time without any input before the press.
# Inputs: a key on the map (N, a new map), a click on a text button (Next on the hero screen) and
# a click on a die in battle (pick, then put back). Prints every trial, then the median and the
# 90th percentile per input and pause, and the figure for every pause together.
# PULSE_SET=desktop (the default here) loads the modules of a desktop's sound server; plain loads
# the null sink alone (tools/lib/pulse.sh). RECORD_LATENCY=default records without asking for a
# latency: the sink is then free to run up to 2 s ahead whenever no stream of the game holds it low.
# Usage: [PULSE_SET=desktop|plain] [PAUSES="1 5 30"] [TRIALS=3] [INPUTS="map-key hero-click battle-click"]
#        tools/sound-after-pause.sh [BUILD_DIR]
set -u
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
pauses=${PAUSES:-1 5 30}
trials=${TRIALS:-3}
inputs=${INPUTS:-map-key hero-click battle-click}
export PULSE_SET=${PULSE_SET:-desktop}
work=$(mktemp -d)
source "$(dirname "$0")/lib/xvfb.sh"
source "$(dirname "$0")/lib/pulse.sh"
rec_pid=""
trap '[ -n "$rec_pid" ] && kill "$rec_pid" 2>/dev/null; end_pulse; end_session' EXIT
start_xvfb || exit 1
start_pulse || exit 1
echo "sound server: $PULSE_SET module set ($(pactl list short modules | wc -l) modules)"

python3 - "$work/marker.wav" <<'PY'
import math, struct, sys, wave
rate = 44100
w = wave.open(sys.argv[1], 'wb')
w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate)
frames = b''.join(struct.pack('<hh', int(12000 * math.sin(2 * math.pi * 1000 * i / rate)), 0)
                  for i in range(rate // 20))
w.writeframes(frames)
w.close()
PY

record_latency=(--latency-msec=5)
[ "${RECORD_LATENCY:-5}" = default ] && record_latency=()
parec -d out.monitor "${record_latency[@]}" --format=s16le --channels=2 --rate=44100 --raw >"$work/monitor.raw" &
rec_pid=$!
rec_began=$(date +%s.%N)
sleep 0.5

launch_in "$work" "$work/game.log" ${GAME_ENV:+env $GAME_ENV} "$build/pipwold" || { echo "no window"; cat "$work/game.log"; exit 1; }
window_id=$(xdotool search --name '^Pipwold$' | head -n 1)
grab() { xwd -id "$window_id" -silent | convert xwd:- "$work/shot.png"; }
rgb_at() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1 | sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/'; }
near() {  # whether the screen shows picture $1's pixel at ($2, $3)
  grab
  read -r r1 g1 b1 <<<"$(rgb_at "$work/shot.png" "$2" "$3")"
  read -r r2 g2 b2 <<<"$(rgb_at "$1" "$2" "$3")"
  [ $(( (r1-r2)*(r1-r2) + (g1-g2)*(g1-g2) + (b1-b2)*(b1-b2) )) -le 12 ]
}
shows_site_name() { grab; convert "$work/shot.png" -crop 300x44+250+476 -depth 8 txt:- | grep -qi "#3C2802"; }
player_prompt() { grab; convert "$work/shot.png" -crop 600x30+100+552 -depth 8 txt:- | grep -qi "#00FF00"; }
move() { xdotool mousemove --window "$window_id" "$1" "$2"; }
click() { xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; }
press() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; }
# The game's stream leaves the sink once the device has closed.
wait_device_closed() {
  for _ in $(seq 150); do [ -z "$(pactl list short sink-inputs 2>/dev/null)" ] && return; sleep 0.1; done
}

: >"$work/trials"
# One trial: PAUSE seconds after the last input, the input ACTION; the marker 0.5 s before it.
trial() {
  local input=$1 pause=$2 action=$3
  sleep "$(awk -v p="$pause" 'BEGIN { print p - 0.5 }')"
  paplay --latency-msec=5 -d out "$work/marker.wav" &
  sleep 0.5
  $action
  echo "$input $pause" >>"$work/trials"
  sleep 1.2  # the sound, and the pause before the next marker, stay apart
}
run_trials() {  # INPUT ACTION: every pause, TRIALS times each, the longest pauses first
  local input=$1 action=$2
  for pause in $(printf '%s\n' $pauses | sort -gr); do
    for _ in $(seq "$trials"); do trial "$input" "$pause" "$action"; done
  done
}

map_key() { press n; }
nudged_click() { xdotool mousemove_relative 1 0; sleep "${NUDGE:-0.3}"; click; }
hero_click() { click; }
battle_click() { click; }

wait_device_closed
press Return  # title -> the map
sleep 1
case " $inputs " in *" map-key "*) move 790 590; sleep 0.5; run_trials map-key map_key ;; esac
if [[ " $inputs " == *"-click "* || " $inputs " == *" battle-click "* ]]; then
  found=""
  for y in 90 138 186 234 282 330 378 426; do
    for x in 180 228 276 324 372 420 468 516 564 612 660; do
      move "$x" "$y"; sleep 0.1
      shows_site_name || continue
      click; sleep 0.4
      near "$build/gamedata/blank.jpg" 10 300 && { found=1; break 2; }
    done
  done
  [ -n "$found" ] || { echo "no site joined to the party's was found"; exit 1; }
  move 550 562; sleep 0.5  # Next
  case " $inputs " in *" hero-click "*) run_trials hero-click hero_click ;; esac
  case " $inputs " in *" nudged-click "*) run_trials nudged-click nudged_click ;; esac
  move 715 565; sleep 0.3; click; sleep 0.5  # Done: the equip view
  press a; sleep 2                             # any key: the battle
  for _ in $(seq 60); do player_prompt && break; sleep 0.3; done
  sleep 0.5
  move 340 460; sleep 0.5  # the hero's first die
  case " $inputs " in *" battle-click "*) run_trials battle-click battle_click ;; esac
fi
sleep 1
kill "$rec_pid"; wait "$rec_pid" 2>/dev/null; rec_pid=""
rec_seconds=$(awk -v a="$rec_began" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
grep -i sound "$work/game.log"

python3 - "$work/monitor.raw" "$work/trials" "$rec_seconds" <<'PY'
import statistics, struct, sys
RATE = 44100
raw = open(sys.argv[1], 'rb').read()
n = len(raw) // 4
# A sink that rewinds what it had already sent to its monitor sends that stretch again: the
# recording then holds more than the wall clock, and offsets within it overstate the delay.
print(f'the monitor gave {n / RATE:.2f} s of sound in {float(sys.argv[3]):.2f} s')
pairs = struct.unpack(f'<{2 * n}h', raw[:4 * n])
left, right = pairs[0::2], pairs[1::2]
trials = [line.split() for line in open(sys.argv[2])]

def onsets(loud, gap=0.03):
    """Sample indices where a sound starts after at least `gap` seconds of quiet."""
    found, last = [], -10 ** 9
    for i, is_loud in enumerate(loud):
        if is_loud:
            if i - last > gap * RATE:
                found.append(i)
            last = i
    return found

# The marker is on the left alone; the game plays both channels alike.
markers = onsets([abs(l - r) > 2000 for l, r in zip(left, right)], gap=0.3)
game = onsets([abs(r) > 300 for r in right])
if len(markers) != len(trials):
    print(f'{len(markers)} markers heard for {len(trials)} trials: the figures below pair them in order')
figures = {}
for (input_name, pause), m in zip(trials, markers):
    after = [g for g in game if g > m + 0.1 * RATE]
    ms = (after[0] - m) / RATE * 1000 - 500 if after and after[0] - m < 3.5 * RATE else None
    print(f'  {input_name:13} after {pause:>3} s: ' + (f'{ms:7.1f} ms' if ms is not None else '  no sound heard'))
    figures.setdefault((input_name, pause), []).append(ms)

def p90(values):
    values = sorted(values)
    return values[min(len(values) - 1, int(0.9 * len(values) + 0.999) - 1)]

print('marker to sound, less 0.5 s (ms):   median     p90   heard/trials')
by_pause = {}
for (input_name, pause), values in figures.items():
    heard = [v for v in values if v is not None]
    by_pause.setdefault(pause, []).extend(values)
    if heard:
        print(f'  {input_name:13} after {pause:>3} s   {statistics.median(heard):7.1f} {p90(heard):7.1f}   {len(heard)}/{len(values)}')
for pause, values in sorted(by_pause.items(), key=lambda kv: float(kv[0])):
    heard = [v for v in values if v is not None]
    if heard:
        print(f'  every input   after {pause:>3} s   {statistics.median(heard):7.1f} {p90(heard):7.1f}   {len(heard)}/{len(values)}')
PY
