// fuzz_settings.cpp -- any bytes as a settings file: every value read is one the game takes, and a
// key's change rewrites that key alone, every other key reading as it did.
#include <cstdint>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<SettingsProblem> problems;
  const Settings read = read_settings_text(text, problems);
  if ((read.scale != 0.0 && !is_window_scale(read.scale)) || read.volume < 0 || read.volume > 255) __builtin_trap();
  for (const SettingsProblem& problem : problems)
    if (problem.line < 1 || problem.what.empty()) __builtin_trap();
  Settings chosen;
  chosen.scale = 2.5;
  chosen.sound_on = !read.sound_on;
  chosen.volume = (read.volume + 1) % 256;
  chosen.fast_pace = !read.fast_pace;
  chosen.gentle_start = !read.gentle_start;
  chosen.fullscreen_sharp = !read.fullscreen_sharp;
  chosen.hero_screen_keys = !read.hero_screen_keys;
  for (SettingKey key : {SettingKey::Scale, SettingKey::Sound, SettingKey::Volume, SettingKey::FastPace,
                         SettingKey::GentleStart, SettingKey::FullScreenPicture, SettingKey::HeroScreenKeys}) {
    std::vector<SettingsProblem> ignored;
    const Settings after = read_settings_text(with_setting(text, key, chosen), ignored);
    Settings expected = read;
    switch (key) {
      case SettingKey::Scale: expected.scale = chosen.scale; break;
      case SettingKey::Sound: expected.sound_on = chosen.sound_on; break;
      case SettingKey::Volume: expected.volume = chosen.volume; break;
      case SettingKey::FastPace: expected.fast_pace = chosen.fast_pace; break;
      case SettingKey::GentleStart: expected.gentle_start = chosen.gentle_start; break;
      case SettingKey::FullScreenPicture: expected.fullscreen_sharp = chosen.fullscreen_sharp; break;
      case SettingKey::HeroScreenKeys: expected.hero_screen_keys = chosen.hero_screen_keys; break;
    }
    if (!(after == expected)) __builtin_trap();
  }
  return 0;
}
