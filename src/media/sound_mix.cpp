// sound_mix.cpp -- how loud the sound card's mix of the game's sounds can get: the headroom check.
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "media/sound.h"

double sound_peak(const WavSound& sound) {
  int loudest = 0;
  for (int i = 0; i < sound.sample_count(); ++i) {
    const int value = sound.bits == 16 ? static_cast<int16_t>(sound.data[2 * i] | sound.data[2 * i + 1] << 8)
                                       : (sound.data[i] - 128) * 256;
    loudest = std::max(loudest, std::abs(value));
  }
  return loudest / 32768.0;
}

double loudest_mix(const std::vector<WavSound>& sounds, int volume) {
  std::vector<double> peaks;
  for (const WavSound& sound : sounds) peaks.push_back(sound_peak(sound));
  std::sort(peaks.begin(), peaks.end(), std::greater<double>());
  double sum = 0.0;
  for (size_t i = 0; i < peaks.size() && i < static_cast<size_t>(SOUND_VOICES); ++i) sum += peaks[i];
  return sum * volume / 255.0 / (1 << SOUND_VOICE_SCALE);
}

