#!/usr/bin/env bash
# Makes hostile copies of gamedata at test time (big pictures are never committed):
#   make_hostile_data.sh GAMEDATA OUT KIND
# KIND declared8192: 33 fighters whose portraits are a 639-byte progressive JPEG that declares
#                    8192×8192 (4:2:0) and ends after its first scan header;
#      slow:         33 fighters, each with its own 2048×2048 progressive portrait of 75 scans,
#                    so start-up decodes for seconds;
#      longnames:    every fighter's and place's name, biography and description 100 kB long.
# OUT gets links to the shipped files with heros.xml, enemy.xml and maplocs.xml (and pictures)
# replaced.
set -euo pipefail
export LC_ALL=C
if command -v convert-im6.q16 >/dev/null; then convert() { convert-im6.q16 "$@"; }; fi
data=$(readlink -f "${1:?gamedata}") out=${2:?out} kind=${3:?kind}
mkdir -p "$out"
cp -as "$data/." "$out/"
rm -f "$out/heros.xml" "$out/enemy.xml"

offset_of() { grep -obUaP "\\x$2\\x$3" "$1" | head -n 1 | cut -d: -f1; }
poke() { printf "\\x$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
dice='<die sides="4"/><die sides="6"/><die sides="8"/><die sides="10"/><die sides="12"/>'

# A roster of n fighters; fighter k's picture is "$pic_of k".
roster() {
  local n=$1 name=$2 bio=$3
  echo "<pipset>"
  for k in $(seq "$n"); do echo "<pipman name=\"$name$k\" pic=\"$(pic_of "$k")\"><bio>$bio</bio>$dice</pipman>"; done
  echo "</pipset>"
}

case $kind in
  declared8192)
    convert -size 64x64 plasma:fractal -seed 3 "$out/.small.ppm" 2>/dev/null || convert -size 64x64 xc:gray "$out/.small.ppm"
    cjpeg -progressive -sample 2x2 -quality 80 "$out/.small.ppm" > "$out/.big.jpg"
    sof=$(offset_of "$out/.big.jpg" ff c2)
    for i in 5 6 7 8; do poke "$out/.big.jpg" $(( sof + i )) $([ $((i % 2)) -eq 1 ] && echo 20 || echo 00); done
    # cut right after the first start-of-scan header
    sos=$(offset_of "$out/.big.jpg" ff da)
    length=$(( $(od -An -tu1 -j $(( sos + 2 )) -N1 "$out/.big.jpg") * 256 + $(od -An -tu1 -j $(( sos + 3 )) -N1 "$out/.big.jpg") ))
    head -c $(( sos + 2 + length )) "$out/.big.jpg" > "$out/declared_8192.jpg"
    rm -f "$out/.small.ppm" "$out/.big.jpg"
    pic_of() { echo declared_8192.jpg; }
    roster 17 Hero "A hero." > "$out/heros.xml"
    roster 16 Foe "A foe." > "$out/enemy.xml" ;;
  slow)
    convert -size 2048x2048 plasma:fractal -seed 5 "$out/.big.ppm"
    # 75 scans (cjpeg takes at most 100): the luma's bands one by one, then refined in eights.
    {
      echo "0,1,2: 0 0 0 1;"
      for b in $(seq 1 63); do echo "0: $b $b 0 1;"; done
      for b in 1 9 17 25 33 41 49 57; do echo "0: $b $(( b + 7 > 63 ? 63 : b + 7 )) 1 0;"; done
      echo "1: 1 63 0 0;"
      echo "2: 1 63 0 0;"
      echo "0,1,2: 0 0 1 0;"
    } > "$out/.scans"
    cjpeg -scans "$out/.scans" -sample 1x1 -quality 90 "$out/.big.ppm" > "$out/slow_0.jpg"
    for k in $(seq 1 33); do cp "$out/slow_0.jpg" "$out/slow_$k.jpg"; done  # each its own file
    rm -f "$out/.big.ppm" "$out/.scans" "$out/slow_0.jpg"
    pic_of() { echo "slow_$1.jpg"; }
    roster 17 Hero "A hero." > "$out/heros.xml"
    roster 16 Foe "A foe." > "$out/enemy.xml" ;;
  longnames)
    long=$(head -c 100000 /dev/zero | tr '\0' 'w' | sed 's/wwwwwwwwww/Wanderer /g')
    pic_of() { echo portraits/knight.jpg; }
    roster 12 "$long" "$long" > "$out/heros.xml"
    roster 12 "$long" "$long" > "$out/enemy.xml"
    rm -f "$out/maplocs.xml"
    {
      echo "<locations>"
      for k in $(seq 16); do  # 16 places of 200 kB: within the 4 MiB an XML file may have
        echo "<loc name=\"$long$k\" bg=\"$(case $((k % 3)) in 0) echo forest;; 1) echo ruins;; *) echo town;; esac)\">$long</loc>"
      done
      echo "</locations>"
    } > "$out/maplocs.xml" ;;
  *) echo "unknown kind $kind" >&2; exit 2 ;;
esac
