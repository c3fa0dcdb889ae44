#!/usr/bin/env bash
# Measures, on the real game in a private Xvfb with a private PulseAudio null sink, how long a
# sound takes from the key that causes it to the sink: Return on the title (a new game, the sound
# device still closed) and N on the map (a new map) while the device is open and again after it
# closed itself. parec records the sink's monitor; each chunk's arrival time dates its samples.
# Prints one line per event, in milliseconds.  Usage: tools/sound-latency.sh [BUILD_DIR]
set -u
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
work=$(mktemp -d)
source "$(dirname "$0")/lib/xvfb.sh"
source "$(dirname "$0")/lib/pulse.sh"
trap 'end_pulse; end_session' EXIT
start_xvfb || exit 1
start_pulse || exit 1
SETTLE=1.5 launch_in "$work" "$work/game.log" "$build/pipwold" || { echo "no window"; cat "$work/game.log"; exit 1; }
xdotool mousemove 790 590
python3 - <<'PY'
import subprocess, threading, time, struct

RATE = 22050
rec = subprocess.Popen(['parec', '-d', 'out.monitor', '--format=s16le', '--channels=1', f'--rate={RATE}',
                        '--raw', '--latency-msec=5'], stdout=subprocess.PIPE, bufsize=0)
chunks = []  # (arrival time, samples so far)
data = bytearray()

def reader():
    while True:
        b = rec.stdout.read(1024)
        if not b:
            return
        data.extend(b)
        chunks.append((time.monotonic(), len(data) // 2))

threading.Thread(target=reader, daemon=True).start()
time.sleep(1.0)

def key(name):
    t = time.monotonic()
    subprocess.run(['xdotool', 'keydown', name])
    time.sleep(0.1)
    subprocess.run(['xdotool', 'keyup', name])
    return t

def sample_time(i):
    for t, n in chunks:
        if n > i:
            return t - (n - 1 - i) / RATE
    return None

def first_loud_after(t_key, threshold=1500):
    for t, n in chunks:
        if t >= t_key:
            break
    start = 0
    for ct, n in chunks:
        if ct < t_key:
            start = n
    samples = struct.unpack(f'<{len(data) // 2}h', bytes(data[:len(data) // 2 * 2]))
    for i in range(max(0, start - 2048), len(samples)):
        if abs(samples[i]) > threshold:
            st = sample_time(i)
            if st is not None and st >= t_key - 0.005:
                return st
    return None

events = [('Return', 'new game, sound device closed', 1.5), ('n', 'new map, device open', 1.0),
          ('n', 'new map, device open', 5.0), ('n', 'new map, device closed again', 1.5)]
for name, what, wait in events:
    t = key(name)
    time.sleep(wait)
    heard = first_loud_after(t)
    print(f'  {what:32} ' + (f'{(heard - t) * 1000:6.1f} ms' if heard else '  no sound heard'))
rec.terminate()
PY
