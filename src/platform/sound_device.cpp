// sound_device.cpp -- the sound card's player behind play_sound: Allegro's digital driver, opened
// as soon as a sound may come (the player's input, the opponent's turn) and closed again once the
// game has been quiet for a while, because an installed driver mixes silence without end and
// keeps the game awake on a still screen. A device that failed to open, or stopped answering (its
// sound server died), is tried again with a back-off while sound is wanted.
#include <allegro.h>

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/sound.h"
#include "platform/platform.h"

namespace {

// The driver's own buffer is what a new sound waits behind: three periods of 128 frames at the
// samples' 22050 Hz keep it near 17 ms. An override is never written back to a config file.
constexpr char DRIVER_CONFIG[] = "[sound]\nsound_freq = 22050\nalsa_fragsize = 128\nalsa_numfrags = 3\n";

SAMPLE* samples[SOUND_COUNT] = {};
double sample_seconds[SOUND_COUNT] = {};
// Opening: a thread of its own is installing the driver; only it writes the state then.
// Missing: the game plays silent, said once an outage, until a retry (device_retry) opens it.
enum class DeviceState { Closed, Opening, Open, Missing };
std::atomic<DeviceState> device_state{DeviceState::Closed};
pthread_t opener;
bool opener_running = false;  // joined by the frame loop's thread
SoundDeviceClock device_clock;
SoundRetry device_retry;
bool failure_noted = false;  // this Missing is counted in device_retry
bool silence_said = false;   // the console was told the game plays silent, and not yet that sound is back
// The first sound started on the open device and not yet seen moving: a mixer that never moves it
// on is a device that stopped answering.
int watched_voice = -1;
double watched_since = 0.0;

double now_s() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec / 1e9;
}

// Allegro's samples are unsigned whatever their width; WAV files keep 16-bit samples signed.
SAMPLE* make_sample(const WavSound& sound) {
  if (sound.data.empty()) return nullptr;
  SAMPLE* sample = create_sample(sound.bits, 0, sound.frequency, sound.sample_count());
  if (!sample) return nullptr;
  if (sound.bits == 8) {
    memcpy(sample->data, sound.data.data(), sound.data.size());
  } else {
    uint16_t* out = static_cast<uint16_t*>(sample->data);
    for (int i = 0; i < sound.sample_count(); ++i)
      out[i] = static_cast<uint16_t>((sound.data[2 * i] | sound.data[2 * i + 1] << 8) ^ 0x8000);
  }
  return sample;
}

// alsa-lib prints its own lines to the console when no device answers; the game says it once.
void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

// Allegro's ALSA module brings alsa-lib with it; its error handler is set in that same library.
void quiet_alsa_errors() {
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  static void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!alsa) return;
  auto set_handler = reinterpret_cast<int (*)(ErrorHandler)>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set_handler) set_handler(ignore_alsa_error);
}

// Installs the driver: ~20 ms through PulseAudio's ALSA plug-in, most of it waiting for the
// sound server's answers. Touches no state the frame loop reads until it is done.
DeviceState install_driver() {
  hurry_background(true);  // the driver is fed from the background runner
  quiet_alsa_errors();
  override_config_data(DRIVER_CONFIG, sizeof DRIVER_CONFIG - 1);
  reserve_voices(SOUND_VOICES, 0);  // the mixer's voices: a fourth sound takes one, so the mix keeps its headroom
  // With no device that answers, Allegro settles on its silent driver and still says yes.
  const bool installed = install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) == 0;
  if (installed && digi_driver && digi_driver->id == DIGI_NONE) remove_sound();
  if (!installed || !digi_driver || digi_driver->id == DIGI_NONE) {
    hurry_background(false);
    if (!silence_said)
      printf("Sound: no sound device (%s); the game plays silent.\n", allegro_error[0] ? allegro_error : "none found");
    fflush(stdout);
    silence_said = true;
    return DeviceState::Missing;
  }
  if (silence_said) printf("Sound: the sound device is back.\n");
  fflush(stdout);
  silence_said = false;
  set_volume_per_voice(SOUND_VOICE_SCALE);
  return DeviceState::Open;
}

