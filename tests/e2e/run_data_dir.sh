#!/usr/bin/env bash
# End-to-end: `pipwold --data DIR` plays a modder's copy of gamedata where it stands. A copy of the
# program with no gamedata of its own reads a roster whose heroes were renamed and the folder's own
# sounds (never the working folder's gamedata/sounds), and `--check` reads the same folder, sounds
# too. Usage: run_data_dir.sh BUILD_DIR
set -u
build=$(cd "${1:?build directory}" && pwd)
work=$(mktemp -d)

source "$(dirname "$0")/../../tools/lib/xvfb.sh"
source "$(dirname "$0")/../lib/checks.sh"
trap end_session EXIT

# The modder's folder, with every hero renamed "Mod ..." (short enough for its panel), and a program
# alone in its own folder.
mkdir -p "$work/alone" "$work/player"
cp -rL "$build/gamedata" "$work/mod"
sed -i 's/<pipman name="/<pipman name="Mod /' "$work/mod/heros.xml"
cp "$build/pipwold" "$work/alone/"
heroes=$(grep -c '<pipman name="Mod ' "$work/mod/heros.xml")
# The mod's pass sound is broken; the player's working folder holds a gamedata/sounds of its own,
# every sound in it broken, which nothing may read.
echo "not a sound" >"$work/mod/sounds/pass.wav"
mkdir -p "$work/player/gamedata/sounds"
for f in "$work/mod/sounds/"*.wav; do echo "stray" >"$work/player/gamedata/sounds/$(basename "$f")"; done

start_xvfb || exit 1
# A relative folder, typed from the player's own working directory.
if launch_in "$work/player" "$work/play.log" timeout 60 "$work/alone/pipwold" --data ../mod --seed 1; then
  pass "pipwold --data opens a window without a gamedata folder of its own"
  xdotool keydown Escape; sleep 0.12; xdotool keyup Escape
  wait_game_exit
  [ "$status" = 0 ] && pass "Escape ends it with status 0" || fail "exit status $status; $(tail -n 3 "$work/play.log")"
else
  wait_game_exit
  fail "pipwold --data opens no window: status $status, $(cat "$work/play.log")"
fi
read_heroes=$(grep -c '^Name Mod ' "$work/play.log")
[ "$read_heroes" -ge "$heroes" ] && pass "the renamed heroes were read ($read_heroes names 'Mod ...')" \
  || fail "the renamed heroes were not read: $(grep '^Name ' "$work/play.log" | head -n 3)"
grep -q '^Name Sir Aldric$' "$work/play.log" && fail "the game's own roster was read too" \
  || pass "the game's own roster was not read"
grep -q "/mod/sounds/pass.wav: not a WAV file" "$work/play.log" && pass "the --data folder's sounds were read" \
  || fail "the --data folder's broken sound was not read: $(grep -i wav "$work/play.log" | head -n 3)"
grep -q "gamedata/sounds" "$work/play.log" && fail "the working folder's gamedata/sounds was read: $(grep -m1 gamedata/sounds "$work/play.log")" \
  || pass "the working folder's gamedata/sounds was not read"

# --check and --data agree on the folder they read, sounds too.
(cd "$work/player" && "$work/alone/pipwold" --data ../mod --check >"$work/check.log" 2>&1)
status=$?
[ "$status" = 1 ] && grep -q '^\.\./mod/sounds/pass.wav: not a WAV file' "$work/check.log" \
  && grep -q '^\.\./mod: 1 problem;' "$work/check.log" \
  && pass "--check with --data checks that folder and its sounds" || fail "--check --data: status $status, $(cat "$work/check.log")"
cp "$build/gamedata/sounds/pass.wav" "$work/mod/sounds/pass.wav"
(cd "$work/player" && "$work/alone/pipwold" --data ../mod --check >"$work/check.log" 2>&1)
status=$?
[ "$status" = 0 ] && grep -q '^\.\./mod: no problems found' "$work/check.log" \
  && pass "--check with --data finds a mended folder clean" || fail "--check --data: status $status, $(cat "$work/check.log")"
sed -i 's/<pipman name="Mod Sir Aldric"/<pipman/' "$work/mod/heros.xml"
(cd "$work/player" && "$work/alone/pipwold" --check ../mod >"$work/check.log" 2>&1)
status=$?
[ "$status" = 1 ] && grep -q '^\.\./mod/heros.xml:[0-9]*: record 1 has no name' "$work/check.log" \
  && pass "--check DIR finds a fault in that folder" || fail "--check DIR: status $status, $(cat "$work/check.log")"

# A folder that is missing or a plain file: one console line, status 1, no window.
for bad in nowhere mod/heros.xml; do
  output=$(cd "$work" && env -u DISPLAY timeout 20 "$work/alone/pipwold" --data "$bad" 2>&1)
  status=$?
  [ "$status" = 1 ] && grep -q "the --data folder $bad \(does not exist\|is not a folder\)" <<<"$output" \
    && pass "--data $bad: says why, status 1" || fail "--data $bad: status $status, $output"
done

finish "data folder"
