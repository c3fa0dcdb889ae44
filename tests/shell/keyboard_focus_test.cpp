// keyboard_focus_test.cpp -- the keyboard's focus on the map (over the sites joined to the party's)
// and on the hero and equip screens (over Prev, Next, Done and the size choices, with the hero
// screen's keys on): where each key takes it, what Enter does, and that every key still starts
// the battle with those keys off.
#include <allegro.h>

#include "shell/shell_fixture.h"

namespace {

constexpr int ENTER = KEY_ENTER, TAB = KEY_TAB, LEFT = KEY_LEFT, RIGHT = KEY_RIGHT, UP = KEY_UP, DOWN = KEY_DOWN;

TEST(FocusAmongSpots, WhereEachMoveTakesIt) {
  //  0 (100,100)      1 (300,100)
  //  2 (100,300)      3 (300,320)    4 (500,300)
  const std::vector<FocusSpot> spots = {{100, 100}, {300, 100}, {100, 300}, {300, 320}, {500, 300}};
  struct Row {
    const char* what;
    int from;
    FocusMove move;
    int to;
  } rows[] = {
      {"no focus yet: any move shows the first", -1, FocusMove::Down, 0},
      {"no focus yet: Tab shows the first", -1, FocusMove::Next, 0},
      {"Tab: the next", 1, FocusMove::Next, 2},
      {"Tab from the last wraps round", 4, FocusMove::Next, 0},
      {"right: the one straight ahead", 0, FocusMove::Right, 1},
      {"down: the one straight below", 0, FocusMove::Down, 2},
      {"right along the lower row", 2, FocusMove::Right, 3},
      {"up from a spot a little lower: straight above", 3, FocusMove::Up, 1},
      {"nothing to the left: stays", 0, FocusMove::Left, 0},
      {"nothing above: stays", 1, FocusMove::Up, 1},
      {"down from the upper right: the nearer, straighter one", 1, FocusMove::Down, 3},
      {"left from the far right: the nearest", 4, FocusMove::Left, 3},
  };
  for (const Row& row : rows) EXPECT_EQ(moved_focus_among(spots, row.from, row.move), row.to) << row.what;
  EXPECT_EQ(moved_focus_among({}, -1, FocusMove::Next), -1) << "nothing to focus";
}

class KeyboardFocus : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    use_rosters(2, 2);
    // The party at site 0 in the middle; sites 1 (right), 2 (below) and 3 (left) are joined to it,
    // site 4 (above) is not.
    make_map({{400, 250}, {600, 250}, {400, 420}, {200, 260}, {400, 80}}, {{0, 1}, {0, 2}, {3, 0}, {1, 4}});
    shell.current_site = &world_map.sites[0];
    shell.party = {heroes[0], heroes[1]};
    shell.party_index = 0;
    settings.hero_screen_keys = false;
    shell.current_screen = MapScreen;
    shell.map_focus = -1;
    frame(REST_X, REST_Y, 0);
  }
  void TearDown() override {
    settings.hero_screen_keys = false;
    ShellTest::TearDown();
  }
  void press(int scancode, int ascii = 0) {
    queue_key(scancode, ascii);
    frame(REST_X, REST_Y, 0);
  }
  static constexpr int REST_X = 790, REST_Y = 20;  // over nothing that answers
};

TEST_F(KeyboardFocus, MapKeysMoveOverTheJoinedSitesOnly) {
  struct Row {
    const char* what;
    int from;
    FocusMove move;
    int to;
  } rows[] = {
      {"the first move shows the first joined site", -1, FocusMove::Right, 1},
      {"Tab goes on in slot order", 1, FocusMove::Next, 2},
      {"Tab wraps round past the last joined site", 3, FocusMove::Next, 1},
      {"left from the right-hand site: the party's own is skipped, the left one", 1, FocusMove::Left, 3},
      {"down from the left: the site below", 3, FocusMove::Down, 2},
      {"up from below: the site above not joined, so the nearest joined one ahead", 2, FocusMove::Up, 3},
      {"right from the right-hand site: nothing there, it stays", 1, FocusMove::Right, 1},
      {"a slot no longer joined counts as no focus", 4, FocusMove::Next, 1},
  };
  for (const Row& row : rows) EXPECT_EQ(moved_map_focus(row.from, row.move), row.to) << row.what;
  shell.current_site = &world_map.sites[4];
  EXPECT_EQ(moved_map_focus(-1, FocusMove::Next), 1) << "from site 4 only site 1 is joined";
}

TEST_F(KeyboardFocus, MapFocusIsFramedAndEnterGoesThere) {
  BITMAP* before = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  draw_whole_screen(before);
  press(TAB);
  ASSERT_EQ(shell.map_focus, 1);
  EXPECT_EQ(shell.current_screen, MapScreen);
  BITMAP* after = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  draw_whole_screen(after);
  const MapSite& site = world_map.sites[1];
  EXPECT_EQ(getpixel(after, site.x - 34, site.y), makecol(255, 255, 255)) << "the frame's left edge";
  EXPECT_NE(getpixel(before, site.x - 34, site.y), makecol(255, 255, 255));
  press(DOWN);  // to the site below, then Enter
  ASSERT_EQ(shell.map_focus, 2);
  press(ENTER, '\r');
  EXPECT_EQ(shell.current_screen, HeroScreen) << "Enter starts the encounter, as a click would";
  EXPECT_EQ(shell.target_site, &world_map.sites[2]);
  destroy_bitmap(before);
  destroy_bitmap(after);
}

