#!/usr/bin/env bash
# Rebuilds every generated file in gamedata from its free sources: the Debian packages below, the
# game-icons.net set from npm, and the Python generators beside this script. The player needs none of it.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
gamedata="$here/../../gamedata"
python=/usr/bin/python3

# Art sources: fonts, portraits and landscapes, and the tools that turn them into game files.
packages=(fonts-klaudia-berenika fonts-averia-serif-gwf wesnoth-1.16-data librsvg2-bin python3-pil python3-numpy)
game_icons_version=1.2.4

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm install --silent --no-audit --no-fund "@iconify-json/game-icons@$game_icons_version" >/dev/null)
export PIPWOLD_GAME_ICONS="$work/node_modules/@iconify-json/game-icons/icons.json"

# The fonts are shipped unmodified under the names the game opens.
cp /usr/share/fonts/truetype/klaudia-berenika/Berenika-Bold.ttf "$gamedata/Mordane.ttf"
cp /usr/share/fonts/truetype/averia-gwf/AveriaSerifGWF-Regular.ttf "$gamedata/GenR1.ttf"
{
  echo "Mordane.ttf is Berenika Bold: Copyright (c) 2011, wmk69 (wmk69@o2.pl),"
  echo "with Reserved Font Names 'Berenika', 'Berenika Bold', 'Berenika Bold Oblique', 'Berenika Oblique'."
  echo
  echo "GenR1.ttf is Averia Serif GWF Regular: Copyright (c) 2011, Dan Sayers (i@iotic.com),"
  echo "with Reserved Font Name Averia Serif GWF."
  echo
  echo "Both fonts are licensed under the SIL Open Font License, Version 1.1, as follows."
  echo
  zcat /usr/share/doc/fonts-averia-serif-gwf/OFL.txt.gz | sed -n '/^---/,$p'
} > "$gamedata/OFL.txt"

cd "$here"
"$python" make_backdrops.py
"$python" make_frames.py
"$python" make_portraits.py
"$python" make_sprites.py
echo "gamedata rebuilt in $(cd "$gamedata" && pwd)"
