// settings.h -- what the player chose and the game remembers between runs: the window's scale,
// sound on or off and its volume, and the battle's pace. A small "key = value" text file in
// $XDG_CONFIG_HOME/pipwold/settings (else ~/.config/pipwold/settings), written atomically; a broken
// file is reported in one console line and replaced by the defaults. Knows nothing of the display.
#pragma once

#include <string>

struct Settings {
  double scale = 0.0;     // the window's scale, one of window_scales (platform.h); 0 = the largest that fits
  bool sound_on = true;
  int volume = 200;       // 0 to 255, Allegro's digital volume
  bool fast_pace = false; // the opponent's pauses and the battle's messages at a quarter of their time
  bool gentle_start = false;  // a new run starts with three heroes against enemies no stronger
  bool operator==(const Settings& o) const {
    return scale == o.scale && sound_on == o.sound_on && volume == o.volume && fast_pace == o.fast_pace &&
           gentle_start == o.gentle_start;
  }
};

// The running game's settings: read by start_up, changed by the game's own keys.
extern Settings settings;

// The settings file's path, or empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string settings_path();

// Reads path: a missing file gives the defaults silently; a broken one (not "key = value" lines,
// a value out of range, not a regular file, too large) gives the defaults, one console line
// naming the file and the reason, and the file is written again with the defaults. Unknown keys
// are skipped, so a newer game's file still loads.
Settings load_settings(const std::string& path);

// Writes path atomically (a temporary file beside it, flushed, then renamed over it), making the
// folder when missing; false with one console line when it can't.
bool save_settings(const std::string& path, const Settings& values);

// Saves `settings` to settings_path(); called whenever the player changes one, unless
// settings_remembered is false (a replay: the choices it plays back are not the player's).
void remember_settings();
extern bool settings_remembered;

// The text of a settings file, and back; parse_settings gives false with the reason in *why.
std::string format_settings(const Settings& values);
bool parse_settings(const std::string& text, Settings& values, std::string* why);
