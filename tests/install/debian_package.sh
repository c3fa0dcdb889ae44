#!/usr/bin/env bash
# Builds the Debian package with tools/package-deb.sh (dpkg-buildpackage on debian/), runs lintian
# on it when lintian is installed, and checks what the package holds: the programs in /usr/games,
# the data in /usr/share/games/pipwold with the fonts linked to Debian's font packages, the desktop
# files under /usr/share, compressed manual pages, hardened programs, a debug-symbols package, and
# that the extracted programs find their data. Usage: debian_package.sh SOURCE_DIR
set -u
source_dir=$(cd "${1:?source directory}" && pwd)
source "$(dirname "$0")/../lib/checks.sh"
command -v dpkg-buildpackage >/dev/null && command -v dh >/dev/null || {
  echo "skipped: dpkg-buildpackage or debhelper is not installed (tools/test.sh installs them)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
started=$SECONDS
# The suite runs the unit tests itself: the package's own check (building and running them again)
# is left to the package builds that want it (tools/package-deb.sh, the clean chroot).
DEB_BUILD_OPTIONS="nocheck parallel=${JOBS:-$(nproc)}" PIPWOLD_SKIP_DEPS=1 \
  bash "$source_dir/tools/package-deb.sh" "$work/out" >"$work/package.log" 2>&1 ||
  { cat "$work/package.log"; fail "tools/package-deb.sh"; finish "debian package"; }
echo "package built in $(( SECONDS - started )) s"
deb=$(ls "$work"/out/pipwold_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] && pass "tools/package-deb.sh makes ${deb##*/}" || { fail "no pipwold_*.deb in $work/out"; finish "debian package"; }
ls "$work"/out/pipwold-dbgsym_*.deb >/dev/null 2>&1 && pass "a debug-symbols package" || fail "no pipwold-dbgsym package"
[ -z "$(find "$source_dir/debian" -newer "$source_dir/debian/control" \( -name '*.substvars' -o -name .debhelper -o -name files \) 2>/dev/null)" ] \
  && pass "the source tree gets no build products" || fail "build products left in debian/"

for f in "pipwold_$version.dsc" "pipwold_${version%-*}.orig.tar.xz" "pipwold_$version.debian.tar.xz" \
         "pipwold_${version}_$arch.changes" "pipwold_${version}_$arch.build"; do
  [ -s "$work/out/$f" ] && pass "beside the .deb: $f" || fail "no $f beside the .deb"
done
[ "$(sed -n 1p "$source_dir/debian/source/format")" = "3.0 (quilt)" ] && pass "source format 3.0 (quilt)" \
  || fail "source format $(cat "$source_dir/debian/source/format")"

if command -v lintian >/dev/null; then
  # The .changes names the .dsc and the .deb files: lintian checks all of them.
  lintian --pedantic --fail-on error,warning,pedantic "$work/out/pipwold_${version}_$arch.changes" >"$work/lintian.log" 2>&1
  lintian_status=$?
  lintian_output=$(grep -v 'running with root privileges' "$work/lintian.log")
  echo "lintian: ${lintian_output:-no tags}"
  [ "$lintian_status" = 0 ] && pass "lintian --pedantic on the .changes, .dsc and .deb" || fail "lintian: $lintian_output"
else
  echo "lintian is not installed: its check is skipped"
fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Section)" = games ] && pass "section games" || fail "section is $(field Section)"
for package in fonts-dejavu-extra fonts-klaudia-berenika liballegro4.4 libfreetype6 libjpeg62-turbo libtinyxml2.6.2v5; do
  grep -q "$package" <<<"$(field Depends)" && pass "depends on $package" || fail "does not depend on $package"
done
# The maintainer is written once, in debian/control; the changelog's signature must agree.
maintainer=$(sed -n 's/^Maintainer: //p' "$source_dir/debian/control")
signer=$(sed -n 's/^ -- \(.*>\)  .*/\1/p' "$source_dir/debian/changelog" | head -n 1)
[ "$(field Maintainer)" = "$maintainer" ] && [ "$signer" = "$maintainer" ] && pass "maintainer $maintainer" \
  || fail "maintainer: package '$(field Maintainer)', control '$maintainer', changelog '$signer'"

contents=$(dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }')
echo "top folders: $(grep -oE '^\./usr/(share/)?[^/]+/' <<<"$contents" | sort -u | tr '\n' ' ')"
for f in ./usr/games/pipwold ./usr/games/pipwold-fullscreen ./usr/share/games/pipwold/gamedata/heros.xml \
         ./usr/share/games/pipwold/gamedata/portraits/knight.jpg \
         ./usr/share/applications/org.pipwold.Pipwold.desktop ./usr/share/metainfo/org.pipwold.Pipwold.metainfo.xml \
         ./usr/share/icons/hicolor/512x512/apps/pipwold.png ./usr/share/man/man6/pipwold.6.gz \
         ./usr/share/doc/pipwold/copyright ./usr/share/doc/pipwold/changelog.Debian.gz ./usr/share/doc/pipwold/README.gz \
         ./usr/share/doc/pipwold/modding.md.gz; do
  grep -qx -- "$f" <<<"$contents" && pass "holds $f" || fail "lacks $f"
