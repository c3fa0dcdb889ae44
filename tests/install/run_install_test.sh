#!/usr/bin/env bash
# Installs the built game into a temporary prefix (and once more through DESTDIR), checks the
# installed tree, then starts the installed pipwold from another directory in a private Xvfb,
# sees the title drawn and ends it with Escape, and sees that --seed N draws the same map twice.
# Usage: run_install_test.sh BUILD_DIR
set -u
build=$(cd "${1:?build directory}" && pwd)
work=$(mktemp -d)

source "$(dirname "$0")/../../tools/lib/xvfb.sh"
source "$(dirname "$0")/../lib/checks.sh"
trap end_session EXIT

# Every file the installed game and the desktop need, relative to the prefix.
expected=(
  bin/pipwold bin/pipwold-fullscreen
  share/pipwold/gamedata/heros.xml share/pipwold/gamedata/enemy.xml share/pipwold/gamedata/maplocs.xml
  share/pipwold/gamedata/Mordane.ttf share/pipwold/gamedata/GenR1.ttf share/pipwold/gamedata/blank.jpg
  share/pipwold/gamedata/portraits/knight.jpg
  share/doc/pipwold/LICENSE share/doc/pipwold/CREDITS share/doc/pipwold/OFL.txt
  share/doc/pipwold/DEJAVU-LICENSE.txt
  share/applications/org.pipwold.Pipwold.desktop share/metainfo/org.pipwold.Pipwold.metainfo.xml
  share/man/man6/pipwold.6 share/man/man6/pipwold-fullscreen.6
)
for size in 16 22 24 32 48 64 128 256 512; do expected+=("share/icons/hicolor/${size}x${size}/apps/pipwold.png"); done

tree_complete() {
  local missing=0
  for f in "${expected[@]}"; do [ -e "$1/$f" ] || { echo "  missing: $f"; missing=1; }; done
  [ "$missing" -eq 0 ]
}

icon_sizes_right() {
  for size in 16 22 24 32 48 64 128 256 512; do
    [ "$(identify -format '%wx%h' "$1/share/icons/hicolor/${size}x${size}/apps/pipwold.png")" = "${size}x${size}" ] || return 1
  done
}

# The screenshot shows the installed backdrop's pixel at (10, 300), within a JPEG decoder's tolerance.
shows_backdrop() {
  read -r r1 g1 b1 <<<"$(rgb_at "$1" 10 300)"
  read -r r2 g2 b2 <<<"$(rgb_at "$prefix/share/pipwold/gamedata/blank.jpg" 10 300)"
  [ $(( (r1-r2)*(r1-r2) + (g1-g2)*(g1-g2) + (b1-b2)*(b1-b2) )) -le 12 ]
}

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
check "cmake --install fills the prefix" tree_complete "$prefix"
check "the licences stay out of the installed gamedata" test ! -e "$prefix/share/pipwold/gamedata/CREDITS"
check "the icons have the size their folder names" icon_sizes_right "$prefix"
check "the installed desktop entry is valid" desktop-file-validate "$prefix/share/applications/org.pipwold.Pipwold.desktop"
DESTDIR="$work/staging" cmake --install "$build" --prefix /usr/games-test >"$work/destdir.log" 2>&1
check "DESTDIR puts the tree under the staging folder" tree_complete "$work/staging/usr/games-test"
check "--version of the installed game" bash -c "'$prefix/bin/pipwold' --version | grep -q '^Pipwold [0-9]'"

# The installed game, started from a folder with no gamedata of its own.
start_xvfb || exit 1
mkdir -p "$work/elsewhere"

# Starts the installed game with the given options and waits for its window.
launch_installed() { launch_in "$work/elsewhere" "$work/game.log" "$prefix/bin/pipwold" "$@"; }

# Escape; the game's exit status (or "timeout") goes into $status.
end_with_escape() {
  xdotool keydown Escape; sleep 0.12; xdotool keyup Escape
  wait_game_exit
}

shot() { xwd -root -silent | convert xwd:- -crop 800x600+0+0 +repage "$work/$1.png"; }

if launch_installed; then
  pass "the installed pipwold opens its window from another directory"
  xdotool mousemove 700 560; sleep 0.3
  shot title
  # The golden title (255, 200, 50) drawn from the installed fonts and backdrop.
  check "the installed game draws its title" \
    bash -c "convert '$work/title.png' -crop 400x130+200+40 -depth 8 txt:- | grep -qi '#FFC832'"
  check "the title shows the installed backdrop" shows_backdrop "$work/title.png"
  end_with_escape
  check "Escape ends the installed game with status 0 (got $status)" test "$status" = 0
else
  fail "the installed pipwold opens its window: $(cat "$work/game.log")"
fi

# The first map of a game started with --seed N, with the pointer off the map.
seeded_map() {
  launch_installed --seed "$1" || return 1
  xdotool mousemove 5 5; sleep 0.3
  xdotool keydown Return; sleep 0.12; xdotool keyup Return; sleep 0.8
  shot "$2"
  end_with_escape
}
# Width and height of the box around every pixel in which two screenshots differ.
difference_box() {
  convert "$work/$1.png" "$work/$2.png" -compose difference -composite -threshold 0 -format '%@' info: 2>/dev/null |
    sed -E 's/^([0-9]+)x([0-9]+).*/\1 \2/'
}
if seeded_map 11 seed_a && seeded_map 11 seed_b && seeded_map 12 seed_c; then
  # Only the party's token, circling on the retrace clock, may differ between two runs of one seed.
  read -r w h <<<"$(difference_box seed_a seed_b)"
  check "--seed 11 twice draws the same map (differences within ${w}x${h}, the token's circle)" \
    test "$w" -le 72 -a "$h" -le 72
  read -r w h <<<"$(difference_box seed_a seed_c)"
  check "--seed 12 draws another map (differences within ${w}x${h})" test "$w" -gt 200 -o "$h" -gt 200
else
  fail "the installed game starts with --seed: $(cat "$work/game.log")"
fi

finish install
