// shell_fixture.h -- a small headless world for the shell's tests: hand-made fighters with plain
// coloured portraits, a tiny place catalogue with icons, and the shell's resources as memory bitmaps.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "screens/screens.h"
#include "support/headless.h"

// Colours the fixture's pictures are filled with, so a pixel tells which picture was drawn.
struct Paint {
  int r, g, b;
};

// The smallest r for which random_index(n) gives k.
int r_for_index(int k, int n);

Fighter* make_fighter(const std::string& name, Paint colour);

class ShellTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Fighters made by this test; they go into the rosters the test asks for.
  std::vector<Fighter*> heroes;
  std::vector<Fighter*> enemies;
  void use_rosters(int hero_count, int enemy_count);

  // A hand-made map: sites at the given points, roads between the listed pairs.
  void make_map(const std::vector<Point>& points, const std::vector<std::pair<int, int>>& roads);

  // One whole pass of the frame loop with the given mouse; keys are queued before.
  void frame(int x, int y, int buttons);

  Rgb backdrop_colour() const { return {20, 40, 60}; }

 private:
  Roster saved_heroes, saved_enemies;
  std::vector<Fighter*> saved_parade;
  std::vector<Location> saved_catalogue;
  std::vector<BITMAP*> saved_icons;
  BITMAP* saved_mountains = nullptr;
  BITMAP* saved_backdrop = nullptr;
  BattleImages saved_images;
  PanelImages saved_panel_images;
  bool saved_images_loaded = false;
};
