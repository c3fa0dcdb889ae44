#!/usr/bin/env bash
# The real programs' command line, no display needed: what each option prints and its exit status.
# Usage: command_line.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "${1:?build directory}" && pwd)
source_dir=$(cd "${2:?source directory}" && pwd)
source "$(dirname "$0")/../lib/checks.sh"

# Runs a program with DISPLAY unset (so nothing can open a window) and checks its status and output.
# Usage: expect STATUS PATTERN PROGRAM ARGS...   (PATTERN is an extended regex on stdout+stderr)
expect() {
  local want=$1 pattern=$2
  shift 2
  local output status
  output=$(cd / && env -u DISPLAY timeout 20 "$@" 2>&1)
  status=$?
  if [ "$status" = "$want" ] && grep -Eq -- "$pattern" <<<"$output"; then
    pass "${*##*/}: status $status"
  else
    fail "${*##*/}: want status $want and /$pattern/, got $status: $output"
  fi
}

for program in "$build/pipwold" "$build/pipwold-fullscreen"; do
  expect 0 "^Usage: ${program##*/} " "$program" --help
  expect 0 "^Pipwold [0-9]+\.[0-9]+\.[0-9]+$" "$program" --version
  expect 2 "unknown option '--bogus'" "$program" --bogus
  # Text that cannot be written is a failure, said on the console.
  for option in --help --version; do
    output=$(cd / && env -u DISPLAY timeout 20 "$program" "$option" 2>&1 >/dev/full)
    status=$?
    [ "$status" = 1 ] && grep -q "cannot write" <<<"$output" && pass "${program##*/} $option >/dev/full: status 1" \
      || fail "${program##*/} $option >/dev/full: want status 1 and 'cannot write', got $status: $output"
  done
done
expect 0 "^License GPLv3\+" "$build/pipwold" --version
expect 0 "^Pipwold " "$build/pipwold" --vers
expect 2 "is ambiguous" "$build/pipwold" --re x
expect 2 "unexpected argument '--help'" "$build/pipwold" -- --help
expect 2 "works only with --replay" "$build/pipwold" --headless
expect 2 "cannot be used together" "$build/pipwold" --record a --replay b
expect 2 "takes 1, 1.5, 2, 2.5, 3 or 4, not '7'" "$build/pipwold" --scale 7
expect 0 "--seed N" "$build/pipwold" -h
expect 2 "^Usage: pipwold " "$build/pipwold" --seed
expect 2 "not 'seven'" "$build/pipwold" --seed seven
expect 2 "unexpected argument 'extra'" "$build/pipwold" extra
expect 0 "" "$build/pipwold" --check
expect 0 "" "$build/pipwold" --check "$source_dir/gamedata"

# A program with no gamedata beside it or in ../share/pipwold says so and can't start.
alone=$(mktemp -d)
cp "$build/pipwold" "$alone/"
expect 1 "no gamedata folder in $alone " "$alone/pipwold"
expect 2 "no gamedata folder" "$alone/pipwold" --check
rm -rf "$alone"

# Every option the help lists is in the manual page and the README.
for option in $("$build/pipwold" --help | grep -oE '^  (-h, )?--[a-z]+' | grep -oE -- '--[a-z]+'); do
  grep -q -- "${option//-/\\\\-}" "$source_dir/packaging/pipwold.6.in" && pass "man page has $option" \
    || fail "man page lacks $option"
  grep -q -- "$option" "$source_dir/README.md" && pass "README has $option" || fail "README lacks $option"
done

finish "command line"
