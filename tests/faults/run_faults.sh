#!/usr/bin/env bash
# Fault injection: for every file the game reads from gamedata, a copy of gamedata with that file
# missing, empty, cut in half or replaced by random bytes (seeded from its name). The real game
# runs beside each copy in one of several private Xvfb servers and is driven far enough to read
# every file: Enter starts a game (the catalogue and the map's pictures), a click on a site joined
# to the party's (known for the seed the game is started with; where a spoiled file changed the
# map, a drag over the whole map with the button held) starts an encounter, a key starts the
# battle, clicks play in it, Escape ends it. It must never die by a signal or hang, and must either carry on (status 0) or stop
# with a non-zero status, and in both cases print a line naming the file.
# Usage: run_faults.sh BUILD_DIR [SERVERS]     Prints the table of files × faults. SERVERS: three
# for each of JOBS (default: the number of cores), at most 24.
# Outcomes: fallback+line (went on, named the file), stopped+line (non-zero status, named it).
set -u
build=$(cd "${1:?build directory}" && pwd)
cores=${JOBS:-$(nproc)}
jobs=${2:-$(( cores * 3 > 24 ? 24 : cores * 3 ))}
data=$(readlink -f "$build/gamedata")
work=$(mktemp -d "$build/faults.XXXXXX")  # beside the game, so it can be hard-linked
faults=(missing empty half random fifo device)
# A FIFO (which would block an open for ever) and a device in place of a file, for one file that
# each loader reads: refused with the reason, never waited on.
special_files=" Mordane.ttf heros.xml maplocs.xml ring.jpg blank.jpg cursor.bmp mapicon_town.bmp "
applies() { case $1 in fifo|device) [[ "$special_files" == *" $2 "* ]] ;; *) true ;; esac; }
xvfb_pids=()

cleanup() {
  for p in "${xvfb_pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# Everything the game opens under gamedata: its rosters, catalogue, pictures and fonts.
mapfile -t files < <(cd "$data" && find . -type f \( -name '*.xml' -o -name '*.jpg' -o -name '*.bmp' \
  -o -name '*.ttf' \) | sed 's|^\./||' | LC_ALL=C sort)

# Writes the faulty version of one file.
spoil() {
  local fault=$1 real=$2 target=$3 size
  size=$(stat -c %s "$real")
  case $fault in
    missing) ;;
    empty) : >"$target" ;;
    half) head -c $((size / 2)) "$real" >"$target" ;;
    fifo) mkfifo "$target" ;;
    device) ln -s /dev/zero "$target" ;;
    random)
      local seed
      seed=$(printf '%s' "$4" | cksum | cut -d' ' -f1)
      LC_ALL=C awk -v seed="$seed" -v n="$size" \
        'BEGIN { srand(seed); for (i = 0; i < n; i++) printf "%c", int(rand() * 256) }' >"$target" ;;
  esac
}

# A copy of gamedata made of links to the real files, with one file spoiled, and the game beside it.
make_case() {
  local dir=$1 file=$2 fault=$3
  mkdir -p "$dir"
  cp -as "$data/." "$dir/gamedata/"
  rm -f "$dir/gamedata/$file"
  spoil "$fault" "$data/$file" "$dir/gamedata/$file" "$file"
  ln "$build/pipwold" "$dir/pipwold" 2>/dev/null || cp "$build/pipwold" "$dir/pipwold"
}

start_xvfb() {
  local n=$1
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$work/display$n" 2>"$work/xvfb$n.log" &
  xvfb_pids+=($!)
}

wait_xvfb() {
  local n=$1
  for _ in $(seq 100); do [ -s "$work/display$n" ] && break; sleep 0.1; done
  for _ in $(seq 100); do DISPLAY=":$(cat "$work/display$n")" xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "Xvfb $n did not start"; cat "$work/xvfb$n.log"; return 1
}

# With --seed 1 the small map's party stands at (400, 420) with a road to the forest at (660, 405).
seed=1
joined_site=(660 405)
# One xdotool run: the button held down while the pointer crosses the whole site field in steps
# smaller than a site's 64-pixel box, below the map's Quit button.
drag_script=(mousemove 400 300 sleep 0.05 mousedown 1)
for y in $(seq 50 40 490); do
  for x in $(seq 150 40 710); do drag_script+=(mousemove "$x" "$y" sleep 0.016); done
done
drag_script+=(mouseup 1)

# Moves that play in a battle: picks and captures at hero and enemy dice, a pass.
battle_script=()
for k in 0 1 2 3 4; do
  battle_script+=(mousemove $((340 + 90 * k)) 460 sleep 0.03 click 1 sleep 0.03)
  battle_script+=(mousemove $((110 + 90 * k)) 140 sleep 0.03 click 1 sleep 0.03)
done
battle_script+=(key space sleep 0.2)

# ImageMagick's own binary, in case /usr/bin/convert is something else on this machine.
if command -v convert-im6.q16 >/dev/null; then convert() { convert-im6.q16 "$@"; }; fi

alive() { kill -0 "$1" 2>/dev/null; }
# The hero screen's gold rule under the opponent (255, 200, 50): an encounter has started.
on_hero_screen() { xwd -root -silent | convert xwd:- -crop 1x1+500+342 -depth 8 txt:- | grep -qi "#FFC832"; }
log_has() { grep -q "$1" "$2" 2>/dev/null; }

