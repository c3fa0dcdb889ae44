#!/usr/bin/env bash
# Installs the Debian packages Pipwold needs, skipping what is already there. Each list lives here
# once: `play` builds and runs the game; `package` adds what makes the Debian package; `test` adds
# every test tool (and includes the other two). Usage: install-deps.sh [play|package|test]
set -euo pipefail

play_packages=(
  g++ make cmake pkg-config
  liballegro4-dev libtinyxml-dev libfreetype-dev libjpeg62-turbo-dev
  libx11-dev libxrender-dev libxext-dev libpixman-1-dev
)
package_packages=(debhelper dpkg-dev)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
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
  *) echo "Usage: $0 [play|package|test]" >&2; exit 2 ;;
esac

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
