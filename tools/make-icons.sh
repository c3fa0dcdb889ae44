#!/usr/bin/env bash
# Draws the desktop icons from the game's own art: the battle die (gamedata/diceicon_normal.jpg)
# showing a 6 in the battle's gold, in the font the battle draws its numbers with (GenR1.ttf).
# Writes packaging/icons/SIZE/pipwold.png at the usual hicolor sizes, up to 512x512.
# Usage: tools/make-icons.sh   (needs imagemagick; the icons are committed, so a build needs nothing)
set -euo pipefail
cd "$(dirname "$0")/.."
# ImageMagick's own binary, in case /usr/bin/convert is something else on this machine.
if command -v convert-im6.q16 >/dev/null; then convert() { convert-im6.q16 "$@"; }; fi

sizes=(16 22 24 32 48 64 128 256 512)
gold='#fce03e'     # the battle's number colour (252, 224, 62)
shadow='#1e1e3c'   # the title's shadow colour (30, 30, 60)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The die without its magenta key, its edge softened after scaling so it stays round at 512.
convert gamedata/diceicon_normal.jpg -fuzz 25% -transparent '#ff00ff' \
  -channel A -morphology Erode Disk:1 +channel "$work/die.png"
convert "$work/die.png" -filter Lanczos -resize 512x512 -channel A -blur 0x4 -level 45%,55% +channel \
  "$work/die512.png"
digit() { convert -background none -fill "$1" -font gamedata/GenR1.ttf -pointsize 360 label:6 "$2"; }
digit "$shadow" "$work/shadow.png"
digit "$gold" "$work/digit.png"
convert "$work/die512.png" "$work/shadow.png" -gravity center -geometry +8+8 -composite \
  "$work/digit.png" -gravity center -geometry +0+0 -composite -strip "$work/icon.png"

for size in "${sizes[@]}"; do
  mkdir -p "packaging/icons/$size"
  convert "$work/icon.png" -filter Lanczos -resize "${size}x${size}" -strip \
    -define png:exclude-chunks=date,time "packaging/icons/$size/pipwold.png"
  echo "packaging/icons/$size/pipwold.png"
done
