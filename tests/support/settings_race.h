// settings_race.h -- two games saving their settings at once: each process presses its own key
// (one M, the other F) many times through the game's own key actions, reads the file back after
// every save, and counts what it found broken or missing.
#pragma once

#include <string>

struct SettingsRaceCounts {
  long saves = 0;         // key presses, both processes together
  long corrupt = 0;       // reads of a file that was empty, cut short or not all settings lines
  long lost = 0;          // reads where this game's own last choice was gone (the other game's stale copy)
  long save_errors = 0;   // console lines saying a save failed
  bool final_lost = false;  // the file at the end lacks either game's last choice
  bool ran = false;       // both processes ran to their end
  std::string first_error;  // the first failed save's console line
};

// Runs the race in a fresh settings folder under folder (made and removed), saves_each presses
// a process.
SettingsRaceCounts race_settings_saves(const std::string& folder, long saves_each);
