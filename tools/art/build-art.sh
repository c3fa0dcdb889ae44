#!/usr/bin/env bash
# Rebuilds every generated file in gamedata from its free sources: the Debian packages below, the
# game-icons.net set from npm, and the Python generators beside this script. The player needs none of it.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
gamedata="$here/../../gamedata"
python=/usr/bin/python3

# Art sources: fonts, portraits and landscapes, and the tools that turn them into game files.
packages=(fonts-klaudia-berenika fonts-dejavu-extra wesnoth-1.16-data librsvg2-bin python3-pil python3-numpy)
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
# The body font is condensed so the battle's longest prompt fits the 800-pixel screen at height 30.
cp /usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed.ttf "$gamedata/GenR1.ttf"
{
  echo "Mordane.ttf is Berenika Bold: Copyright (c) 2011, wmk69 (wmk69@o2.pl),"
  echo "with Reserved Font Names 'Berenika', 'Berenika Bold', 'Berenika Bold Oblique', 'Berenika Oblique'."
  echo
  echo "It is licensed under the SIL Open Font License, Version 1.1, as follows."
  echo
  sed -n '/^License: OFL-1.1/,/^Files:/p' /usr/share/doc/fonts-klaudia-berenika/copyright \
    | sed -e '1d;$d' -e 's/^ //' -e 's/^\.$//'
} > "$gamedata/OFL.txt"
{
  echo "GenR1.ttf is DejaVu Serif Condensed: Copyright (c) 2003 by Bitstream, Inc. All Rights Reserved."
  echo "Bitstream Vera is a trademark of Bitstream, Inc. DejaVu changes are in public domain."
  echo
  sed -n '/^License: bitstream-vera/,/^Files:/p' /usr/share/doc/fonts-dejavu-extra/copyright \
    | sed -e '1d;$d' -e 's/^ //' -e 's/^\.$//'
} > "$gamedata/DEJAVU-LICENSE.txt"

cd "$here"
"$python" make_backdrops.py
"$python" make_frames.py
"$python" make_portraits.py
"$python" make_sprites.py
"$python" make_target_mark.py
"$python" make_sounds.py
echo "gamedata rebuilt in $(cd "$gamedata" && pwd)"