void* open_in_background(void*) {
  device_state = install_driver();
  return nullptr;
}

// Waits for an opening under way to end.
void finish_opening() {
  if (!opener_running) return;
  pthread_join(opener, nullptr);
  opener_running = false;
}

// Starts opening the device on a thread of its own, so the frame that asked goes on at once.
void open_ahead() {
  if (device_state != DeviceState::Closed) return;
  device_state = DeviceState::Opening;
  sigset_t all, previous;  // signals go to the game's own thread, which the exit handlers expect
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  opener_running = pthread_create(&opener, nullptr, open_in_background, nullptr) == 0;
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (!opener_running) device_state = install_driver();
}

bool open_device() {
  if (device_state == DeviceState::Closed) device_state = install_driver();
  finish_opening();
  return device_state == DeviceState::Open;
}

void close_device(DeviceState after = DeviceState::Closed) {
  if (device_state != DeviceState::Open) return;
  finish_opening();
  remove_sound();
  hurry_background(false);
  watched_voice = -1;
  device_state = after;
}

void play_on_card(SoundId id, int volume) {
  const int index = static_cast<int>(id);
  if (index < 0 || index >= SOUND_COUNT || !samples[index] || !open_device()) return;
  const int voice = play_sample(samples[index], volume, 128, 1000, 0);
  const double now = now_s();
  if (voice >= 0 && watched_voice < 0) {
    watched_voice = voice;
    watched_since = now;
  }
  note_sound_playing(device_clock, now + sample_seconds[index]);
}

// A watched sound that moved on, or ended, shows the device answers; one that stands still for
// SOUND_STUCK_SECONDS shows it stopped (its sound server died under it): closed, to be tried again.
void watch_device(double now) {
  if (device_state != DeviceState::Open || watched_voice < 0) return;
  if (!voice_check(watched_voice) || voice_get_position(watched_voice) > 0) {
    watched_voice = -1;
    return;
  }
  if (now - watched_since < SOUND_STUCK_SECONDS) return;
  if (!silence_said) printf("Sound: the sound device stopped answering; the game plays silent until it is back.\n");
  fflush(stdout);
  silence_said = true;
  close_device(DeviceState::Missing);
}

// A device found missing is counted once; while sound is wanted it is tried again when its turn comes.
void retry_when_due(bool sound_wanted, double now) {
  if (device_state == DeviceState::Open) note_sound_device_opened(device_retry);
  if (device_state != DeviceState::Missing) return;
  if (!failure_noted) {
    note_sound_device_failed(device_retry, now);
    failure_noted = true;
  }
  if (sound_wanted && sound_device_may_retry(device_retry, now)) {
    failure_noted = false;
    device_state = DeviceState::Closed;
  }
}

void open_or_close(bool sound_may_come) {
  const double now = now_s();
  if (device_state != DeviceState::Opening) finish_opening();
  watch_device(now);
  retry_when_due(sound_may_come, now);
  if (sound_may_come) {
    note_sound_may_come(device_clock, now);
    open_ahead();
  } else if (device_state == DeviceState::Open && !sound_device_wanted(device_clock, now)) {
    close_device();
  }
}

constexpr SoundPlayer card_player = {play_on_card, open_or_close};

}  // namespace

void install_sound_card_player() {
  std::vector<WavSound> sounds = load_game_sounds();
  for (int i = 0; i < SOUND_COUNT; ++i) {
    samples[i] = make_sample(sounds[i]);
    sample_seconds[i] = sounds[i].frequency ? double(sounds[i].sample_count()) / sounds[i].frequency : 0.0;
  }
  set_sound_player(&card_player);
  atexit(finish_opening);  // before Allegro's own exit removes the driver (exit runs these in reverse)
}

bool sound_device_open() { return device_state == DeviceState::Open; }
