// game_keys_test.cpp -- the game's own keys: which keys they are, and that they never reach a
// screen as the "any key" that starts a battle or leaves the outcome screen.
#include <allegro.h>

#include "shell/shell_fixture.h"

namespace {

TEST(GameKeys, WhichKeysAreTheGamesOwn) {
  struct Row {
    const char* what;
    int scancode, shifts;
    bool is_game_key;
    GameKey game_key;
  } rows[] = {
      {"Ctrl and =/+", KEY_EQUALS, KB_CTRL_FLAG, true, GameKey::ScaleUp},
      {"Ctrl and Shift and =/+ (a plus on most layouts)", KEY_EQUALS, KB_CTRL_FLAG | KB_SHIFT_FLAG, true,
       GameKey::ScaleUp},
      {"Ctrl and keypad plus", KEY_PLUS_PAD, KB_CTRL_FLAG, true, GameKey::ScaleUp},
      {"Ctrl and minus", KEY_MINUS, KB_CTRL_FLAG, true, GameKey::ScaleDown},
      {"Ctrl and keypad minus", KEY_MINUS_PAD, KB_CTRL_FLAG, true, GameKey::ScaleDown},
      {"M", KEY_M, 0, true, GameKey::ToggleSound},
      {"Shift+M", KEY_M, KB_SHIFT_FLAG, true, GameKey::ToggleSound},
      {"F", KEY_F, 0, true, GameKey::TogglePace},
      {"F1", KEY_F1, 0, true, GameKey::Rules},
      {"K", KEY_K, 0, true, GameKey::ToggleHeroScreenKeys},
      {"Ctrl+K", KEY_K, KB_CTRL_FLAG, true, GameKey::ToggleHeroScreenKeys},
      {"= alone", KEY_EQUALS, 0, false, GameKey::ScaleUp},
      {"minus alone", KEY_MINUS, 0, false, GameKey::ScaleUp},
      {"Ctrl+M", KEY_M, KB_CTRL_FLAG, true, GameKey::ToggleSound},
      {"Alt+M", KEY_M, KB_ALT_FLAG, true, GameKey::ToggleSound},
      {"Ctrl+Alt+Shift+M", KEY_M, KB_CTRL_FLAG | KB_ALT_FLAG | KB_SHIFT_FLAG, true, GameKey::ToggleSound},
      {"Ctrl+F", KEY_F, KB_CTRL_FLAG, true, GameKey::TogglePace},
      {"Shift+F", KEY_F, KB_SHIFT_FLAG, true, GameKey::TogglePace},
      {"Alt+F", KEY_F, KB_ALT_FLAG, true, GameKey::TogglePace},
      {"Ctrl+F1", KEY_F1, KB_CTRL_FLAG, true, GameKey::Rules},
      {"Shift+F1", KEY_F1, KB_SHIFT_FLAG, true, GameKey::Rules},
      {"Alt+F1", KEY_F1, KB_ALT_FLAG, true, GameKey::Rules},
      {"Ctrl+Alt and minus", KEY_MINUS, KB_CTRL_FLAG | KB_ALT_FLAG, true, GameKey::ScaleDown},
      {"Shift and =/+ without Ctrl: a plain key", KEY_EQUALS, KB_SHIFT_FLAG, false, GameKey::ScaleUp},
      {"Alt and minus without Ctrl: a plain key", KEY_MINUS, KB_ALT_FLAG, false, GameKey::ScaleUp},
      {"keypad plus alone", KEY_PLUS_PAD, 0, false, GameKey::ScaleUp},
      {"N, the map's own key", KEY_N, 0, false, GameKey::ScaleUp},
      {"Space", KEY_SPACE, 0, false, GameKey::ScaleUp},
  };
  for (const Row& row : rows) {
    GameKey found = GameKey::Rules;
    EXPECT_EQ(game_key_of(row.scancode << 8, row.shifts, found), row.is_game_key) << row.what;
    if (row.is_game_key) {
      EXPECT_EQ(found, row.game_key) << row.what;
    }
  }
}

class GameKeysOnScreens : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    use_rosters(2, 2);
    install_input_latches();
  }
  void TearDown() override {
    // Undone in reverse order of SetUp: the latches go before the base fixture is torn down.
    remove_input_latches();
    ShellTest::TearDown();
  }
};

TEST_F(GameKeysOnScreens, NeverCountAsAnyKey) {
  const GameScreen screens[] = {HeroScreen, OutcomeScreen};
  for (GameScreen on : screens) {
    shell.party = {heroes[0]};
    set_battle_hero(battle, heroes[0]);
    set_battle_enemy(battle, enemies[0]);
    make_map({{200, 200}, {400, 200}}, {{0, 1}});
    shell.current_site = &world_map.sites[0];
    shell.current_screen = on;
    queue_key(KEY_F, 'f');
    queue_key(KEY_M, 'm');
    queue_key(KEY_F1, 0);
    frame(700, 20, 0);
    EXPECT_EQ(shell.current_screen, on) << "screen " << on;
    EXPECT_FALSE(keypressed()) << "the game's keys never enter the queue";
    EXPECT_EQ(frame_input().game_keys.size(), 3u);
    EXPECT_TRUE(rules_page_open()) << "F1 opened the rules page";
    key_shifts = KB_CTRL_FLAG;  // Ctrl+F1 closes it again, and Ctrl+M and Ctrl+F lead nowhere
    queue_key(KEY_M, 13);
    queue_key(KEY_F, 6);
    queue_key(KEY_F1, 0);
    frame(700, 20, 0);
    key_shifts = 0;
    EXPECT_EQ(shell.current_screen, on) << "screen " << on;
    EXPECT_FALSE(rules_page_open());
    queue_key(KEY_F1, 0);
    frame(700, 20, 0);
    EXPECT_TRUE(rules_page_open()) << "F1 opened the rules page";
    queue_key(KEY_A, 'a');
    frame(700, 20, 0);
    EXPECT_FALSE(rules_page_open()) << "any key closes it, back on the same screen";
    EXPECT_EQ(shell.current_screen, on);
    queue_key(KEY_A, 'a');
    frame(700, 20, 0);
    EXPECT_NE(shell.current_screen, on) << "any other key still leads on from screen " << on;
  }
}

}  // namespace
