// sound.cpp -- the sound table, the WAV reader, the guarded file read and play_sound's switch.
#include "media/sound.h"

#include <fcntl.h>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "media/media.h"

namespace {

// Maps each SoundId to a WAV file, turns those files into checked PCM samples, and passes play
// requests to whichever SoundPlayer is installed. load_game_sounds sends every row through
// read_small_file and then parse_wav, and a failure costs only that one sound. Playback is
// separate: play_sound and idle_sound work from the file-level player pointer, and play_sound also
// uses the switch and volume. A recording player can be installed in place of a real one to
// collect the requested ids.
struct SoundRow {
  SoundId id;
  const char* file;
};

// Indexed by SoundId.
constexpr SoundRow sound_table[] = {
    {SoundId::Roll, "sounds/roll.wav"},
    {SoundId::Pick, "sounds/pick.wav"},
    {SoundId::PutBack, "sounds/put_back.wav"},
    {SoundId::StrengthCapture, "sounds/capture_strength.wav"},
    {SoundId::ShadowCapture, "sounds/capture_shadow.wav"},
    {SoundId::SpeedCapture, "sounds/capture_speed.wav"},
    {SoundId::Pass, "sounds/pass.wav"},
    {SoundId::OpponentStep, "sounds/opponent_step.wav"},
    {SoundId::Won, "sounds/won.wav"},
    {SoundId::Lost, "sounds/lost.wav"},
    {SoundId::Draw, "sounds/draw.wav"},
    {SoundId::NewGame, "sounds/new_game.wav"},
    {SoundId::NewMap, "sounds/new_map.wav"},
    {SoundId::Click, "sounds/click.wav"},
    {SoundId::Encounter, "sounds/encounter.wav"},
    {SoundId::Refused, "sounds/refused.wav"},
    {SoundId::LeaveOutcome, "sounds/leave_outcome.wav"},
    {SoundId::MapWon, "sounds/map_won.wav"},
};
// Checks the number of rows, not their order. sound_file looks rows up by position, so a row out
// of enum order would still compile and return another sound's path.
static_assert(sizeof sound_table / sizeof sound_table[0] == SOUND_COUNT, "one file per sound");

// Room for the largest sound parse_wav accepts, 48000 samples a second at 2 bytes each, plus 4096
// bytes for headers and other chunks.
constexpr size_t MAX_SOUND_FILE_BYTES = 48000 * 2 * MAX_SOUND_SECONDS + 4096;

const SoundPlayer* player = nullptr;
bool switched_on = true;
int current_volume = 200;

// Little-endian: bytes 44 AC 00 00 give 44100. The top byte is widened to unsigned first, since
// shifting it as an int could reach the sign bit.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

std::vector<SoundId> recording;
void record_sound(SoundId id, int) { recording.push_back(id); }
void record_nothing(bool) {}
constexpr SoundPlayer recorder = {record_sound, record_nothing};

}  // namespace

std::string sound_file(SoundId id) {
  const int index = static_cast<int>(id);
  return index >= 0 && index < SOUND_COUNT ? data_path(sound_table[index].file) : "";
}

// The count outranks the shadow flag: two captures with a shadow among them still give
// SpeedCapture.
SoundId capture_sound(int count, bool any_shadow) {
  if (count >= 2) return SoundId::SpeedCapture;
  return any_shadow ? SoundId::ShadowCapture : SoundId::StrengthCapture;
}

