#!/bin/bash
# check_includes_test.sh -- tools/check-includes.sh passes a tree whose includes point downward and
# fails, naming the file and line, on an upward include and on one past a folder's header.
set -u
check="$(dirname "$0")/../../tools/check-includes.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{app,replay,screens,game,platform,battle,characters,map,media,jpeg}
printf '#include "platform/platform.h"\n#include "media/media.h"\n#include <vector>\n' > "$tree/screens/title.cpp"
printf '#include "jpeg/jpeg_decoder.h"\n' > "$tree/media/text.cpp"
failed=0
expect() {  # expect STATUS PATTERN: the check's status and a line of its output
  local out status
  out=$(bash "$check" "$tree" 2>&1)
  status=$?
  if [[ $status != "$1" ]] || ! grep -q -- "$2" <<<"$out"; then
    echo "expected status $1 and '$2', got $status:"
    echo "$out"
    failed=1
  fi
}
expect 0 "points downward"
printf '#include "jpeg/jpeg_decoder.h"\n#include "platform/allegro_private.h"\n' > "$tree/media/text.cpp"
expect 1 "media/text.cpp:2: media may not include platform/allegro_private.h"
printf '#include "jpeg/jpeg_decoder.h"\n' > "$tree/media/text.cpp"
printf '#include "game/settings.h"\n' > "$tree/screens/map.cpp"
expect 1 "screens/map.cpp:1: game/settings.h is inside game; include game/game.h"
rm "$tree/screens/map.cpp"
printf '#include "screens/screens.h"\n' > "$tree/replay/replay.cpp"
expect 1 "replay may not include screens/screens.h"
rm "$tree/replay/replay.cpp"
printf '#include "media/media.h"\n#include "media/sound.h"\n' > "$tree/battle/rules.cpp"
expect 1 "battle/rules.cpp:2: battle may not include media/sound.h"
exit $failed
