#!/usr/bin/env bash
# Builds and runs the benchmarks and prints, in one run: each screen's frame work beside one
# full-frame memory blit, the worst frame of a scripted run through every screen (in a process of
# its own, so that its new game is the first), load_jpeg_masked beside a plain libjpeg-turbo
# decode, map generation for the three sizes, and (in a private Xvfb) the game's start-up beside
# its floor program.
# They print figures and never fail on a time. BESIDE=BUILD_DIR adds that build's start-up probe
# (an older tree), interleaved with the others. Usage: tools/bench.sh [--no-build] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--no-build" ]; then shift; else bash tools/build.sh >/dev/null; fi
runs=${1:-15}
build=$(pwd)/build
work=$(mktemp -d)
source "$(dirname "$0")/lib/xvfb.sh"
trap end_session EXIT

"$build/pipwold_bench" --benchmark_min_time=0.3 --benchmark_out="$work/bench.json" \
  --benchmark_filter='BM_FullFrameBlit|BM_Frame|BM_Whole|BM_LoadJpegMasked|BM_PlainLibjpegDecode|BM_MapGenerate/' \
  >"$work/bench.log" 2>&1 || { cat "$work/bench.log"; exit 1; }
"$build/pipwold_bench" --benchmark_filter='BM_WorstFrame' --benchmark_out="$work/worst.json" \
  >"$work/worst.log" 2>&1 || { cat "$work/worst.log"; exit 1; }

# Start-up: exec to exit of the game's start-up plus its first frame, and of the floor program
# showing one frame, interleaved so both meet the same machine.
start_xvfb || exit 1

python3 - "$build" "$runs" "$work/bench.json" "$work/worst.json" "${BESIDE:-}" <<'PY'
import json, statistics, subprocess, sys, time
build, runs, results, worst_results, beside = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]

def timed(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, cwd="/")
    return (time.perf_counter() - start) * 1000.0

game, floor, other = [], [], []
for _ in range(runs):
    game.append(timed([build + "/pipwold_startup_probe"]))
    floor.append(timed([build + "/pipwold_floor", "1"]))
    if beside:
        other.append(timed([beside + "/pipwold_startup_probe"]))

data = {b["name"]: b for b in json.load(open(results))["benchmarks"]}
def ms(name):
    b = data[name]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["real_time"] * scale

blit = ms("BM_FullFrameBlit")
print("Frame work (draw + present into memory + input + clock), headless, idle on each screen;")
print("and, beside it, the screen drawn whole (a frame in which what it shows changes):")
print(f"  {'one full-frame memory blit':28s} {blit:8.3f} ms")
screens = [("Title", "title"), ("Map", "map, no hover"), ("MapHovered", "map, site hovered"),
           ("HeroChoose", "hero choose"), ("HeroEquip", "hero equip"), ("Battle", "battle, player's turn"),
           ("Outcome", "outcome, won")]
for name, label in screens:
    t, w = ms("BM_Frame" + name), ms("BM_Whole" + name)
    print(f"  {label:28s} {t:8.3f} ms {t / blit:6.2f} x blit (target <= 3)   whole {w:6.3f} ms {w / blit:5.2f} x")
worst = json.load(open(worst_results))["benchmarks"][0]
print("Worst frame of a scripted run through every screen, from start-up (%d frames):" % worst["frames"])
print(f"  {worst.get('label', ''):28s} {worst['worst_ms']:8.3f} ms   frames over 3 ms: {worst['over_3ms']:.0f}   (target <= 3)")
print("Start-up, exec to exit after the first frame, median of %d:" % runs)
g, f = statistics.median(game), statistics.median(floor)
print(f"  {'game':28s} {g:8.1f} ms")
print(f"  {'floor (window + one frame)':28s} {f:8.1f} ms")
print(f"  {'ratio':28s} {g / f:8.2f}      (target <= 1.0)")
if other:
    o = statistics.median(other)
    print(f"  {'beside: ' + beside[-20:]:28s} {o:8.1f} ms {o / f:5.2f} x floor")
print("Pictures (gamedata/map.jpg):")
j, p = ms("BM_LoadJpegMasked"), ms("BM_PlainLibjpegDecode")
print(f"  {'load_jpeg_masked':28s} {j:8.3f} ms")
print(f"  {'plain libjpeg-turbo decode':28s} {p:8.3f} ms")
print(f"  {'ratio':28s} {j / p:8.2f}      (target <= 1.5)")
print("Map generation:")
for args, label in [("8/150", "Small"), ("15/100", "Large"), ("20/75", "Huge")]:
    print(f"  {label:28s} {ms('BM_MapGenerate/' + args):8.3f} ms" + ("   (target <= 5)" if label == "Huge" else ""))
PY