# Runs one case; writes "file fault outcome" to its result file.
run_case() {
  local dir=$1 file=$2 fault=$3 log=$1/out.log pid status window=0 encounter=no
  # Each case keeps its settings and its saved run in its own folder: a run one case left behind
  # would put Continue on the next case's title.
  (cd / && XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" \
    exec stdbuf -oL -eL "$dir/pipwold" --seed "$seed" >"$log" 2>&1) &
  pid=$!
  # Generous bounds, waited for by condition: on a loaded machine a start-up may take seconds.
  for _ in $(seq 300); do
    alive "$pid" || break
    xdotool search --name '^Pipwold$' >/dev/null 2>&1 && { window=1; break; }
    sleep 0.1
  done
  if [ "$window" = 1 ]; then
    sleep 0.4
    xdotool key Return
    for _ in $(seq 30); do log_has "allLocs size" "$log" && break; alive "$pid" || break; sleep 0.05; done
    sleep 0.6  # the window's first second takes pointer moves relative to its centre
    if alive "$pid"; then
      xdotool mousemove "${joined_site[@]}" sleep 0.05 click 1 sleep 0.3
      if on_hero_screen; then encounter=yes
      elif alive "$pid"; then
        xdotool "${drag_script[@]}"
        sleep 0.1
        on_hero_screen && encounter=yes
      fi
      xdotool key a sleep 0.2 "${battle_script[@]}"
      xdotool key Escape
    fi
  fi
  # Escape again every 0.3 s: a loaded machine may show the start-up failure window (which empties
  # the key queue when it opens) only after the script's keys, or the window only now.
  local tick
  for tick in $(seq 300); do
    alive "$pid" || break
    [ $((tick % 3)) = 0 ] && xdotool search --name '^Pipwold$' >/dev/null 2>&1 && xdotool key Escape
    sleep 0.1
  done
  if alive "$pid"; then
    kill -9 "$pid"; wait "$pid" 2>/dev/null
    status=hang
  else
    wait "$pid"; status=$?
  fi
  local named=no outcome
  grep -qF "gamedata/$file" "$log" && named=yes
  if [ "$status" = hang ]; then outcome="FAIL:hang"
  elif [ "$status" -ge 128 ] || grep -q "due to signal" "$log"; then outcome="FAIL:signal$((status - 128))"
  elif [ "$named" = no ]; then outcome="FAIL:silent($status)"
  elif [ "$status" = 0 ]; then outcome="fallback+line"
  else outcome="stopped+line"
  fi
  echo "$file $fault $outcome $encounter" >"$dir/result"
}

worker() {
  local n=$1 i=0
  export DISPLAY=":$(cat "$work/display$n")"
  for file in "${files[@]}"; do
    for fault in "${faults[@]}"; do
      if [ $((i % jobs)) = "$n" ] && applies "$fault" "$file"; then
        make_case "$work/case$i" "$file" "$fault"
        run_case "$work/case$i" "$file" "$fault"
        # A window the X server refused now and then is this machine's trouble, not the file's.
        for _ in 1 2 3; do
          log_has "Pipwold can't start: .*X display" "$work/case$i/out.log" || break
          sleep 0.3
          run_case "$work/case$i" "$file" "$fault"
        done
        cp "$work/case$i/out.log" "$work/log$i" 2>/dev/null
        mv "$work/case$i/result" "$work/result$i"
        rm -rf "$work/case$i"
      fi
      i=$((i + 1))
    done
  done
}

started=$(date +%s)
for n in $(seq 0 $((jobs - 1))); do start_xvfb "$n"; done
for n in $(seq 0 $((jobs - 1))); do wait_xvfb "$n" || exit 1; done
worker_pids=()
for n in $(seq 0 $((jobs - 1))); do worker "$n" & worker_pids+=($!); done
wait "${worker_pids[@]}"

# The table: one row per file, one column per fault; also kept in BUILD_DIR/fault_table.txt.
exec > >(tee "$build/fault_table.txt")
failures=0 encounters=0 total=0 failed_logs=()
printf '%-28s' "file"; for fault in "${faults[@]}"; do printf ' %-15s' "$fault"; done; echo
i=0
for file in "${files[@]}"; do
  printf '%-28s' "$file"
  for fault in "${faults[@]}"; do
    if ! applies "$fault" "$file"; then printf ' %-15s' "-"; i=$((i + 1)); continue; fi
    read -r _ _ outcome encounter <"$work/result$i" 2>/dev/null || { outcome="FAIL:no-result"; encounter=no; }
    printf ' %-15s' "$outcome"
    total=$((total + 1))
    [ "$encounter" = yes ] && encounters=$((encounters + 1))
    case $outcome in FAIL*) failures=$((failures + 1)); failed_logs+=("$i") ;; esac
    i=$((i + 1))
  done
  echo
done
for i in "${failed_logs[@]}"; do
  echo "--- case $i: $(cat "$work/result$i" 2>/dev/null)"; tail -n 5 "$work/log$i" 2>/dev/null
done
echo "fault injection: $total cases, $encounters reached an encounter, $((total - failures)) passed, $failures failed, $(( $(date +%s) - started )) s with $jobs servers"
[ "$failures" -eq 0 ]
