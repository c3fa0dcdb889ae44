// sound_mix_test.cpp -- the headroom of the sound card's mix: the game's own sounds, the loudest of
// them all at their peaks together at the loudest volume, stay below the mix's ceiling.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "media/sound.h"

namespace {

WavSound sixteen_bit(const std::vector<int16_t>& values) {
  WavSound sound;
  sound.bits = 16;
  sound.frequency = 22050;
  for (int16_t v : values) {
    sound.data.push_back(static_cast<uint8_t>(v & 0xFF));
    sound.data.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  return sound;
}

TEST(SoundMix, PeaksAreReadInBothWidths) {
  WavSound eight;
  eight.bits = 8;
  eight.frequency = 22050;
  eight.data = {128, 128, 0, 200};  // unsigned: 0 is the negative full scale
  const struct {
    const char* what;
    WavSound sound;
    double peak;
  } rows[] = {
      {"silence", sixteen_bit({0, 0, 0}), 0.0},
      {"a negative peak", sixteen_bit({100, -16384, 8000}), 0.5},
      {"the most negative sample", sixteen_bit({-32768}), 1.0},
      {"8-bit, unsigned", eight, 1.0},
      {"no samples", WavSound{}, 0.0},
  };
  for (const auto& row : rows) EXPECT_DOUBLE_EQ(sound_peak(row.sound), row.peak) << row.what;
}

TEST(SoundMix, OnlyAsManySoundsAsTheMixerHasVoicesAddUp) {
  std::vector<WavSound> sounds;
  for (int16_t peak : {8192, 16384, 4096, 16384, 16384, 16384}) sounds.push_back(sixteen_bit({peak}));
  const double loudest_voices = 0.5 * SOUND_VOICES;  // the quieter ones never play beside these
  EXPECT_DOUBLE_EQ(loudest_mix(sounds, 255), loudest_voices / (1 << SOUND_VOICE_SCALE));
  EXPECT_DOUBLE_EQ(loudest_mix(sounds, 0), 0.0);
}

TEST(SoundMix, TheGamesSoundsLeaveHeadroomAtTheLoudestVolume) {
  const std::vector<WavSound> sounds = load_game_sounds();  // the tests run beside gamedata
  ASSERT_EQ(static_cast<int>(sounds.size()), SOUND_COUNT);
  for (int id = 0; id < SOUND_COUNT; ++id) EXPECT_GT(sound_peak(sounds[id]), 0.0) << sound_file(SoundId(id));
  EXPECT_LE(loudest_mix(sounds, 255), MIX_CEILING);
  EXPECT_LE(loudest_mix(sounds, 200), MIX_CEILING);
}

}  // namespace
