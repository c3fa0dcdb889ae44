#!/usr/bin/env bash
# Measures, on the real game in a private Xvfb with a private PulseAudio null sink, how long a
# sound takes from the key that causes it to the sink, in two cases: the first sound after a
# silence (the sound device closed, the key the only input) and a sound while the device is open
# (the pointer moved just before). Keys and moves are sent with XTest from this script, stamped as
# they leave it; parec records the sink's monitor and each chunk's arrival dates its samples, so
# parec's own delay counts against the game. Prints every event, then min/median/max per case.
# Usage: tools/sound-latency.sh [BUILD_DIR] [ROUNDS]
set -u
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
rounds=${2:-5}
work=$(mktemp -d)
source "$(dirname "$0")/lib/xvfb.sh"
source "$(dirname "$0")/lib/pulse.sh"
trap 'end_pulse; end_session' EXIT
start_xvfb || exit 1
start_pulse || exit 1
SETTLE=1.5 launch_in "$work" "$work/game.log" "$build/pipwold" || { echo "no window"; cat "$work/game.log"; exit 1; }
ROUNDS=$rounds python3 - <<'PY'
import ctypes, os, statistics, struct, subprocess, threading, time

x11 = ctypes.CDLL('libX11.so.6')
xtst = ctypes.CDLL('libXtst.so.6')
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
dpy = x11.XOpenDisplay(None)

RATE = 22050
rec = subprocess.Popen(['parec', '-d', 'out.monitor', '--format=s16le', '--channels=1', f'--rate={RATE}',
                        '--raw', '--latency-msec=5'], stdout=subprocess.PIPE, bufsize=0)
chunks = []  # (arrival time, samples so far)
data = bytearray()
lock = threading.Lock()

def reader():
    while True:
        b = rec.stdout.read(512)
        if not b:
            return
        now = time.monotonic()
        with lock:
            data.extend(b)
            chunks.append((now, len(data) // 2))

threading.Thread(target=reader, daemon=True).start()

def move(x, y):
    xtst.XTestFakeMotionEvent(dpy, -1, x, y, 0)
    x11.XFlush(dpy)

def key(name):
    code = x11.XKeysymToKeycode(dpy, x11.XStringToKeysym(name.encode()))
    t = time.monotonic()
    xtst.XTestFakeKeyEvent(dpy, code, 1, 0)
    x11.XFlush(dpy)
    time.sleep(0.1)
    xtst.XTestFakeKeyEvent(dpy, code, 0, 0)
    x11.XFlush(dpy)
    return t

def heard_after(t_key, threshold=1500, wait=2.0):
    """The time of the first loud sample played after t_key, or None."""
    deadline = time.monotonic() + wait
    while time.monotonic() < deadline:
        time.sleep(0.05)
        with lock:
            snap = list(chunks)
            raw = bytes(data[:len(data) // 2 * 2])
        samples = struct.unpack(f'<{len(raw) // 2}h', raw)
        start = 0
        for ct, n in snap:  # samples that arrived well before the key cannot be its sound
            if ct < t_key - 0.2:
                start = n
        for i in range(start, len(samples)):
            if abs(samples[i]) <= threshold:
                continue
            for ct, n in snap:
                if n > i:
                    st = ct - (n - 1 - i) / RATE
                    break
            if st >= t_key - 0.002:
                return st
    return None

def game_stream_open():
    out = subprocess.run(['pactl', 'list', 'short', 'sink-inputs'], capture_output=True, text=True).stdout
    return bool(out.strip())

def wait_until_closed(limit=15.0):
    begun = time.monotonic()
    while game_stream_open() and time.monotonic() - begun < limit:
        time.sleep(0.1)
    time.sleep(0.3)  # no more samples of the last sound in parec's pipe
    return time.monotonic() - begun

results = {'after a silence (device closed)': [], 'device open (pointer moved)': []}

def measure(case, name):
    t = key(name)
    heard = heard_after(t)
    ms = (heard - t) * 1000 if heard else None
    print(f'  {case:34} {name:7} ' + (f'{ms:6.1f} ms' if ms is not None else '  no sound heard'), flush=True)
    if ms is not None:
        results[case].append(ms)

closed_after = wait_until_closed()
measure('after a silence (device closed)', 'Return')  # title -> a new game
for r in range(int(os.environ['ROUNDS'])):
    wait_until_closed()
    measure('after a silence (device closed)', 'n')   # the map: a new map
    time.sleep(0.5)
    move(780, 580 - r)
    time.sleep(0.3)
    measure('device open (pointer moved)', 'n')
print('summary (ms):          min  median     max   runs')
for case, values in results.items():
    if values:
        print(f'  {case:34} {min(values):6.1f} {statistics.median(values):6.1f} {max(values):6.1f} {len(values):4d}')
closing = []
for x in (700, 720):
    move(x, 500)  # only input: the device opens ahead of a sound and closes unheard
    begun = time.monotonic()
    while not game_stream_open() and time.monotonic() - begun < 2:
        time.sleep(0.02)
    while game_stream_open() and time.monotonic() - begun < 15:
        time.sleep(0.02)
    closing.append(time.monotonic() - begun)
print('after a pointer move the device closes within %s s' % ', '.join(f'{c:.2f}' for c in closing))
rec.terminate()
PY
grep -i sound "$work/game.log"
