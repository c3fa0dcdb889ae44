#!/usr/bin/env bash
# Makes the upstream tarball the Debian source package is built on, pipwold_VERSION.orig.tar.xz,
# with git archive from a tagged tree (v1.0.0 for the changelog's upstream version 1.0.0) or any
# tree-ish, without debian/ (the packaging travels in the .debian.tar.xz beside it).
# Usage: tools/make-orig-tarball.sh [TREE-ISH|--worktree] [OUT_DIR]
#   TREE-ISH    defaults to the tag vVERSION, or HEAD where there is no such tag
#   --worktree  the committed tree with the work tree's uncommitted changes to tracked files
# Prints the tarball's path.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
upstream=${version%-*}
tree=${1:-}
out=${2:-$source_dir/..}
if [ -z "$tree" ]; then
  if git -C "$source_dir" rev-parse -q --verify "refs/tags/v$upstream" >/dev/null; then tree=v$upstream; else tree=HEAD; fi
elif [ "$tree" = --worktree ]; then
  tree=$(git -C "$source_dir" stash create)
  tree=${tree:-HEAD}
fi
mkdir -p "$out"
tarball=$(cd "$out" && pwd)/pipwold_$upstream.orig.tar.xz
git -C "$source_dir" archive --format=tar --prefix="pipwold-$upstream/" "$tree" -- . ':(exclude)debian' |
  xz -6 -T1 >"$tarball"
echo "$tarball"
