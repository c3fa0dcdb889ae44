#!/bin/bash
# check-includes.sh -- fails when a source under src/ includes a folder it may not: dependencies
# point downward (app, then replay and screens, then game, then platform, then the lower folders),
# and a folder is reached only through its one header. Usage: tools/check-includes.sh [SRC_DIR]
set -u
src=${1:-$(dirname "$0")/../src}

# Which folders each folder may include, besides itself.
declare -A may_include=(
  [app]="replay screens game platform battle characters map media jpeg"
  [replay]="platform media jpeg"
  [screens]="game platform battle characters map media jpeg"
  [game]="platform battle characters map media jpeg"
  [platform]="media jpeg"
  [battle]="characters map media jpeg"
  [characters]="map media jpeg"
  [map]="media jpeg"
  [media]="jpeg"
  [jpeg]=""
)
# Headers a folder may not include although it may include their folder: the battle notes what
# happened and the screens above it play the sounds.
declare -A never_includes=(
  [battle]="media/sound.h"
)
# The one header other folders include; a folder not named here is reached through any header.
declare -A folder_header=(
  [app]="app.h" [replay]="replay.h" [screens]="screens.h" [game]="game.h" [platform]="platform.h"
)

status=0
while IFS= read -r file; do
  from=${file#"$src"/}
  from=${from%%/*}
  if [[ -z ${may_include[$from]+set} ]]; then
    echo "$file: the folder $from is not in the table of tools/check-includes.sh"
    status=1
    continue
  fi
  while IFS=: read -r line target; do
    to=${target%%/*}
    header=${target#*/}
    [[ $to == "$from" ]] && continue
    if [[ -z ${may_include[$to]+set} ]]; then
      continue  # not one of the game's folders (a library's header)
    fi
    if [[ " ${may_include[$from]} " != *" $to "* ]]; then
      echo "$file:$line: $from may not include $target (dependencies point downward)"
      status=1
    elif [[ " ${never_includes[$from]:-} " == *" $target "* ]]; then
      echo "$file:$line: $from may not include $target (it notes events; the screens play them)"
      status=1
    elif [[ -n ${folder_header[$to]+set} && $header != "${folder_header[$to]}" ]]; then
      echo "$file:$line: $target is inside $to; include $to/${folder_header[$to]}"
      status=1
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" | sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/')
done < <(find "$src" -name '*.cpp' -o -name '*.h' -o -name '*.inc' | sort)
[[ $status == 0 ]] && echo "Every include in $src points downward."
exit $status
