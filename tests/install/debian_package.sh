#!/usr/bin/env bash
# Makes the Debian package from the build folder with cpack and checks what it holds and that
# its dependencies were read from the programs. Usage: debian_package.sh BUILD_DIR
set -u
build=$(cd "${1:?build directory}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../lib/checks.sh"

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; echo "FAILED: cpack -G DEB"; exit 1; }
deb=$(ls "$work"/pipwold_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] && pass "cpack -G DEB makes ${deb##*/}" || { fail "no pipwold_*.deb in $(ls "$work")"; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in liballegro4.4 libfreetype6 libjpeg62-turbo libtinyxml2.6.2v5 libstdc++6 libc6; do
  grep -q "$library" <<<"$depends" && pass "depends on $library" || fail "does not depend on $library"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] && pass "section games" || fail "section is not games"
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/pipwold ./usr/bin/pipwold-fullscreen ./usr/share/pipwold/gamedata/heros.xml \
         ./usr/share/applications/org.pipwold.Pipwold.desktop ./usr/share/metainfo/org.pipwold.Pipwold.metainfo.xml \
         ./usr/share/man/man6/pipwold.6 ./usr/share/icons/hicolor/512x512/apps/pipwold.png \
         ./usr/share/doc/pipwold/CREDITS; do
  grep -q " $f\$" <<<"$contents" && pass "holds $f" || fail "lacks $f"
done

finish "debian package"
