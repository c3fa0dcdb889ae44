// map_screen_test.cpp -- hover boxes and the blocked cursor, encounters and the Quit button,
// the circling token, and a new map on N.
#include <allegro.h>

#include <cmath>

#include "shell/shell_fixture.h"

namespace {

class MapScreenTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    use_rosters(2, 2);
    shell.party = {heroes[0], heroes[1]};
    shell.current_screen = MapScreen;
    // Site 0 joins 1; 2 is far and unreachable; 3 overlaps 1's box; 4 sits under the Quit button.
    make_map({{300, 300}, {400, 300}, {600, 200}, {440, 330}, {200, 40}}, {{0, 1}, {0, 3}});
    shell.current_site = &world_map.sites[0];
  }
};

TEST_F(MapScreenTest, HoverBoxIsOpenAndUnreachableSitesBlockTheCursor) {
  struct Row {
    const char* what;
    int x, y, site;  // -1: no site
    bool blocked;
  } rows[] = {
      {"centre of a reachable site", 400, 300, 1, false},
      {"inside its left border", 369, 300, 1, false},
      {"on its left border", 368, 300, -1, false},
      {"on its right border", 432, 300, 3, false},  // only site 3's box, which is reachable
      {"on its top border", 400, 268, -1, false},
      {"unreachable site", 600, 200, 2, true},
      {"the party's own site", 300, 300, 0, true},
      {"overlap: the last slot wins", 420, 310, 3, false},
      {"open ground", 700, 500, -1, false},
  };
  for (const Row& row : rows) {
    set_mouse(row.x, row.y, 0);
    handle_map_input(frame_input());
    MapSite* expected = row.site < 0 ? nullptr : &world_map.sites[row.site];
    EXPECT_EQ(shell.hovered_site, expected) << row.what;
    EXPECT_EQ(shell.cursor_image, row.blocked ? cursor_blocked : cursor_arrow) << row.what;
  }
}

TEST_F(MapScreenTest, OverlapWithAnUnreachableSiteBlocksTheCursor) {
  world_map.roads[0][3].road = world_map.roads[3][0].road = 0;
  set_mouse(420, 310, 0);  // in the boxes of 1 (reachable) and 3 (not)
  handle_map_input(frame_input());
  EXPECT_EQ(shell.hovered_site, &world_map.sites[3]);
  EXPECT_EQ(shell.cursor_image, cursor_blocked);
}

TEST_F(MapScreenTest, ButtonDownOnAReachableSiteStartsAnEncounter) {
  shell.party_index = 1;
  shell.hero_screen_mode = Equip;
  frame(400, 300, 1);
  EXPECT_EQ(shell.current_screen, HeroScreen);
  EXPECT_EQ(shell.hero_screen_mode, Choose);
  EXPECT_EQ(shell.target_site, &world_map.sites[1]);
  EXPECT_EQ(battle.hero, heroes[1]);
  EXPECT_TRUE(battle.enemy == enemies[0] || battle.enemy == enemies[1]);
  EXPECT_EQ(shell.current_site, &world_map.sites[0]) << "the party moves only when it wins";
}

TEST_F(MapScreenTest, ClicksOnBlockedSitesDoNothing) {
  for (Point p : {Point{600, 200}, Point{300, 300}, Point{700, 500}}) {
    frame(static_cast<int>(p.x), static_cast<int>(p.y), 1);
    EXPECT_EQ(shell.current_screen, MapScreen);
  }
}

TEST_F(MapScreenTest, EncounterNeedsAnEnemy) {
  enemy_roster.clear();
  frame(400, 300, 1);
  EXPECT_EQ(shell.current_screen, MapScreen);
}

TEST_F(MapScreenTest, QuitButtonLeavesForTheTitleUnlessAReachableSiteIsUnderIt) {
  struct Row {
    const char* what;
    bool road_to_site_4;
    GameScreen to;
  } rows[] = {{"site under Quit is unreachable", false, TitleScreen},
              {"the encounter wins over Quit", true, HeroScreen}};
  for (const Row& row : rows) {
    world_map.roads[0][4].road = world_map.roads[4][0].road = row.road_to_site_4;
    shell.current_screen = MapScreen;
    reset_frame_input();  // the title the row before entered holds nothing back here
    frame(200, 30, 0);  // the Quit button sees the mouse at the end of this frame
    EXPECT_EQ(shell.current_screen, MapScreen) << row.what;
    frame(200, 30, 1);
    EXPECT_EQ(shell.current_screen, row.to) << row.what;
  }
}

