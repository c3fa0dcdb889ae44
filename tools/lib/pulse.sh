# pulse.sh -- a private PulseAudio server with one null sink named "out", for scripts that play the
# game's sound: HOME and XDG_RUNTIME_DIR point into $work, and ALSA's default device there is the
# PulseAudio plug-in, so the game plays into the sink and `parec -d out.monitor` hears it.
# Source it after xvfb.sh (it needs $work); end_pulse stops the server.

pulse_pid=""

start_pulse() {
  export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config"
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  echo 'pcm.!default { type pulse }
ctl.!default { type pulse }' >"$HOME/.asoundrc"
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes \
    -L "module-null-sink sink_name=out rate=44100" -L module-native-protocol-unix \
    >"$work/pulse.log" 2>&1 &
  pulse_pid=$!
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "PulseAudio did not start"; cat "$work/pulse.log"; return 1
}

end_pulse() {
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null
  pulse_pid=""
  return 0
}
