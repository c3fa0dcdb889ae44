#!/usr/bin/env bash
# Installs the Debian packages Pipwold needs, skipping what is already there. The build's own
# libraries and tools are the Build-Depends of debian/control, read from there (one list for the
# package and for a developer's machine; tests/install/build_depends.sh checks it against CMake):
# `play` builds and runs the game (Build-Depends without a build profile); `package` adds what
# makes the Debian package (all of Build-Depends); `test` adds every test tool (and includes the
# other two). Usage: install-deps.sh [--print] [play|package|test]   --print lists, installs nothing.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
print=no
[ "${1:-}" = --print ] && { print=yes; shift; }

# Build-Depends one a line, as "NAME" or "NAME <profile>": versions dropped, debhelper-compat
# standing for debhelper.
build_depends() {
  sed -n '/^Build-Depends:/,/^[A-Z][A-Za-z-]*:/{ /^Build-Depends:/{ s/^Build-Depends://; p; d }; /^[A-Z]/d; p }' \
      "$source_dir/debian/control" | tr ',' '\n' | sed -E 's/\([^)]*\)//g; s/^ +//; s/ +$//; s/ +/ /g' |
    sed -E 's/^debhelper-compat/debhelper/' | grep -v '^$'
}
mapfile -t play_packages < <(echo g++; echo make; build_depends | grep -v '<' | grep -vx debhelper)
mapfile -t package_packages < <(build_depends | grep -E '<|^debhelper$' | cut -d' ' -f1; echo dpkg-dev)
test_packages=(
  libbenchmark-dev openbox
  xvfb xdotool x11-apps x11-utils imagemagick libjpeg-turbo-progs libxtst-dev
  clang libclang-rt-14-dev
  desktop-file-utils appstream mandoc file lintian
  fonts-dejavu-extra fonts-klaudia-berenika
  pulseaudio pulseaudio-utils libasound2-plugins sox
)

case "${1:-test}" in
  play) wanted=("${play_packages[@]}") ;;
  package) wanted=("${play_packages[@]}" "${package_packages[@]}") ;;
  test) wanted=("${play_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
  *) echo "Usage: $0 [--print] [play|package|test]" >&2; exit 2 ;;
esac

if [ "$print" = yes ]; then printf '%s\n' "${wanted[@]}"; exit 0; fi

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null; then
  echo "(through sudo: installing packages needs root)"
  sudo=(sudo)
else
  echo "install-deps.sh: these packages are missing and installing them needs root, but sudo is not" >&2
  echo "installed. As root, run: apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
