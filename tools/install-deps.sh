#!/usr/bin/env bash
# Installs the Debian packages Pipwold needs to build, run and test; skips what is already there.
set -euo pipefail

packages=(
  g++ cmake pkg-config
  liballegro4-dev libtinyxml-dev libfreetype-dev libjpeg62-turbo-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-apps x11-utils imagemagick libjpeg-turbo-progs libxtst-dev
  clang libclang-rt-14-dev
  desktop-file-utils appstream mandoc dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
