// soak_findings_test.cpp -- faults the monkey soak (tests/soak) found, each kept as a test.
#include <allegro.h>

#include "shell/shell_fixture.h"

namespace {

using SoakFindings = ShellTest;

// A huge map left the pointer over slot 17; the new small map has 8 sites, and its first frame
// drew whatever that slot held before the input step looked at the mouse again.
TEST_F(SoakFindings, NewGameForgetsTheSiteHoveredOnTheLastMap) {
  use_rosters(1, 1);
  ASSERT_TRUE(start_new_game(20, 75.0f));
  shell.hovered_site = &world_map.sites[17];
  shell.current_screen = TitleScreen;
  ASSERT_TRUE(start_new_game(8, 150.0f));
  EXPECT_EQ(shell.hovered_site, nullptr);
}

}  // namespace
