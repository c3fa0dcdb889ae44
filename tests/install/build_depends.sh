#!/usr/bin/env bash
# The build's dependencies are one list: every library CMake asks pkg-config for resolves, through
# the Debian package that owns its .pc file (dpkg -S), to a package in debian/control's
# Build-Depends; every find_package has a row in the table below naming its package, which must be
# there too; and tools/install-deps.sh installs all of Build-Depends. Usage: build_depends.sh SOURCE_DIR
set -u
source_dir=$(cd "${1:?source directory}" && pwd)
source "$(dirname "$0")/../lib/checks.sh"
command -v dpkg >/dev/null && command -v pkg-config >/dev/null || {
  echo "skipped: dpkg or pkg-config is missing (not a Debian machine)"; exit 77; }

# find_package NAME -> the package that provides it (a CMake module or config, no .pc to look up).
declare -A find_package_source=(
  [PkgConfig]=pkg-config
  [X11]=libx11-dev
  [GTest]=libgtest-dev
)

mapfile -t build_depends < <(bash "$source_dir/tools/install-deps.sh" --print package)
in_build_depends() { printf '%s\n' "${build_depends[@]}" | grep -qx -- "$1"; }
# The cmake files of the package's build (the benchmarks, which it leaves out, are QUIET).
cmake_files=("$source_dir/CMakeLists.txt" "$source_dir"/cmake/*.cmake "$source_dir/tests/CMakeLists.txt")

mapfile -t modules < <(grep -hoE 'pkg_check_modules\([A-Z0-9_]+ +REQUIRED( +IMPORTED_TARGET)? +[^ )]+' "${cmake_files[@]}" |
  awk '{ print $NF }' | sort -u)
[ ${#modules[@]} -ge 5 ] && pass "CMake asks pkg-config for ${modules[*]}" || fail "found only ${modules[*]} in pkg_check_modules"
for module in "${modules[@]}"; do
  pc=$(pkg-config --path "$module" 2>/dev/null)
  [ -n "$pc" ] || { fail "pkg-config finds no $module.pc (tools/install-deps.sh package installs it)"; continue; }
  owner=$(dpkg -S "$(readlink -f "$pc")" 2>/dev/null | head -n 1 | cut -d: -f1)
  [ -n "$owner" ] || owner=$(dpkg -S "$pc" 2>/dev/null | head -n 1 | cut -d: -f1)
  if [ -z "$owner" ]; then fail "$module: no Debian package owns $pc"
  elif in_build_depends "$owner"; then pass "$module ($pc) comes from $owner, in Build-Depends"
  else fail "$module ($pc) comes from $owner, which debian/control's Build-Depends lacks"
  fi
done

mapfile -t packages < <(grep -hoE 'find_package\([A-Za-z0-9_]+[^)]*' "${cmake_files[@]}" | grep -v QUIET |
  sed -E 's/find_package\(([A-Za-z0-9_]+).*/\1/' | sort -u)
for name in "${packages[@]}"; do
  owner=${find_package_source[$name]:-}
  if [ -z "$owner" ]; then fail "find_package($name) has no row in tests/install/build_depends.sh"
  elif in_build_depends "$owner"; then pass "find_package($name) comes from $owner, in Build-Depends"
  else fail "find_package($name) comes from $owner, which debian/control's Build-Depends lacks"
  fi
done

# Every Build-Depends names a real package of this machine's Debian, installed by install-deps.sh.
mapfile -t installed_by_tools < <(bash "$source_dir/tools/install-deps.sh" --print test)
for package in "${build_depends[@]}"; do
  printf '%s\n' "${installed_by_tools[@]}" | grep -qx -- "$package" || fail "install-deps.sh test lacks $package"
done
pass "tools/install-deps.sh installs all ${#build_depends[@]} packages of Build-Depends"

finish "build dependencies"
