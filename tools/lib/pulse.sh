# pulse.sh -- a private PulseAudio server with one null sink named "out", for scripts that play the
# game's sound: HOME and XDG_RUNTIME_DIR point into $work, and ALSA's default device there is the
# PulseAudio plug-in, so the game plays into the sink and `parec -d out.monitor` hears it.
# PULSE_SET=desktop loads, around the same sink, the modules a desktop's default.pa and its X11
# session load (suspend-on-idle, stream-restore, role-cork, x11-publish and the rest), with their
# own defaults; the plain set (the default) has only the sink and the protocol.
# Source it after xvfb.sh (it needs $work); end_pulse stops the server.

pulse_pid=""

# The script a desktop's server starts with, less the hardware detection (no card here) and the
# Bluetooth, JACK and GSettings modules (no bus here); the null sink is the default sink.
desktop_pulse_script() {
  cat <<'PA'
load-module module-device-restore
load-module module-stream-restore
load-module module-card-restore
load-module module-augment-properties
load-module module-switch-on-port-available
load-module module-null-sink sink_name=out rate=44100
load-module module-native-protocol-unix
load-module module-default-device-restore
load-module module-always-sink
load-module module-intended-roles
load-module module-suspend-on-idle
load-module module-position-event-sounds
load-module module-role-cork
load-module module-filter-heuristics
load-module module-filter-apply
set-default-sink out
PA
  if [ -n "${DISPLAY:-}" ]; then
    echo "load-module module-x11-publish display=$DISPLAY"
    echo "load-module module-x11-cork-request display=$DISPLAY"
  fi
}

start_pulse() {
  export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config"
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  echo 'pcm.!default { type pulse }
ctl.!default { type pulse }' >"$HOME/.asoundrc"
  if [ "${PULSE_SET:-plain}" = desktop ]; then
    desktop_pulse_script >"$work/desktop.pa"
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes -F "$work/desktop.pa" \
      >"$work/pulse.log" 2>&1 &
  else
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes \
      -L "module-null-sink sink_name=out rate=44100" -L module-native-protocol-unix \
      >"$work/pulse.log" 2>&1 &
  fi
  pulse_pid=$!
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "PulseAudio did not start"; cat "$work/pulse.log"; return 1
}

end_pulse() {
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null
  pulse_pid=""
  return 0
}
