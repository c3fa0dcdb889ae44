#!/usr/bin/env bash
# Builds and runs the benchmarks and prints, in one run: each screen's frame work beside one
# full-frame memory blit, the worst frame of a scripted run through every screen (in a process of
# its own, so that its new game is the first), load_jpeg_masked beside a plain libjpeg-turbo
# decode, map generation for the three sizes, and (in a private Xvfb) the game's start-up beside
# its floor program on one, two and three of the script's cores (`taskset -c 9-11 tools/bench.sh`
# runs them on core 9, cores 9-10 and cores 9-11), and the start-up and peak resident memory with a
# modder's large roster (the shipped fighters written 10 and 100 times over the shipped portraits
# into a temporary gamedata folder by `pipwold_bench --write-roster`).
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
  --benchmark_filter='BM_FullFrameBlit|BM_Frame|BM_Whole|BM_LoadJpegMasked|BM_PlainLibjpegDecode|BM_MapGenerate/|BM_LoadLargeRoster' \
  >"$work/bench.log" 2>&1 || { cat "$work/bench.log"; exit 1; }
"$build/pipwold_bench" --benchmark_filter='BM_WorstFrame' --benchmark_out="$work/worst.json" \
  >"$work/worst.log" 2>&1 || { cat "$work/worst.log"; exit 1; }

# The large rosters: a gamedata folder per size, each with a copy of the start-up probe beside it
# (the probe reads the gamedata beside its executable), and one for the BESIDE build's probe.
for copies in 1 10 100; do
  "$build/pipwold_bench" --write-roster "$work/roster$copies/gamedata" "$copies"
  cp "$build/pipwold_startup_probe" "$work/roster$copies/"
  if [ -n "${BESIDE:-}" ]; then
    mkdir -p "$work/beside$copies"
    cp "$BESIDE/pipwold_startup_probe" "$work/beside$copies/"
    ln -s "$work/roster$copies/gamedata" "$work/beside$copies/gamedata"
  fi
done

# Start-up: exec to exit of the game's start-up plus its first frame, and of the floor program
# showing one frame, interleaved so both meet the same machine.
start_xvfb || exit 1

python3 - "$build" "$runs" "$work/bench.json" "$work/worst.json" "${BESIDE:-}" "$work" <<'PY'
import json, os, statistics, subprocess, sys, time
build, runs, results, worst_results, beside, work = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6]

# Exec to exit in ms and the peak resident memory in MB, on the given cores.
def timed(cmd, cores, env=None):
    start = time.perf_counter()
    child = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd="/", env=env,
                             preexec_fn=lambda: os.sched_setaffinity(0, cores))
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = (time.perf_counter() - start) * 1000.0
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit("%s ended with status %d" % (cmd[0], child.returncode))
    return elapsed, usage.ru_maxrss / 1024.0

allowed = sorted(os.sched_getaffinity(0))
core_counts = [n for n in (1, 2, 3) if n <= len(allowed)]
no_compose = dict(os.environ, XCOMPOSEFILE="/dev/null")
start_ups = {}  # (what, cores) -> [ms]
rosters = {}    # (what, copies) -> [(ms, MB)]
for _ in range(runs):
    for n in core_counts:
        cores = allowed[:n]
        for what, cmd, env in [("game", [build + "/pipwold_startup_probe"], None),
                               ("floor", [build + "/pipwold_floor", "1"], None),
                               ("floor0", [build + "/pipwold_floor", "1"], no_compose)] + \
                              ([("beside", [beside + "/pipwold_startup_probe"], None)] if beside else []):
            start_ups.setdefault((what, n), []).append(timed(cmd, cores, env)[0])
    for copies in (1, 10, 100):
        rosters.setdefault(("game", copies), []).append(timed([f"{work}/roster{copies}/pipwold_startup_probe"], allowed))
        if beside:
            rosters.setdefault(("beside", copies), []).append(timed([f"{work}/beside{copies}/pipwold_startup_probe"], allowed))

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
print("Start-up, exec to exit after the first frame, median of %d, on the first 1, 2, 3 of cores %s:" % (runs, allowed))
median = lambda what, n: statistics.median(start_ups[(what, n)])
print(f"  {'':28s}" + "".join(f"{str(n) + (' core' if n == 1 else ' cores'):>16s}" for n in core_counts))
rows = [("game", "game"), ("floor", "floor (window + one frame)"), ("floor0", "floor, empty compose table")]
rows += [("beside", "beside: " + beside[-20:])] if beside else []
for what, label in rows:
    print(f"  {label:28s}" + "".join(f"{median(what, n):13.1f} ms" for n in core_counts))
for what, label in [("game", "game / floor"), ("beside", "beside / floor")][: 2 if beside else 1]:
    print(f"  {label:28s}" + "".join(f"{median(what, n) / median('floor', n):16.2f}" for n in core_counts))
print(f"  {'(target)':28s}" + "".join(f"{'<= 1.1' if n == 1 else '<= 1.0':>16s}" for n in core_counts))
print("Start-up with a modder's large roster (the shipped fighters over the shipped portraits), all %d cores," % len(allowed))
print("median of %d:" % runs)
print(f"  {'':28s}{'start-up':>11s}{'x 33':>8s}{'peak RSS':>12s}")
targets = {1: "", 10: "(targets <= 1.2, <= 48 MB)", 100: "(targets <= 2, <= 64 MB)"}
for who in ["game", "beside"] if beside else ["game"]:
    shipped = statistics.median(t for t, _ in rosters[(who, 1)])
    for copies in (1, 10, 100):
        t = statistics.median(t for t, _ in rosters[(who, copies)])
        mb = statistics.median(m for _, m in rosters[(who, copies)])
        label = ("" if who == "game" else "beside: ") + f"{33 * copies} fighters"
        print(f"  {label:28s}{t:8.1f} ms{t / shipped:8.2f}{mb:9.1f} MB   {targets[copies]}")
print("Both roster files loaded headless (cards made, records read):")
for copies in (1, 10, 100):
    b = data["BM_LoadLargeRoster/%d" % copies]
    print(f"  {'%d fighters' % (33 * copies):28s}{ms('BM_LoadLargeRoster/%d' % copies):8.1f} ms   {b['cards']:.0f} cards")
print("Pictures (gamedata/map.jpg):")
j, p = ms("BM_LoadJpegMasked"), ms("BM_PlainLibjpegDecode")
print(f"  {'load_jpeg_masked':28s} {j:8.3f} ms")
print(f"  {'plain libjpeg-turbo decode':28s} {p:8.3f} ms")
print(f"  {'ratio':28s} {j / p:8.2f}      (target <= 1.5)")
print("Map generation:")
for args, label in [("8/150", "Small"), ("15/100", "Large"), ("20/75", "Huge")]:
    print(f"  {label:28s} {ms('BM_MapGenerate/' + args):8.3f} ms" + ("   (target <= 5)" if label == "Huge" else ""))
PY