done
grep -qx -- './usr/share/man/man6/pipwold-fullscreen.6.gz -> pipwold.6.gz' <<<"$contents" \
  && pass "pipwold-fullscreen's manual page links to pipwold's" || fail "pipwold-fullscreen.6.gz is not a link"
for unwanted in '^\./usr/bin/' '^\./usr/share/pipwold/' '^\./usr/share/games/(applications|icons|metainfo)/' \
                '\.6$' '^\./usr/share/doc/pipwold/(LICENSE|CREDITS|OFL|DEJAVU|README\.md)' \
                '^\./usr/(games|bin)/pipwold_'; do
  grep -qE -- "$unwanted" <<<"$contents" && fail "holds $(grep -E -- "$unwanted" <<<"$contents" | head -n 1)" \
    || pass "nothing matching $unwanted"
done
for link in "GenR1.ttf -> ../../../fonts/truetype/dejavu/DejaVuSerifCondensed.ttf" \
            "Mordane.ttf -> ../../../fonts/truetype/klaudia-berenika/Berenika-Bold.ttf"; do
  grep -qx -- "./usr/share/games/pipwold/gamedata/$link" <<<"$contents" && pass "links $link" || fail "does not link $link"
done
# The documentation names no file the package lacks: no script of tools/, no docs/ page, no
# screenshot, no build folder.
tree=$work/tree
dpkg-deb -x "$deb" "$tree"
named=$(zcat -f "$tree"/usr/share/doc/pipwold/README* "$tree"/usr/share/doc/pipwold/modding.md* |
  grep -oE '(tools|docs|tests|build)/[A-Za-z0-9_./-]+|[A-Za-z_-]+\.png' | sort -u | tr '\n' ' ')
[ -z "$named" ] && pass "the README and modding guide name no file the package lacks" || fail "the documentation names $named"

# A release has one date, the changelog's: the manual page and the AppStream release show it.
released=$(date -u -d "$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Date)" +%F)
man_date=$(zcat "$tree/usr/share/man/man6/pipwold.6.gz" | sed -n 's/^\.TH PIPWOLD 6 \([0-9-]*\) .*/\1/p')
appstream_date=$(sed -n 's/.*<release version="[^"]*" date="\([0-9-]*\)".*/\1/p' "$tree/usr/share/metainfo/org.pipwold.Pipwold.metainfo.xml")
[ "$man_date" = "$released" ] && [ "$appstream_date" = "$released" ] \
  && pass "the manual page and the AppStream release carry the changelog's date $released" \
  || fail "dates: changelog $released, manual page '$man_date', AppStream '$appstream_date'"

# The links stand for the source tree's copies: the system's files must be the same fonts.
for pair in "GenR1.ttf dejavu/DejaVuSerifCondensed.ttf" "Mordane.ttf klaudia-berenika/Berenika-Bold.ttf"; do
  set -- $pair
  system_font=/usr/share/fonts/truetype/$2
  if [ -e "$system_font" ]; then
    cmp -s "$source_dir/gamedata/$1" "$system_font" && pass "$system_font is gamedata/$1" || fail "$system_font differs from gamedata/$1"
  else
    echo "$system_font is not installed: its comparison is skipped"
  fi
done

# The extracted programs find their data from /usr/games, fonts included.
mkdir -p "$tree/usr/share/fonts/truetype/dejavu" "$tree/usr/share/fonts/truetype/klaudia-berenika"
cp "$source_dir/gamedata/GenR1.ttf" "$tree/usr/share/fonts/truetype/dejavu/DejaVuSerifCondensed.ttf"
cp "$source_dir/gamedata/Mordane.ttf" "$tree/usr/share/fonts/truetype/klaudia-berenika/Berenika-Bold.ttf"
output=$(cd / && env -u DISPLAY timeout 30 "$tree/usr/games/pipwold" --check 2>&1)
status=$?
[ "$status" = 0 ] && pass "the packaged pipwold finds and checks its data in /usr/share/games/pipwold" \
  || fail "the packaged pipwold --check: status $status: $output"

# dpkg-buildflags hardening: a position-independent program, relocations read-only at once.
program=$tree/usr/games/pipwold
readelf -h "$program" | grep -q 'Type:.*DYN' && pass "pipwold is position-independent" || fail "pipwold is not PIE"
readelf -d "$program" | grep -q 'BIND_NOW' && pass "pipwold is linked with -z now" || fail "pipwold lacks BIND_NOW"
readelf -lW "$program" | grep -q GNU_RELRO && pass "pipwold has RELRO" || fail "pipwold lacks RELRO"
readelf -sW "$program" | grep -qE '__[a-z_]+_chk' && pass "pipwold uses the fortified functions" \
  || fail "pipwold is not built with _FORTIFY_SOURCE"

finish "debian package"