TEST_F(KeyboardFocus, MapEnterWithoutFocusDoesNothing) {
  press(ENTER, '\r');
  EXPECT_EQ(shell.current_screen, MapScreen);
  EXPECT_EQ(shell.map_focus, -1);
}

TEST_F(KeyboardFocus, HeroScreenKeysOffEveryKeyStartsTheBattle) {
  for (int scancode : {TAB, ENTER, LEFT, int(KEY_B), int(KEY_A)}) {
    shell.current_screen = MapScreen;
    shell.map_focus = 1;
    press(ENTER, '\r');
    ASSERT_EQ(shell.current_screen, HeroScreen);
    press(scancode);
    EXPECT_EQ(shell.current_screen, BattleScreen) << "key " << scancode;
  }
}

TEST_F(KeyboardFocus, HeroScreenKeysOnMoveOverButtonsAndChoices) {
  settings.hero_screen_keys = true;
  heroes[0]->dice[1].sides = X_DIE_SIDES;  // six size choices
  heroes[0]->dice[3].alt_sides = 10;       // two
  shell.map_focus = 1;
  press(ENTER, '\r');
  ASSERT_EQ(shell.current_screen, HeroScreen);
  press(KEY_A, 'a');
  EXPECT_EQ(shell.current_screen, HeroScreen) << "with the screen's keys on, other keys start nothing";
  press(TAB);
  EXPECT_EQ(hero_focus_items().at(0), shell.hero_focus) << "Prev first";
  press(RIGHT);  // Next
  press(ENTER, '\r');
  EXPECT_EQ(shell.party_index, 1) << "Enter on Next steps the party";
  EXPECT_EQ(battle.hero, heroes[1]);
  press(LEFT);  // Prev
  press(ENTER, '\r');
  EXPECT_EQ(battle.hero, heroes[0]);
  press(TAB);
  press(TAB);  // Done
  press(ENTER, '\r');
  ASSERT_EQ(shell.hero_screen_mode, Equip);
  EXPECT_EQ(shell.current_screen, HeroScreen);
  const std::vector<int> items = hero_focus_items();
  EXPECT_EQ(items.size(), 6u + 2u + 1u) << "the X die's six choices, the two-size die's two, Done";
  press(TAB);  // from Done round to the first choice: the X die's 4
  EXPECT_EQ(shell.hero_focus, items[0]);
  press(RIGHT);
  press(RIGHT);  // its third choice
  press(ENTER, '\r');
  int choices[MAX_SIZE_CHOICES];
  die_size_choices(heroes[0]->dice[1], choices);
  EXPECT_EQ(heroes[0]->dice[1].size, choices[2]) << "Enter on a choice sets it";
  press(DOWN);  // the two-size die's row
  press(ENTER, '\r');
  EXPECT_EQ(heroes[0]->dice[3].size, 10) << "the row below's nearest choice: the second size";
  EXPECT_EQ(shell.current_screen, HeroScreen);
  press(KEY_B, 'b');
  EXPECT_EQ(shell.current_screen, BattleScreen) << "B starts the battle";
}

TEST_F(KeyboardFocus, HeroScreenEnterOnDoneTwiceStartsTheBattle) {
  settings.hero_screen_keys = true;
  shell.map_focus = 1;
  press(ENTER, '\r');
  press(UP);  // the first move shows the focus on Prev
  press(RIGHT);
  press(RIGHT);
  press(ENTER, '\r');
  EXPECT_EQ(shell.hero_screen_mode, Equip);
  press(ENTER, '\r');
  EXPECT_EQ(shell.current_screen, BattleScreen);
}

// "B: start the battle" stands in the top right corner while the hero screen's keys are on.
TEST_F(KeyboardFocus, HeroScreenNamesItsBattleKeyOnlyWithItsKeysOn) {
  shell.map_focus = 1;
  press(ENTER, '\r');
  ASSERT_EQ(shell.current_screen, HeroScreen);
  auto hint_pixels = [] {
    BITMAP* picture = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    draw_whole_screen(picture);
    int count = 0;
    for (int y = 10; y < 40; ++y)
      for (int x = 600; x < SCREEN_WIDTH - 10; ++x) count += getpixel(picture, x, y) == dim_gold_text.packed();
    destroy_bitmap(picture);
    return count;
  };
  EXPECT_EQ(hint_pixels(), 0);
  settings.hero_screen_keys = true;
  EXPECT_GT(hint_pixels(), 20);
}

TEST_F(KeyboardFocus, TheKKeyTurnsTheHeroScreensKeysOnAndOff) {
  install_input_latches();
  press(KEY_K, 'k');
  EXPECT_TRUE(settings.hero_screen_keys);
  EXPECT_EQ(shell.current_screen, MapScreen);
  press(KEY_K, 'k');
  EXPECT_FALSE(settings.hero_screen_keys);
  remove_input_latches();
}

}  // namespace
