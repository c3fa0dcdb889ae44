#!/usr/bin/env bash
# Builds the Debian source and binary packages as Debian does: the orig tarball from git
# (tools/make-orig-tarball.sh --worktree: the committed tree with the uncommitted changes of files
# git tracks), unpacked in a temporary folder with debian/ beside it, then dpkg-buildpackage -us -uc.
# The .deb files, the source package (.dsc, .orig.tar.xz, .debian.tar.xz), the .changes,
# .buildinfo and the build's log (pipwold_VERSION_ARCH.build) go into OUT_DIR (a new temporary
# folder when none is given); the log stays there, also when the build fails.
# With --clean the build runs in a fresh minimal Debian 12 chroot made by debootstrap (as root):
# only Build-Depends are installed there (apt-get build-dep), so a missing one shows.
# Usage: tools/package-deb.sh [--clean] [OUT_DIR]     Then: sudo apt install OUT_DIR/pipwold_*.deb
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
clean=no
[ "${1:-}" = --clean ] && { clean=yes; shift; }
out=${1:-$(mktemp -d "${TMPDIR:-/tmp}/pipwold-deb.XXXXXX")}
mkdir -p "$out"
out=$(cd "$out" && pwd)

version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
upstream=${version%-*}
arch=$(dpkg --print-architecture)
log=$out/pipwold_${version}_$arch.build

if [ "$clean" = no ] && [ "${PIPWOLD_SKIP_DEPS:-}" != 1 ]; then bash "$source_dir/tools/install-deps.sh" package; fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pipwold-deb-build.XXXXXX")
chroot_dir=$scratch/chroot
cleanup() {
  mountpoint -q "$chroot_dir/proc" 2>/dev/null && umount "$chroot_dir/proc"
  rm -rf "$scratch"
}
trap cleanup EXIT

# The source tree: the orig tarball unpacked, and debian/ as it is in the work tree.
bash "$source_dir/tools/make-orig-tarball.sh" --worktree "$scratch" >/dev/null
tar -xJf "$scratch/pipwold_$upstream.orig.tar.xz" -C "$scratch"
tree=$scratch/pipwold-$upstream
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard debian |
   while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
   tar --null -T - -cf -) | tar -xf - -C "$tree"

jobs=${JOBS:-$(nproc)}
[ "$jobs" -gt 6 ] && jobs=6
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=$jobs}"

# The Debian mirror apt already uses (deb.debian.org where none is configured).
debian_mirror() {
  local uri
  uri=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list 2>/dev/null |
    sed -nE 's/^URIs: *([^ ]+).*/\1/p; s/^deb +(\[[^]]*\] +)?([^ ]+) +bookworm +.*/\2/p' | grep -v security | head -n 1)
  echo "${uri:-http://deb.debian.org/debian}"
}

build_here() {
  (cd "$tree" && dpkg-buildpackage -us -uc)
}

build_in_chroot() {
  [ "$(id -u)" -eq 0 ] || { echo "package-deb.sh --clean: debootstrap and chroot need root" >&2; return 1; }
  command -v debootstrap >/dev/null || { echo "package-deb.sh --clean: apt-get install debootstrap" >&2; return 1; }
  local mirror
  mirror=$(debian_mirror)
  echo "== debootstrap --variant=minbase bookworm from $mirror"
  # (set -e does not hold in a function called by if: each step says it failed)
  debootstrap --variant=minbase bookworm "$chroot_dir" "$mirror" || return 1
  mount -t proc proc "$chroot_dir/proc" || return 1
  mkdir -p "$chroot_dir/build"
  cp -a "$scratch/pipwold_$upstream.orig.tar.xz" "$tree" "$chroot_dir/build/" || return 1
  echo "== apt-get build-dep, then dpkg-buildpackage, in the chroot"
  chroot "$chroot_dir" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEB_BUILD_OPTIONS="$DEB_BUILD_OPTIONS" DEBIAN_FRONTEND=noninteractive sh -ec "
      apt-get update -q
      apt-get install -y -q --no-install-recommends build-essential
      cd /build/pipwold-$upstream
      apt-get build-dep -y -q --no-install-recommends ./
      dpkg-buildpackage -us -uc" || return 1
  cp -a "$chroot_dir"/build/pipwold[_-]*.* "$scratch"/
}

echo "Building the package (DEB_BUILD_OPTIONS=$DEB_BUILD_OPTIONS, clean chroot: $clean); log: $log"
if [ "$clean" = yes ]; then build=build_in_chroot; else build=build_here; fi
if ! $build >"$log" 2>&1; then
  tail -n 40 "$log"; echo "package-deb.sh: the build failed (the log's end is above; all of it in $log)" >&2; exit 1
fi
for f in "$scratch"/*.deb "$scratch"/*.changes "$scratch"/*.buildinfo "$scratch"/*.dsc "$scratch"/*.tar.xz; do
  [ -e "$f" ] && mv "$f" "$out"/
done
echo "The package is in $out:"
ls -1 "$out"/*.deb "$out"/*.dsc "$log"
