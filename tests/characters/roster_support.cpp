// roster_support.cpp -- loading roster fixtures for the character tests.
#include "characters/roster_support.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include "support/headless.h"

LoadedRoster::~LoadedRoster() {
  for (Fighter* fighter : fighters) {
    release_portrait_card(fighter->portrait);
    delete fighter;
  }
}

std::string roster_fixture(const std::string& file) {
  return file[0] == '/' ? file : fixture_path("characters/" + file);
}

void load_fixture_roster(const std::string& file, LoadedRoster& loaded) {
  const std::string path = roster_fixture(file);
  testing::internal::CaptureStdout();
  load_roster(path.c_str(), loaded.fighters);
  fflush(stdout);
  loaded.console = testing::internal::GetCapturedStdout();
}
