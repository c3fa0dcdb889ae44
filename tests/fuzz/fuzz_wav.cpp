// fuzz_wav.cpp -- any bytes as a sound file: the WAV reader the game's sounds go through; a sound
// it accepts must be one the mixer can play.
#include <cstdint>
#include <string>
#include <vector>

#include "media/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  WavSound sound;
  std::string why;
  if (!parse_wav(bytes, sound, why)) {
    if (why.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  const bool playable = (sound.bits == 8 || sound.bits == 16) && sound.frequency >= 8000 &&
                        sound.frequency <= 48000 && sound.sample_count() > 0 &&
                        sound.sample_count() <= sound.frequency * MAX_SOUND_SECONDS &&
                        sound.data.size() == static_cast<size_t>(sound.sample_count()) * (sound.bits / 8);
  if (!playable) __builtin_trap();
  return 0;
}
