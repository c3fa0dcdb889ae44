#!/usr/bin/env bash
# Writes src/platform/window_icon_pixels.inc, the window's _NET_WM_ICON, from the desktop icons in
# packaging/icons (16, 32 and 48 pixels: what window managers show in title bars and task lists).
# Run it after tools/make-icons.sh; the file is committed, so a build needs no image tools.
# Usage: tools/make-window-icon.sh   (needs imagemagick)
set -euo pipefail
cd "$(dirname "$0")/.."
if command -v convert-im6.q16 >/dev/null; then convert() { convert-im6.q16 "$@"; }; fi
out=src/platform/window_icon_pixels.inc
{
  echo "// window_icon_pixels.inc -- made by tools/make-window-icon.sh from packaging/icons: for each size,"
  echo "// its width, its height, then its pixels as 0xAARRGGBB, row by row."
  for size in 16 32 48; do
    echo "$size, $size,"
    convert "packaging/icons/$size/pipwold.png" -background none -resize "${size}x${size}!" -depth 8 rgba:- |
      od -An -v -tu1 -w4 |
      awk '{ printf "0x%02x%02x%02x%02x,%s", $4, $1, $2, $3, (NR % 8 == 0) ? "\n" : " " } END { if (NR % 8) print "" }'
  done
} >"$out"
echo "$out"
