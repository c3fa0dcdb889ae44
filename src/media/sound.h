// sound.h -- the game's sound effects: which sounds there are and their files, the WAV reader,
// and play_sound, which hands a sound to whatever player is installed (the sound card's, or a
// test's recorder). Knows nothing of the screens or of Allegro's sound driver; silent by default.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class SoundId {
  Roll,             // dice rolled (a battle's first roll, a re-roll after a capture or pass)
  Pick,             // the player picks a die
  PutBack,          // the player puts a picked die back
  StrengthCapture,  // one die captures by strength
  ShadowCapture,    // one shadow die captures
  SpeedCapture,     // two or more dice capture by their sum
  Pass,             // either side passes
  OpponentStep,     // the opponent picks a die or aims
  Won,
  Lost,
  Draw,
  NewGame,
  NewMap,
  Click,            // a text button is pressed
  Encounter,        // the party sets out for a site: an encounter begins
  Refused,          // a click on a site the party cannot reach from where it stands
  LeaveOutcome,     // the outcome screen is left
  MapWon,           // the battle that explores the last site: the whole map is won
};
constexpr int SOUND_COUNT = static_cast<int>(SoundId::MapWon) + 1;

// The sound's file in the data folder: data_path("sounds/roll.wav") and so on.
std::string sound_file(SoundId id);
// The sound of a capture by count dice, one of them a shadow die when any_shadow.
SoundId capture_sound(int count, bool any_shadow);

// A mono PCM sound: 8-bit samples are unsigned, 16-bit ones signed, as WAV files hold them.
struct WavSound {
  int bits = 0;
  int frequency = 0;
  std::vector<uint8_t> data;  // little-endian samples
  int sample_count() const { return bits == 16 ? static_cast<int>(data.size() / 2) : static_cast<int>(data.size()); }
};
// Reads a RIFF/WAVE file's bytes: PCM, mono, 8 or 16 bits, 8000 to 48000 Hz, at most
// MAX_SOUND_SECONDS long; false with the reason in why.
constexpr int MAX_SOUND_SECONDS = 10;
bool parse_wav(const std::vector<uint8_t>& bytes, WavSound& sound, std::string& why);
// Reads a whole regular file of at most max_bytes without blocking on a FIFO or device.
bool read_small_file(const std::string& path, size_t max_bytes, std::vector<uint8_t>& bytes, std::string& why);
// Loads sound_file(id) of every sound; a file that is missing or broken gives one console line
// (report_load_problem, so the data check lists it too) and leaves that sound silent (an empty WavSound).
std::vector<WavSound> load_game_sounds();

// How the sound card mixes: at most SOUND_VOICES sounds at once (a further one takes the voice of
// one already playing), each at volume v contributing v / 255 / 2^SOUND_VOICE_SCALE of full scale,
// so that the loudest sounds all at their peaks together still leave headroom.
constexpr int SOUND_VOICES = 3;
constexpr int SOUND_VOICE_SCALE = 2;
// The loudest sample a sound reaches, as a share of full scale (0 to 1).
double sound_peak(const WavSound& sound);
// The loudest the mix can reach at volume, as a share of full scale: the SOUND_VOICES loudest
// sounds all at their peaks at the same moment.
double loudest_mix(const std::vector<WavSound>& sounds, int volume);
// The most the mix may reach: the sound server's resampling from the sounds' 22050 Hz rounds a
// sharp edge over by up to about 15 %, and that must stay below full scale too.
constexpr double MIX_CEILING = 0.8;

// Whatever plays the sounds: the sound card's player (src/platform) or a test's recorder.
struct SoundPlayer {
  void (*play)(SoundId id, int volume);  // volume 0 to 255
  // Once a frame. sound_may_come: the frame brought input or the opponent is moving, so a sound
  // may follow soon; a player may open its device then and close it when all stays quiet.
  void (*idle)(bool sound_may_come);
};

// When a sound device is wanted open: from a frame that may bring a sound, and while a sound
// plays, until SOUND_QUIET_SECONDS after the later of the two. Opening ahead of the sound keeps
// the device's start-up out of the sound's way; closing keeps a still screen from mixing silence.
constexpr double SOUND_QUIET_SECONDS = 3.0;
struct SoundDeviceClock {
  double wanted_until = -1.0;  // in seconds of a monotonic clock
};
void note_sound_may_come(SoundDeviceClock& clock, double now);
void note_sound_playing(SoundDeviceClock& clock, double ends);
bool sound_device_wanted(const SoundDeviceClock& clock, double now);
// When a sound device that failed to open, or stopped answering, is tried again: only while sound
// is wanted, SOUND_RETRY_FIRST_SECONDS after the first failure, the wait doubling with each failure
// in a row up to SOUND_RETRY_MOST_SECONDS; an opening that works starts the count again. So a
// desktop whose sound server restarts gets its sound back within seconds, and one with no sound at
// all is asked at most once every few seconds.
constexpr double SOUND_RETRY_FIRST_SECONDS = 2.0;
constexpr double SOUND_RETRY_MOST_SECONDS = 8.0;
// A sound that has not moved on this long after it was started: the device stopped answering.
constexpr double SOUND_STUCK_SECONDS = 1.0;
struct SoundRetry {
  int failures = 0;        // in a row
  double next_try = 0.0;   // in seconds of a monotonic clock
};
void note_sound_device_failed(SoundRetry& retry, double now);
void note_sound_device_opened(SoundRetry& retry);
bool sound_device_may_retry(const SoundRetry& retry, double now);
void set_sound_player(const SoundPlayer* player);  // null: nothing plays
// Sound on or off and its volume, as the player set them (the settings file keeps them).
void set_sound_switch(bool on, int volume);
bool sound_switched_on();
void play_sound(SoundId id);
// The frame loop calls it once a frame; with sound switched off nothing is ever about to come.
void idle_sound(bool sound_may_come);

// The tests' player: remembers what was asked for, in order.
std::vector<SoundId>& recorded_sounds();
const SoundPlayer* recording_sound_player();
