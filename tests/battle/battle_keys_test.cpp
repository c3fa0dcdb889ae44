// battle_keys_test.cpp -- keyboard play in battle: the arrows and Tab move a focus over the dice,
// Enter picks a die or captures a marked one, Space still passes, and the prompt names the keys.
#include <allegro.h>
#include <gtest/gtest.h>

#include <vector>

#include "battle/battle.h"
#include "battle/battle_fixtures.h"
#include "media/media.h"
#include "platform/platform.h"
#include "support/headless.h"

namespace {

constexpr int H0 = 0, H1 = 1, H2 = 2, H3 = 3, H4 = 4;  // the hero's dice
constexpr int E0 = 5, E1 = 6, E2 = 7, E3 = 8, E4 = 9;  // the enemy's

TEST(BattleFocus, MovesTable) {
  Fighter hero = make_fighter("Hero"), enemy = make_fighter("Goblin");
  Battle battle;
  battle.hero = &hero;
  battle.enemy = &enemy;
  struct Row {
    const char* what;
    std::vector<int> captured;  // focus slots whose die is captured
    int from;
    FocusMove move;
    int to;
  };
  const Row rows[] = {
      {"the first key shows the focus on the hero's first die", {}, NO_FOCUS, FocusMove::Right, H0},
      {"... also Tab", {}, NO_FOCUS, FocusMove::Next, H0},
      {"... or the first die left", {H0, H1}, NO_FOCUS, FocusMove::Left, H2},
      {"right along the row", {}, H1, FocusMove::Right, H2},
      {"right over a captured die", {H2}, H1, FocusMove::Right, H3},
      {"right at the row's end stays", {}, H4, FocusMove::Right, H4},
      {"left at the row's start stays", {}, E0, FocusMove::Left, E0},
      {"left with only captured dice beyond stays", {H0, H1}, H2, FocusMove::Left, H2},
      // The hero's row stands 230 pixels right of the enemy's: hero die 0 lies under enemy die 2.6.
      {"up to the enemy die nearest above", {}, H0, FocusMove::Up, E3},
      {"up from the last hero die", {}, H4, FocusMove::Up, E4},
      {"up past a captured die to the next nearest", {E3}, H0, FocusMove::Up, E2},
      {"down to the hero die nearest below", {}, E4, FocusMove::Down, H1},
      {"down from the first enemy die", {}, E0, FocusMove::Down, H0},
      {"up in the enemy's row stays", {}, E1, FocusMove::Up, E1},
      {"down in the hero's row stays", {}, H3, FocusMove::Down, H3},
      {"up with every enemy die captured stays", {E0, E1, E2, E3, E4}, H1, FocusMove::Up, H1},
      {"Tab from the hero's last die to the enemy's first", {}, H4, FocusMove::Next, E0},
      {"Tab from the enemy's last die round to the hero's first", {}, E4, FocusMove::Next, H0},
      {"Tab over captured dice", {E0, E1}, H4, FocusMove::Next, E2},
      {"a focused die that was captured: on in Tab's order", {H2}, H2, FocusMove::Left, H3},
  };
  for (const Row& row : rows) {
    for (DieSpec& die : hero.dice) die.captured = false;
    for (DieSpec& die : enemy.dice) die.captured = false;
    for (int slot : row.captured) (slot < 5 ? hero.dice[slot] : enemy.dice[slot - 5]).captured = true;
    EXPECT_EQ(moved_focus(battle, row.from, row.move), row.to) << row.what;
  }
}

class BattleKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    fonts = load_test_fonts();
    previous_background = ttf_set_background(-1);
    saved = battle_images;
    battle_images = BattleImages{};
    battle.images_loaded = true;
    buffer = create_bitmap(800, 600);
    battle.hero = &hero;
    battle.enemy = &enemy;
    battle.player_turn = true;
    clear_keys();
    set_mouse(0, 0, 0);
    set_dice(hero, {{6, 5}, {6, 1}, {6, 2, true}, {6, 6}, {6, 6}});
    set_dice(enemy, {{8, 4}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
    frame();
  }
  void TearDown() override {
    destroy_bitmap(buffer);
    battle_images = saved;
    ttf_set_background(previous_background);
    clear_keys();
  }
  BattleResult frame() { return battle_frame(battle, buffer, 2); }
  void press(int scancode, int ascii = 0) {
    queue_key(scancode, ascii);
    frame();
  }

  bool fonts = false;
  int previous_background = 0;
  BattleImages saved;
  BITMAP* buffer = nullptr;
  Fighter hero = make_fighter("Hero");
  Fighter enemy = make_fighter("Goblin");
  Battle battle;
};

// A whole player's move by the keyboard: pick the 5, go up to the enemy's 4, capture it.
TEST_F(BattleKeys, EnterPicksADieAndCapturesAMarkedOne) {
  EXPECT_EQ(battle.focus, NO_FOCUS);
  press(KEY_RIGHT);
  EXPECT_EQ(battle.focus, H0);
  press(KEY_ENTER, '\r');
  EXPECT_EQ(hero.dice[0].selected, 1);
  press(KEY_ENTER, '\r');
  EXPECT_EQ(hero.dice[0].selected, 0) << "Enter again puts it back";
  press(KEY_ENTER, '\r');
  frame();
  EXPECT_EQ(enemy.dice[0].targeted, 1);
  for (int k = 0; k < 3; ++k) press(KEY_LEFT);  // nowhere left of the first die
  EXPECT_EQ(battle.focus, H0);
  press(KEY_UP);
  EXPECT_EQ(battle.focus, E3);
  for (int k = 0; k < 3; ++k) press(KEY_LEFT);
  EXPECT_EQ(battle.focus, E0);
  press(KEY_ENTER_PAD, '\r');
  EXPECT_TRUE(enemy.dice[0].captured);
  EXPECT_FALSE(battle.player_turn);
}

TEST_F(BattleKeys, EnterOnADieThePickCannotTakeSaysWhy) {
  press(KEY_TAB, '\t');
  press(KEY_RIGHT);
  press(KEY_ENTER, '\r');  // the hero's 1
  EXPECT_EQ(hero.dice[1].selected, 1);
  press(KEY_UP);
  press(KEY_ENTER, '\r');
  EXPECT_STREQ(battle.refusal, "Your 1 takes only dice of 1 or less");
  EXPECT_TRUE(battle.player_turn);
}

TEST_F(BattleKeys, SpaceStillPassesAndAClickEndsTheFocus) {
  press(KEY_TAB, '\t');
  EXPECT_EQ(battle.focus, H0);
  set_mouse(400, 300, 1);
  frame();
  set_mouse(400, 300, 0);
  EXPECT_EQ(battle.focus, NO_FOCUS);
  press(KEY_SPACE, ' ');
  EXPECT_FALSE(battle.player_turn);
}

// The focus shows as a white frame round the focused die's picture, and the prompt names the keys.
TEST_F(BattleKeys, TheFocusIsFramedAndThePromptNamesTheKeys) {
  EXPECT_STREQ(battle.prompt, "Select dice to attack with (or SPACE to pass).");
  press(KEY_TAB, '\t');
  press(KEY_RIGHT);
  frame();
  EXPECT_STREQ(battle.prompt, "Arrows or Tab: choose a die, Enter: pick it, SPACE: pass");
  clear_to_color(buffer, makecol(0, 0, 0));
  draw_battle(battle, buffer);
  const DieSpec& die = hero.dice[1];
  const Rgb white{255, 255, 255};
  // The picture spans (x - 8, y - 20) to 100 x 100; the frame lies 2 to 4 pixels outside it.
  for (int d = 2; d <= 4; ++d) {
    EXPECT_EQ(pixel_at(buffer, die.screen_x - 8 - d, die.screen_y + 30), white) << d;
    EXPECT_EQ(pixel_at(buffer, die.screen_x + 40, die.screen_y - 20 - d), white) << d;
    EXPECT_EQ(pixel_at(buffer, die.screen_x + 91 + d, die.screen_y + 30), white) << d;
  }
  EXPECT_EQ(pixel_at(buffer, die.screen_x - 8 - 5, die.screen_y + 30), (Rgb{0, 0, 0}));
  press(KEY_ENTER, '\r');
  frame();
  EXPECT_STREQ(battle.prompt, "Enter on a marked die: STRENGTH ATTACK, or pick more dice");
}

}  // namespace
