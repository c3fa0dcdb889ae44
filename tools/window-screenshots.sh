#!/usr/bin/env bash
# Photographs the real game's window on today's desktops: the title at 1.5x (on 1920x1080) and 3x
# (on 3840x2160, its upper middle, at full size), and the full-screen program on a 3840x2160
# desktop (halved); 256 colours, so the files stay small. Writes title-1.5x.png, title-3x.png and fullscreen-4k.png into OUTPUT_DIR.
# Usage: tools/window-screenshots.sh [BUILD_DIR] [OUTPUT_DIR]   (default: build, docs/screenshots)
set -u
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
out=$(mkdir -p "${2:-$(dirname "$0")/../docs/screenshots}" && cd "${2:-$(dirname "$0")/../docs/screenshots}" && pwd)
work=$(mktemp -d)
source "$(dirname "$0")/lib/xvfb.sh"
trap end_session EXIT
export XDG_CONFIG_HOME="$work/config"

# photograph SCREEN SCALE PROGRAM FILE [CONVERT_OPTIONS]: the game's window, from a fresh X server.
photograph() {
  SCREEN=$1 start_xvfb "$1" || return 1
  mkdir -p "$XDG_CONFIG_HOME/pipwold"
  printf 'scale = %s\n' "$2" >"$XDG_CONFIG_HOME/pipwold/settings"
  launch_in "$work" "$work/game.log" "$build/$3" --seed 1 || { cat "$work/game.log"; return 1; }
  xdotool mousemove 0 0; sleep 0.5
  local geometry
  geometry=$(xwininfo -id "$(xdotool search --name '^Pipwold$' | head -n 1)" |
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2}
         END {print w "x" h "+" x "+" y}')
  xwd -root -silent | convert xwd:- -crop "$geometry" +repage ${5:-} -colors 256 -strip \
    -define png:exclude-chunks=date,time "PNG8:$out/$4"
  kill "$game_pid"; wait "$game_pid" 2>/dev/null; game_pid=""
  kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=""
  echo "$out/$4 ($geometry)"
}

photograph 1920x1080 1.5 pipwold title-1.5x.png
photograph 3840x2160 3 pipwold title-3x.png "-crop 1200x1200+600+0 +repage"
photograph 3840x2160 0 pipwold-fullscreen fullscreen-4k.png "-resize 50%"
