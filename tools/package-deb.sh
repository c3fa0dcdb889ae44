#!/usr/bin/env bash
# Builds the Debian package as Debian does (dpkg-buildpackage -us -uc -b with debian/) from a copy
# of the source tree in a temporary folder, so neither the tree nor its parent folder gets build
# products, and moves the .deb files into OUT_DIR (a new temporary folder when none is given).
# Usage: tools/package-deb.sh [OUT_DIR]     Then: sudo apt install OUT_DIR/pipwold_*.deb
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$(mktemp -d "${TMPDIR:-/tmp}/pipwold-deb.XXXXXX")}
mkdir -p "$out"
out=$(cd "$out" && pwd)

[ "${PIPWOLD_SKIP_DEPS:-}" = 1 ] || bash "$source_dir/tools/install-deps.sh" package

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pipwold-deb-build.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/pipwold"
# The files git knows (committed or not, but not ignored); without git, everything but build folders.
if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
     while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
     tar --null -T - -cf -) | tar -xf - -C "$scratch/pipwold"
else
  tar -C "$source_dir" --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C "$scratch/pipwold"
fi

jobs=${JOBS:-$(nproc)}
[ "$jobs" -gt 6 ] && jobs=6
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=$jobs}"
echo "Building the package in $scratch/pipwold (DEB_BUILD_OPTIONS=$DEB_BUILD_OPTIONS)"
(cd "$scratch/pipwold" && dpkg-buildpackage -us -uc -b) >"$scratch/build.log" 2>&1 || {
  tail -n 40 "$scratch/build.log"; echo "package-deb.sh: dpkg-buildpackage failed (the log's end is above)" >&2; exit 1; }
mv "$scratch"/*.deb "$scratch"/*.changes "$scratch"/*.buildinfo "$out"/
echo "The package is in $out:"
ls -1 "$out"/*.deb
