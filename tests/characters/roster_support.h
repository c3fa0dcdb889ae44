// roster_support.h -- loading a roster fixture in a test, with its console text, and freeing it.
#pragma once

#include <string>

#include "characters/characters.h"

struct LoadedRoster {
  Roster fighters;
  std::string console;
  ~LoadedRoster();
};

// Loads tests/fixtures/characters/<file> (or the given path when it starts with '/').
void load_fixture_roster(const std::string& file, LoadedRoster& loaded);
std::string roster_fixture(const std::string& file);
