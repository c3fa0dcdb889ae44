# xvfb.sh -- shell helpers shared by the scripts that run the real game in a private X server:
# start the server, start the game and wait for its window, wait for its exit, read screenshots.
# Source it after setting $work (a scratch folder), then `trap end_session EXIT`.

# ImageMagick's own binary, in case /usr/bin/convert is something else on this machine.
if command -v convert-im6.q16 >/dev/null; then convert() { convert-im6.q16 "$@"; }; fi

xvfb_pid="" game_pid=""

# The game keeps the run in progress in XDG_DATA_HOME: a script's games keep theirs in its scratch
# folder, never the player's, and each launch_in starts without one unless KEEP_SAVES=1.
export XDG_DATA_HOME="${work:?set work before sourcing xvfb.sh}/data"
# Likewise the settings: the keys a script presses never change the player's own file.
case "${XDG_CONFIG_HOME:-}" in "$work"/*) ;; *) export XDG_CONFIG_HOME="$work/config" ;; esac

# Kills the game and the X server if they still run and removes $work.
end_session() {
  [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "${work:-}" ] && rm -rf "$work"
  return 0
}

# Starts Xvfb on a free display (SUFFIX names its files, for several servers; SCREEN, 800x600 by
# default: the window then opens at 1x filling it, where the scripts look; DEPTH, 24 by default)
# and exports DISPLAY once the server answers; returns 1 with its log when it does not start.
start_xvfb() {
  local suffix=${1:-}
  Xvfb -displayfd 3 -screen 0 "${SCREEN:-800x600}x${DEPTH:-24}" -nolisten tcp -noreset 3>"$work/display$suffix" \
    2>"$work/xvfb$suffix.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display$suffix" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/display$suffix")"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "Xvfb did not start"; cat "$work/xvfb$suffix.log"; return 1
}

# launch_in FOLDER LOG PROGRAM [ARGS...]: starts the program from FOLDER (not its own), its output
# in LOG, and waits up to 10 s for its window, then SETTLE seconds (1.5 by default) for its first
# frames; returns 1 when no window came.
launch_in() {
  local folder=$1 log=$2
  shift 2
  [ "${KEEP_SAVES:-0}" = 1 ] || rm -rf "$XDG_DATA_HOME/pipwold"
  (cd "$folder" && exec "$@" >"$log" 2>&1) &
  game_pid=$!
  for _ in $(seq 100); do
    xdotool search --name '^Pipwold$' >/dev/null 2>&1 && { sleep "${SETTLE:-1.5}"; return 0; }
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  return 1
}

# Waits up to 10 s for the game to end; sets $status to its exit status, or "timeout" (after
# killing it).
wait_game_exit() {
  for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$game_pid" 2>/dev/null; then
    kill -9 "$game_pid"; wait "$game_pid" 2>/dev/null; status=timeout
  else
    wait "$game_pid"; status=$?
  fi
  game_pid=""
}

# "r g b" of one pixel of a picture file.
rgb_at() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1 | sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/'; }
