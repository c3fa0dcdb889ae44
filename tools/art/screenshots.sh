#!/usr/bin/env bash
# Plays one encounter of the built game in a private Xvfb and saves a screenshot of each screen
# (title, map, hero, equip, battle, outcome) as PNG files, to judge how the game data looks together.
# Usage: tools/art/screenshots.sh BUILD_DIR OUTPUT_DIR   (needs xvfb, xdotool, x11-apps, imagemagick)
set -euo pipefail

build=$(cd "${1:?build directory}" && pwd)
out=$(mkdir -p "${2:?output directory}" && cd "$2" && pwd)
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
source "$here/../lib/xvfb.sh"
trap end_session EXIT
start_xvfb || exit 1
launch_in "$build" "$out/console.log" ./pipwold || { echo "pipwold opened no window"; cat "$out/console.log"; exit 1; }

shot() { xwd -root -silent | convert xwd:- -crop 800x600+0+0 +repage "$out/$1.png"; echo "$out/$1.png"; }
press() { xdotool keydown "$1"; sleep 0.12; xdotool keyup "$1"; sleep 0.5; }
click_at() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool mousedown 1; sleep 0.12; xdotool mouseup 1; sleep 0.6; }
# The backdrop's gold rule runs along y = 10: it shows on the title, hero and outcome screens only.
on_backdrop() {
  xwd -root -silent | convert xwd:- -crop 1x1+400+10 -depth 8 txt:- | tail -n 1 |
    sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/' | { read -r r g b; [ "$r" -gt 80 ] && [ "$b" -lt 70 ]; }
}

xdotool mousemove 700 560; sleep 1.5
shot title
press Return                       # the first row of the menu: a Small Map
xdotool mousemove 40 300; sleep 0.6
shot map
# Try the sites one after another (found by comparing the screen with the bare map) until one is
# joined by a road to the party's site and the hero screen opens.
for site in $(/usr/bin/python3 "$here/find_sites.py" "$out/map.png" "$build/gamedata/map.jpg"); do
  click_at "${site%,*}" "${site#*,}"
  on_backdrop && break
done
xdotool mousemove 700 560; sleep 0.6
shot hero
click_at 715 565                   # Done: on to the equip view
xdotool mousemove 700 560; sleep 0.6
shot equip
press space                        # any key starts the battle
sleep 2.5
shot battle
for _ in $(seq 30); do              # pass until the battle ends, in a draw or a loss
  on_backdrop && break
  press space
  sleep 2
done
shot outcome
