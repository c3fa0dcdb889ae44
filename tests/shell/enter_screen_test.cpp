// enter_screen_test.cpp -- a press acts only on the screen where it began: the press that led to a
// screen is dropped there, held on or doubled; any press begun there acts, however soon.
#include <allegro.h>

#include "shell/shell_fixture.h"

namespace {

// The outcome screen over a small map: site 0 is the party's, site 1 is joined to it by a road.
class EnterScreenTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    use_rosters(2, 2);
    make_map({{200, 200}, {400, 200}, {600, 400}}, {{0, 1}});
    world_map.sites[0].explored = 1;
    shell.current_site = &world_map.sites[0];
    shell.party = {heroes[0]};
    shell.map_explored = false;
    battle.enemy = enemies[0];
    battle.hero = heroes[0];
    shell.current_screen = OutcomeScreen;
  }
  // One frame of the 70 Hz loop: the retrace clock moves a tick, as in the game.
  void tick(int x, int y, int buttons) {
    advance_retrace(1);
    frame(x, y, buttons);
  }
  static constexpr int joined_x = 400, joined_y = 200;
};

enum class Press { Held, DoubleClick, TapAfterQuiet, HeldThroughQuiet };

struct PressRow {
  const char* what;
  bool game_over;  // the outcome leads to the title rather than the map
  int x, y;        // where the pointer rests
  Press press;
  GameScreen after;
};

constexpr int ROW_X = 400, ROW_Y = 215;  // inside "Small Map"

const PressRow press_rows[] = {
    {"outcome to map, held over a joined site: no encounter", false, 400, 200, Press::Held, MapScreen},
    {"outcome to map, double click over a joined site: no encounter", false, 400, 200, Press::DoubleClick,
     MapScreen},
    {"outcome to map, a second press at the same place held on: none", false, 400, 200,
     Press::HeldThroughQuiet, MapScreen},
    {"outcome to map, a fresh press after 250 ms: the encounter starts", false, 400, 200, Press::TapAfterQuiet,
     HeroScreen},
    {"last outcome to title, held on a map-size row: no game", true, ROW_X, ROW_Y, Press::Held, TitleScreen},
    {"last outcome to title, double click on a map-size row: no game", true, ROW_X, ROW_Y, Press::DoubleClick,
     TitleScreen},
    {"last outcome to title, a fresh press after 250 ms: a new game", true, ROW_X, ROW_Y, Press::TapAfterQuiet,
     MapScreen},
};

class PressTable : public EnterScreenTest, public testing::WithParamInterface<PressRow> {};

TEST_P(PressTable, APressActsOnlyOnTheScreenWhereItBegan) {
  const PressRow& row = GetParam();
  ASSERT_EQ(menu_row_at(ROW_X, ROW_Y), 0);
  shell.map_explored = row.game_over;
  tick(row.x, row.y, 0);
  tick(row.x, row.y, 1);  // the press that leaves the outcome screen
  ASSERT_EQ(shell.current_screen, row.game_over ? TitleScreen : MapScreen);
  switch (row.press) {
    case Press::Held:
      for (int i = 0; i < 3 * DOUBLE_CLICK_TICKS; ++i) tick(row.x, row.y, 1);
      break;
    case Press::DoubleClick:
      tick(row.x, row.y, 0);
      tick(row.x, row.y, 1);
      tick(row.x, row.y, 1);
      break;
    case Press::HeldThroughQuiet:
      tick(row.x, row.y, 0);
      for (int i = 0; i < 3 * DOUBLE_CLICK_TICKS; ++i) tick(row.x, row.y, 1);
      break;
    case Press::TapAfterQuiet:
      tick(row.x, row.y, 0);
      advance_retrace(DOUBLE_CLICK_TICKS);
      tick(row.x, row.y, 0);
      tick(row.x, row.y, 1);
      break;
  }
  EXPECT_EQ(shell.current_screen, row.after);
}

INSTANTIATE_TEST_SUITE_P(Rows, PressTable, testing::ValuesIn(press_rows));

TEST_F(EnterScreenTest, QuitOnlyByAPressThatBeganOnTheTitle) {
  const MenuRowBox quit = menu_row_box(MENU_ROWS - 1);
  const int x = (quit.left + quit.right) / 2, y = (quit.top + quit.bottom) / 2;
  shell.map_explored = true;
  tick(x, y, 0);
  tick(x, y, 1);
  ASSERT_EQ(shell.current_screen, TitleScreen);
  EXPECT_EQ(title.menu_index, MENU_ROWS - 1) << "the title opens on the row under the resting pointer";
  tick(x, y, 0);
  tick(x, y, 1);  // the second press of a double click: the game goes on
  for (int i = 0; i < 2 * DOUBLE_CLICK_TICKS; ++i) tick(x, y, 1);
  EXPECT_EQ(shell.current_screen, TitleScreen);
  tick(x, y, 0);
  EXPECT_EXIT(tick(x, y, 1), testing::ExitedWithCode(0), "") << "a press begun on the title quits";
}

// The hero screen entered by a click on a joined site, then the player's next press.
struct HeroPressRow {
  const char* what;
  int ticks_after;    // from the press that led to the hero screen to the next one
  int x, y;           // where the next press is
  bool held_through;  // the press that led here is held on, dragged to (x, y)
  HeroScreenMode after;
};

constexpr int DONE_X = 715, DONE_Y = 565;
const HeroPressRow hero_press_rows[] = {
    {"a click on Done 0.1 s after the screen appears acts", 7, DONE_X, DONE_Y, false, Equip},
    {"a click on Done 0.2 s after acts", 14, DONE_X, DONE_Y, false, Equip},
    {"a click on Done in the third frame acts", 3, DONE_X, DONE_Y, false, Equip},
    {"the press that led here held and dragged onto Done does not", 7, DONE_X, DONE_Y, true, Choose},
};

class HeroPressTable : public EnterScreenTest, public testing::WithParamInterface<HeroPressRow> {};

TEST_P(HeroPressTable, APressBegunOnTheHeroScreenActsThere) {
  const HeroPressRow& row = GetParam();
  shell.current_screen = MapScreen;
  tick(joined_x, joined_y, 0);
  tick(joined_x, joined_y, 1);  // the click that starts the encounter
  ASSERT_EQ(shell.current_screen, HeroScreen);
  ASSERT_EQ(shell.hero_screen_mode, Choose);
  for (int i = 2; i < row.ticks_after; ++i) tick(row.x, row.y, row.held_through ? 1 : 0);
  tick(row.x, row.y, 1);
  tick(row.x, row.y, 0);
  EXPECT_EQ(shell.hero_screen_mode, row.after);
}

INSTANTIATE_TEST_SUITE_P(Rows, HeroPressTable, testing::ValuesIn(hero_press_rows));

TEST_F(EnterScreenTest, ADoubleClickIsOneClickNearItsFirstPressOnly) {
  // The map's Quit button is where the outcome's leading press was: its second press is dropped.
  const int quit_x = 200, quit_y = 32;
  tick(quit_x, quit_y, 0);
  tick(quit_x, quit_y, 1);
  ASSERT_EQ(shell.current_screen, MapScreen);
  tick(quit_x, quit_y, 0);
  tick(quit_x + DOUBLE_CLICK_DISTANCE, quit_y, 1);
  tick(quit_x, quit_y, 0);
  EXPECT_EQ(shell.current_screen, MapScreen) << "the second press of a double click";
  tick(quit_x, quit_y, 1);
  tick(quit_x, quit_y, 0);
  EXPECT_EQ(shell.current_screen, TitleScreen) << "a third press is a click of its own";
}

}  // namespace
