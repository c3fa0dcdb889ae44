// settings.h -- what the player chose and the game remembers between runs: the window's scale,
// sound on or off and its volume, the battle's pace, the full-screen picture (sharp or filled)
// and keys for the hero screen's buttons. A small "key = value" text file in
// $XDG_CONFIG_HOME/pipwold/settings (else ~/.config/pipwold/settings), kept by keep_file (media.h).
// A key the game can't read falls back to its default alone, with one console line; a change
// rewrites only the key it changed, so two games never undo each other. Knows nothing of the display.
#pragma once

#include <string>
#include <vector>

struct Settings {
  double scale = 0.0;     // the window's scale, one of window_scales (platform.h); 0 = the largest that fits
  bool sound_on = true;
  int volume = 200;       // 0 to 255, Allegro's digital volume
  bool fast_pace = false; // the opponent's pauses and the battle's messages at a quarter of their time
  bool gentle_start = false;  // a new run starts with three heroes against enemies no stronger
  // Full screen: the largest whole scale, sharp and centred; else (the default) the largest 4:3
  // picture, filtered.
  bool fullscreen_sharp = false;
  // The hero and equip screens' buttons and size choices answer the arrows, Tab and Enter, and only
  // B starts the battle; off, every key there starts it.
  bool hero_screen_keys = false;
  bool operator==(const Settings& o) const {
    return scale == o.scale && sound_on == o.sound_on && volume == o.volume && fast_pace == o.fast_pace &&
           gentle_start == o.gentle_start && fullscreen_sharp == o.fullscreen_sharp &&
           hero_screen_keys == o.hero_screen_keys;
  }
};

// The running game's settings: read by start_up, changed by the game's own keys.
extern Settings settings;

// The settings file's path, or empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string settings_path();

// The keys of the file, each changed by its own game key (Ctrl+Plus/Minus, M, F, F11, K; G on the title).
enum class SettingKey { Scale, Sound, Volume, FastPace, GentleStart, FullScreenPicture, HeroScreenKeys };

// Reads path: a missing file gives the defaults silently. A file that can't be read (no
// permission, not a regular file, larger than 4096 bytes) gives the defaults and one console line,
// and is left as it is. A line the game can't read (not "key = value", a value out of range) gives
// one console line naming the file and the line, and its key keeps its default; the other keys are
// read. Unknown keys are skipped, so a newer game's file still loads. Never writes.
Settings load_settings(const std::string& path);

// Writes every key of values to path (keep_file); false with one console line when it can't.
bool save_settings(const std::string& path, const Settings& values);

// Saves the one key the player just changed, `settings`' value of it, into settings_path(): the
// file is read again under its lock and only that key's line is rewritten, so what another game
// saved meanwhile, and what this run was told by its command line (--mute, --scale), stay as they
// are. Does nothing when settings_remembered is false (a replay: the choices it plays back are not
// the player's).
void remember_setting(SettingKey key);
extern bool settings_remembered;

// The text of a settings file, and back. read_settings_text reads every key it can and lists each
// line it could not read; parse_settings is false when there was any, with the first in *why.
struct SettingsProblem {
  int line;          // 1-based
  std::string what;  // "volume = 999999: volume takes a whole number from 0 to 255; it stays 200"
};
std::string format_settings(const Settings& values);
Settings read_settings_text(const std::string& text, std::vector<SettingsProblem>& problems);
bool parse_settings(const std::string& text, Settings& values, std::string* why);
// text with key's line set to values' value of it (the first such line rewritten, later ones
// dropped, the line added when missing); every other line stays as it was.
std::string with_setting(const std::string& text, SettingKey key, const Settings& values);

// A window scale as the file and the command line both write it: a plain decimal number ("2",
// "2.5", "2.50"), one of window_scales (platform.h); false for anything else ("0x1p1", "2e0", "inf").
bool read_window_scale(const std::string& text, double& scale);
