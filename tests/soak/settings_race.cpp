// settings_race.cpp -- prints what two games saving their settings at once do to the file:
// pipwold_settings_race [SAVES_EACH [FOLDER]] (10000 saves each in /tmp by default).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/settings_race.h"

int main(int argc, char** argv) {
  const long saves = argc > 1 ? std::atol(argv[1]) : 10000;
  const std::string folder = argc > 2 ? argv[2] : "/tmp";
  const SettingsRaceCounts counts = race_settings_saves(folder, saves);
  std::printf("saves %ld (two processes), corrupt reads %ld, lost choices %ld, failed saves %ld, "
              "last choices %s%s\n",
              counts.saves, counts.corrupt, counts.lost, counts.save_errors,
              counts.final_lost ? "lost" : "kept", counts.ran ? "" : " (a process did not finish)");
  if (!counts.first_error.empty()) std::printf("first failed save: %s\n", counts.first_error.c_str());
  return counts.ran && counts.corrupt == 0 && counts.lost == 0 && !counts.final_lost ? 0 : 1;
}
