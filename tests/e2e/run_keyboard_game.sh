#!/usr/bin/env bash
# End-to-end: a whole Small map won by the keyboard alone in the real game in a private Xvfb. The
# scripted player (pipwold_autoplay won_keys) first plays the seed headless, by keys alone, at the
# fast pace; its keys are then typed with xdotool into the windowed game started from the same
# seed, each no sooner after the one before than in the headless game (the game waits for the
# player's keys, so later is the same game), and the pointer never moves nor presses. The windowed
# game must win the same battles and end on Escape from the title. Usage: run_keyboard_game.sh BUILD_DIR
set -u
build=$(cd "${1:?build directory}" && pwd)
work=$(mktemp -d)
seed=${KEYBOARD_GAME_SEED:-13}
# How much longer than in the headless game each gap between two keys is, and how much is added.
stretch=${KEYBOARD_GAME_STRETCH:-1.5}
slack_ms=40

source "$(dirname "$0")/../../tools/lib/xvfb.sh"
source "$(dirname "$0")/../lib/checks.sh"
trap end_session EXIT

export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_CONFIG_HOME/pipwold"
printf 'fast_pace = on\n' >"$XDG_CONFIG_HOME/pipwold/settings"

# The keys of a recording, one line each: the retrace ticks since the game's first frame, then the
# xdotool name of the key. A frame line's words: tN its ticks (kept by the frames after), kHEX a
# key, and "*N" N more frames like the last.
keys_of() {
  awk '
    /^frames$/ { on = 1; ticks = 1; next }
    !on || /^end / { next }
    /^\*/ { total += substr($0, 2) * ticks; next }
    {
      for (i = 1; i <= NF; i++) if ($i ~ /^t[0-9]+$/) ticks = substr($i, 2)
      total += ticks
      for (i = 1; i <= NF; i++) if ($i ~ /^k/) {
        code = substr($i, 2, length($i) - 3)
        name = code == "43" ? "Return" : code == "40" ? "Tab" : code == "4b" ? "space" : code == "3b" ? "Escape" : "?" code
        print total, name
      }
      for (i = 1; i <= NF; i++) if ($i == "esc") print total, "Escape"
    }' "$1" | awk '!(seen[$0]++)'
}

battles_of() { grep -E '^(Player wins!|Enemy wins|Draw!)$' "$1" | tr '\n' ' '; }

"$build/pipwold_autoplay" won_keys "$seed" "$work/plan.recording" fast >"$work/plan.log" 2>&1
check "the scripted player wins seed $seed by keys alone, headless" test -s "$work/plan.recording"
keys_of "$work/plan.recording" >"$work/keys"
check "its game is typed by keys only: no pointer move and no button in it" \
  bash -c "! grep -qE '(^| )(b[0-9]|p[0-9]|d-?[0-9])' '$work/plan.recording' && [ \"\$(grep -cE '(^| )m[0-9]' '$work/plan.recording')\" = 1 ]"
check "its keys are Tab, Enter, Space and Escape" bash -c "! grep -q '?' '$work/keys' && [ -s '$work/keys' ]"

start_xvfb || finish keyboard_game
xdotool mousemove 790 590  # where the headless player's pointer rests, over nothing that answers
launch_in "$work" "$work/game.log" "$build/pipwold" --seed "$seed" --mute || { fail "the game opens"; finish keyboard_game; }

start_ns=$(date +%s%N)
previous_tick=$(head -1 "$work/keys" | cut -d' ' -f1)
due_ms=0
while read -r tick name; do
  due_ms=$(awk -v d="$due_ms" -v gap=$((tick - previous_tick)) -v s="$stretch" -v k="$slack_ms" \
    'BEGIN { printf "%d", d + (gap > 0 ? gap * 1000 / 70 * s + k : 0) }')
  previous_tick=$tick
  now_ms=$(( ($(date +%s%N) - start_ns) / 1000000 ))
  [ "$due_ms" -gt "$now_ms" ] && sleep "$(awk -v w=$((due_ms - now_ms)) 'BEGIN { printf "%.3f", w / 1000 }')"
  xdotool key "$name"
done <"$work/keys"
wait_game_exit

check "the windowed game ends on the Escape typed on the title (status $status)" test "$status" = 0
planned=$(battles_of "$work/plan.log") played=$(battles_of "$work/game.log")
check "the windowed game fought the same battles: $played" test -n "$played" -a "$planned" = "$played"
check "and won the map: the last battle won, the game ended from the title" \
  bash -c "[ \"\$(grep -E '^(Player wins!|Enemy wins|Draw!)$' '$work/game.log' | tail -1)\" = 'Player wins!' ]"
finish keyboard_game
