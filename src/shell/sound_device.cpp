// sound_device.cpp -- the sound card's player behind play_sound: Allegro's digital driver, opened
// for the first sound and closed again once the game has been quiet for a while, because an
// installed driver mixes silence without end and keeps the game awake on a still screen.
#include <allegro.h>

#include <time.h>

#include <cstdio>
#include <vector>

#include "media/sound.h"
#include "shell/display.h"

namespace {

// Long enough that a battle's sounds (about one a second) keep one device open; short enough
// that a still screen soon stops costing anything.
constexpr double QUIET_BEFORE_CLOSE_S = 3.0;
// The driver's own buffer is what a new sound waits behind: four periods of 128 frames at the
// samples' 22050 Hz keep it near 23 ms. An override is never written back to a config file.
constexpr char DRIVER_CONFIG[] = "[sound]\nsound_freq = 22050\nalsa_fragsize = 128\nalsa_numfrags = 4\n";

SAMPLE* samples[SOUND_COUNT] = {};
double sample_seconds[SOUND_COUNT] = {};
bool device_open = false;
bool device_missing = false;  // said once on the console; the game then plays silent
double quiet_from = 0.0;      // when the last sound started will have ended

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

bool open_device() {
  if (device_open) return true;
  if (device_missing) return false;
  hurry_background(true);  // the driver is fed from the background runner
  override_config_data(DRIVER_CONFIG, sizeof DRIVER_CONFIG - 1);
  if (install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) != 0) {
    hurry_background(false);
    device_missing = true;
    printf("Sound: no sound device (%s); the game plays silent.\n",
           allegro_error[0] ? allegro_error : "none found");
    return false;
  }
  set_volume_per_voice(1);  // one voice at half scale: two overlapping sounds stay clear of clipping
  device_open = true;
  return true;
}

void close_device() {
  if (!device_open) return;
  remove_sound();
  hurry_background(false);
  device_open = false;
}

void play_on_card(SoundId id, int volume) {
  const int index = static_cast<int>(id);
  if (index < 0 || index >= SOUND_COUNT || !samples[index] || !open_device()) return;
  play_sample(samples[index], volume, 128, 1000, 0);
  const double ends = now_s() + sample_seconds[index];
  if (ends > quiet_from) quiet_from = ends;
}

void close_when_quiet() {
  if (device_open && now_s() > quiet_from + QUIET_BEFORE_CLOSE_S) close_device();
}

constexpr SoundPlayer card_player = {play_on_card, close_when_quiet};

}  // namespace

void install_sound_card_player() {
  std::vector<WavSound> sounds = load_game_sounds();
  for (int i = 0; i < SOUND_COUNT; ++i) {
    samples[i] = make_sample(sounds[i]);
    sample_seconds[i] = sounds[i].frequency ? double(sounds[i].sample_count()) / sounds[i].frequency : 0.0;
  }
  set_sound_player(&card_player);
}

bool sound_device_open() { return device_open; }