TEST_F(MapScreenTest, HeldButtonOverQuitCountsAtOnce) {
  frame(160, 25, 1);  // pressed before the button was hovered: the flag is still clear
  EXPECT_EQ(shell.current_screen, MapScreen);
  frame(160, 25, 1);  // still held: button down is enough, no fresh click needed
  EXPECT_EQ(shell.current_screen, TitleScreen);
}

TEST_F(MapScreenTest, TokenCirclesAroundTheSite) {
  clear_to_color(marker, makecol(250, 0, 0));
  world_map.bitmap = nullptr;
  struct Row {
    float sin_value, cos_value;
    int tx, ty;
  } rows[] = {{0.0f, 1.0f, 278, 278}, {1.0f, 0.0f, 268, 268}, {-1.0f, 0.0f, 288, 268}, {0.0f, -1.0f, 278, 258}};
  for (const Row& row : rows) {
    clear_to_color(back_buffer, makecol(0, 0, 0));
    shell.float_sin = row.sin_value;
    shell.float_cos = row.cos_value;
    draw_map_screen(back_buffer);
    EXPECT_EQ(pixel_at(back_buffer, row.tx, row.ty), (Rgb{250, 0, 0})) << row.tx << "," << row.ty;
    EXPECT_EQ(pixel_at(back_buffer, row.tx + 49, row.ty + 49), (Rgb{250, 0, 0}));
    EXPECT_EQ(pixel_at(back_buffer, row.tx - 1, row.ty), (Rgb{0, 0, 0}));
    EXPECT_EQ(pixel_at(back_buffer, row.tx + 50, row.ty + 49), (Rgb{0, 0, 0}));
  }
}

TEST_F(MapScreenTest, HoveredSiteNameIsWhiteOnADarkBlock) {
  world_map.bitmap = nullptr;
  clear_to_color(back_buffer, makecol(0, 0, 0));
  world_map.sites[1].name = "Ooooooo";
  shell.hovered_site = &world_map.sites[1];
  draw_map_screen(back_buffer);
  int white = 0, dark = 0;
  for (int y = 470; y < 530; ++y)
    for (int x = 250; x < 550; ++x) {
      Rgb c = pixel_at(back_buffer, x, y);
      white += c == Rgb{255, 255, 255};
      dark += c == Rgb{60, 40, 2};
    }
  EXPECT_GT(white, 0);
  EXPECT_GT(dark, 0);
}

// The token is drawn after the site's name, so it covers the name where they meet.
TEST_F(MapScreenTest, TokenCoversTheSiteName) {
  world_map.bitmap = nullptr;
  clear_to_color(back_buffer, makecol(0, 0, 0));
  clear_to_color(marker, makecol(250, 0, 0));
  world_map.sites[0].x = 400;
  world_map.sites[0].y = 500;  // token from (378, 478) to (427, 527), across the name at y 480
  world_map.sites[1].name = "OOOOOOOOOO";
  shell.hovered_site = &world_map.sites[1];
  shell.float_sin = 0.0f;
  shell.float_cos = 1.0f;
  draw_map_screen(back_buffer);
  int covered = 0;
  for (int y = 478; y < 528; ++y)
    for (int x = 378; x < 428; ++x) covered += pixel_at(back_buffer, x, y) == Rgb{250, 0, 0};
  EXPECT_EQ(covered, 50 * 50);
}

// N makes a new 15-site map; a party slot beyond it moves to slot 0, one inside it stays.
TEST_F(MapScreenTest, NewMapOnNKeepsThePartyInRange) {
  struct Row {
    const char* what;
    int slot, expected;
  } rows[] = {{"slot inside the new map stays", 3, 3},
              {"last slot of the new map stays", 14, 14},
              {"slot beyond the new map goes to 0", 17, 0}};
  for (const Row& row : rows) {
    ASSERT_TRUE(world_map.generate(20, 75.0f));
    shell.current_screen = MapScreen;
    shell.current_site = &world_map.sites[row.slot];
    queue_key(KEY_N);
    frame(790, 590, 0);
    EXPECT_EQ(world_map.site_count, 15) << row.what;
    EXPECT_EQ(shell.current_site, &world_map.sites[row.expected]) << row.what;
    EXPECT_EQ(shell.current_screen, MapScreen);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(world_map.sites[i].explored, 0) << "N marks nothing explored";
  }
}

TEST_F(MapScreenTest, OtherKeysAreIgnored) {
  int before = world_map.site_count;
  queue_key(KEY_M);
  frame(790, 590, 0);
  EXPECT_EQ(world_map.site_count, before);
  EXPECT_EQ(shell.current_screen, MapScreen);
}

}  // namespace