// Walks the chunks after the 12-byte header until a data chunk settles the result; a format chunk
// must come first. On false, `why` is set, and `sound` may already hold a frequency and bit depth.
bool parse_wav(const std::vector<uint8_t>& bytes, WavSound& sound, std::string& why) {
  const size_t size = bytes.size();
  if (size < 12 || memcmp(bytes.data(), "RIFF", 4) != 0 || memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    why = "not a WAV file";
    return false;
  }
  bool have_format = false;
  int channels = 0, format = 0;
  for (size_t at = 12; at + 8 <= size;) {
    const uint8_t* chunk = bytes.data() + at;
    const uint32_t length = le32(chunk + 4);
    // The loop condition keeps this subtraction from wrapping, and comparing this way avoids
    // adding an untrusted length to `at`.
    if (length > size - at - 8) {
      why = "a chunk runs past the end of the file";
      return false;
    }
    if (memcmp(chunk, "fmt ", 4) == 0 && length >= 16) {
      format = le16(chunk + 8);
      channels = le16(chunk + 10);
      sound.frequency = static_cast<int>(le32(chunk + 12));
      sound.bits = le16(chunk + 22);
      have_format = true;
    } else if (memcmp(chunk, "data", 4) == 0) {
      if (!have_format) break;
      if (format != 1 || channels != 1 || (sound.bits != 8 && sound.bits != 16)) {
        why = "not 8- or 16-bit mono PCM";
        return false;
      }
      if (sound.frequency < 8000 || sound.frequency > 48000) {
        why = "a sample rate outside 8000 to 48000 Hz";
        return false;
      }
      const size_t frame = sound.bits / 8;
      if (length / frame > static_cast<size_t>(sound.frequency) * MAX_SOUND_SECONDS) {
        why = "longer than " + std::to_string(MAX_SOUND_SECONDS) + " s";
        return false;
      }
      // Drops a trailing partial sample: 1001 bytes at 16 bits are 500 samples, so 1000 bytes are
      // copied.
      sound.data.assign(chunk + 8, chunk + 8 + length / frame * frame);
      if (sound.data.empty()) {
        why = "no samples";
        return false;
      }
      return true;
    }
    at += 8 + length + (length & 1);  // chunks are padded to an even length
  }
  why = have_format ? "no sound data" : "no format chunk before the sound data";
  return false;
}

bool read_small_file(const std::string& path, size_t max_bytes, std::vector<uint8_t>& bytes, std::string& why) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = errno == ENOENT ? std::string("missing") : std::string("can't open it (") + strerror(errno) + ")";
    return false;
  }
  struct stat info;
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (!ok) why = "not a regular file";
  if (ok && static_cast<unsigned long long>(info.st_size) > max_bytes) {
    why = "larger than " + std::to_string(max_bytes) + " bytes";
    ok = false;
  }
  if (ok) {
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
  }
  close(fd);
  return ok;
}

std::vector<WavSound> load_game_sounds() {
  std::vector<WavSound> sounds(SOUND_COUNT);
  for (const SoundRow& row : sound_table) {
    std::vector<uint8_t> bytes;
    std::string why;
    WavSound sound;
    const std::string path = sound_file(row.id);
    if (read_small_file(path, MAX_SOUND_FILE_BYTES, bytes, why) && parse_wav(bytes, sound, why)) {
      sounds[static_cast<int>(row.id)] = std::move(sound);
    } else {
      report_load_problem(path, 0, why, "that sound stays silent");
    }
  }
  return sounds;
}

// Keeps the pointer without copying, so the player must outlive its use here; null silences
// everything.
void set_sound_player(const SoundPlayer* p) { player = p; }

void set_sound_switch(bool on, int volume) {
  switched_on = on;
  current_volume = volume < 0 ? 0 : volume > 255 ? 255 : volume;
}

bool sound_switched_on() { return switched_on; }

void play_sound(SoundId id) {
  if (player && switched_on) player->play(id, current_volume);
}

void idle_sound(bool sound_may_come) {
  if (player) player->idle(switched_on && sound_may_come);
}

void note_sound_may_come(SoundDeviceClock& clock, double now) {
  clock.wanted_until = std::max(clock.wanted_until, now + SOUND_QUIET_SECONDS);
}

void note_sound_playing(SoundDeviceClock& clock, double ends) {
  clock.wanted_until = std::max(clock.wanted_until, ends + SOUND_QUIET_SECONDS);
}

bool sound_device_wanted(const SoundDeviceClock& clock, double now) { return now < clock.wanted_until; }

// Hands out the live list, which only grows here, so a caller must clear it between checks.
std::vector<SoundId>& recorded_sounds() { return recording; }
const SoundPlayer* recording_sound_player() { return &recorder; }

void note_sound_device_failed(SoundRetry& retry, double now) {
  double wait = SOUND_RETRY_FIRST_SECONDS;
  for (int i = 0; i < retry.failures && wait < SOUND_RETRY_MOST_SECONDS; ++i) wait *= 2;
  retry.next_try = now + std::min(wait, SOUND_RETRY_MOST_SECONDS);
  ++retry.failures;
}

void note_sound_device_opened(SoundRetry& retry) { retry = SoundRetry{}; }

bool sound_device_may_retry(const SoundRetry& retry, double now) { return now >= retry.next_try; }
