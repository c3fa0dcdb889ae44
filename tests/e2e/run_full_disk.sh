#!/usr/bin/env bash
# End-to-end: the real game records onto a full disk. A 4 KB tmpfs, mounted in a mount namespace
# of the test's own (so it vanishes with the test), fills while the pointer jumps and keys are
# typed on the title; the recording then stops after a whole line with one console line saying
# where, the game plays on, its exit line says how many frames the file holds, and a headless
# replay of the file plays exactly those; on a disk already full --record refuses to start. Needs
# root for the mount: skipped (77) where it is not allowed. Usage: run_full_disk.sh BUILD_DIR
set -u
build=$(cd "${1:?build directory}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${PIPWOLD_OWN_MOUNTS:-}" ]; then
  PIPWOLD_OWN_MOUNTS=1 exec unshare --mount --propagation private bash "$0" "$@" 2>/dev/null
  echo "skipped: no mount namespace of our own (unshare needs root)"; exit 77
fi
work=$(mktemp -d)

source "$here/../../tools/lib/xvfb.sh"
source "$here/../lib/checks.sh"
trap end_session EXIT
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

disk=$work/disk
mkdir -p "$disk"
mount -t tmpfs -o size=4k tmpfs "$disk" 2>/dev/null || { echo "skipped: mounting a tmpfs is not allowed"; exit 77; }
recording=$disk/game.recording

start_xvfb || exit 1
SETTLE=1.2 launch_in "$work" "$work/out.log" "$build/pipwold" --record "$recording" --seed 5 --mute \
  || { fail "the game opens a window: $(tail -n 3 "$work/out.log")"; finish "full disk"; }
# Each frame now changes the pointer by hundreds of pixels or takes a few keys the title ignores:
# about 8 bytes a frame, sent every 10 s; up to 40 s until the disk has filled.
for _ in $(seq 40); do
  grep -q "the recording stops" "$work/out.log" && break
  xdotool mousemove 100 100 sleep 0.02 mousemove 700 500 sleep 0.02 mousemove 100 500 sleep 0.02 \
    mousemove 700 100 sleep 0.02 type --delay 5 xxxxxxxxxxxxxxxxxxxx
done
xdotool mousemove 400 300 sleep 0.3 key Escape
wait_game_exit

stops=$(grep -c "the recording stops" "$work/out.log")
line=$(grep "the recording stops" "$work/out.log" | head -n 1)
end_line=$(grep "^Recorded:" "$work/out.log")
held=$(sed -nE 's/.*the recording stops after frame ([0-9]+) \(line ([0-9]+)\).*/\1 \2/p' <<<"$line")
frames=${held% *} lines=${held#* }
check "the game ends with status 0 after the disk filled (status $status)" test "$status" = 0
check "one console line says where the recording stopped: $line" \
  test "$stops" = 1 -a -n "$held" -a "${line#*: No space left on device}" != "$line"
check "the exit line says what the file holds: $end_line" \
  grep -qE "^Recorded: $frames frames, then the recording stopped \(No space left on device\); the game went on unrecorded to frame [0-9]+$" \
  <<<"$end_line"
check "the file ends with a whole line, $lines of them ($(stat -c %s "$recording") bytes)" \
  test "$(tail -c 1 "$recording" | od -An -c | tr -d ' ')" = '\n' -a "$(wc -l <"$recording")" = "$lines"
"$build/pipwold" --replay "$recording" --headless >"$work/replay.log" 2>&1
replayed=$?
check "a headless replay plays its $frames frames (status $replayed): $(grep '^Replayed:' "$work/replay.log")" \
  grep -q "^Replayed: $frames frames" "$work/replay.log"
check "the replay says the recording has no end line" grep -q "no end line" "$work/replay.log"
# A disk already full: not even the header goes in, so the game refuses to start and leaves no file.
head -c "$(( $(stat -f -c '%a * %S' "$disk") ))" /dev/zero >"$disk/filler" 2>/dev/null
"$build/pipwold" --record "$disk/second.recording" >"$work/second.log" 2>&1
second=$?
check "on a full disk --record refuses at once (status $second): $(tail -n 1 "$work/second.log")" \
  grep -q "second.recording: can't record there: No space left on device" "$work/second.log"
check "and leaves no empty file behind" test ! -e "$disk/second.recording"
umount "$disk"
finish "a recording on a full disk"
