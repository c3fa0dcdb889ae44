// hero_screen_test.cpp -- browsing the party, the Done button in both modes, keys, and the
// equip grid that sets die sizes.
#include <allegro.h>

#include "shell/shell_fixture.h"

namespace {

DieSpec die_of(int sides, int alt_sides, int size) {
  DieSpec die{};
  die.sides = sides;
  die.alt_sides = alt_sides;
  die.size = size;
  return die;
}

class HeroScreenTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    use_rosters(3, 1);
    shell.party = {heroes[0], heroes[1], heroes[2]};
    shell.current_screen = HeroScreen;
    shell.hero_screen_mode = Choose;
    battle.hero = heroes[0];
    battle.enemy = enemies[0];
  }

  // Point at (x, y) for one frame so the buttons see it, then press there.
  void click(int x, int y) {
    frame(x, y, 0);
    frame(x, y, 1);
  }

  static constexpr int next_x = 650, next_y = 560, prev_x = 390, prev_y = 560;
  static constexpr int done_x = 520, done_y = 580;  // grid row 4, column 3
};

TEST_F(HeroScreenTest, NextAndPrevWrapAroundTheParty) {
  struct Row {
    const char* what;
    int party_size, from, x, to;
  } rows[] = {
      {"next", 3, 0, next_x, 1},           {"next on the last wraps", 3, 2, next_x, 0},
      {"prev", 3, 2, prev_x, 1},           {"prev on the first wraps", 3, 0, prev_x, 2},
      {"one member, next", 1, 0, next_x, 0}, {"one member, prev", 1, 0, prev_x, 0},
  };
  for (const Row& row : rows) {
    shell.party.assign(heroes.begin(), heroes.begin() + row.party_size);
    shell.party_index = row.from;
    battle.hero = shell.party[row.from];
    click(row.x, next_y);
    frame(row.x, next_y, 0);
    EXPECT_EQ(shell.party_index, row.to) << row.what;
    EXPECT_EQ(battle.hero, shell.party[row.to]) << row.what;
    EXPECT_EQ(shell.current_screen, HeroScreen) << row.what;
    EXPECT_EQ(shell.hero_screen_mode, Choose) << row.what;
  }
}

TEST_F(HeroScreenTest, HoldingTheButtonDownStepsOnce) {
  click(next_x, next_y);
  for (int i = 0; i < 5; ++i) frame(next_x, next_y, 1);
  EXPECT_EQ(shell.party_index, 1);
  frame(next_x, next_y, 0);
  frame(next_x, next_y, 1);
  EXPECT_EQ(shell.party_index, 2);
}

TEST_F(HeroScreenTest, AKeyStartsTheBattleWithTheHeroShown) {
  for (HeroScreenMode mode : {Choose, Equip}) {
    shell.current_screen = HeroScreen;
    shell.hero_screen_mode = mode;
    shell.party_index = 1;
    battle.hero = heroes[1];
    heroes[1]->dice[0].captured = true;  // left over from an earlier battle
    queue_key(KEY_A);
    frame(0, 0, 0);
    EXPECT_EQ(shell.current_screen, BattleScreen);
    EXPECT_EQ(battle.hero, heroes[1]);
    EXPECT_FALSE(heroes[1]->dice[0].captured) << "start_battle ran";
    EXPECT_FALSE(keypressed());
  }
}

// A key and a fresh click on Next in the same frame: the battle has begun with the hero shown,
// so Next no longer swaps in a hero whose dice the new battle never reset.
TEST_F(HeroScreenTest, KeyWithAClickOnNextKeepsTheHeroOfTheBattle) {
  frame(next_x, next_y, 0);
  queue_key(KEY_A);
  frame(next_x, next_y, 1);
  EXPECT_EQ(shell.current_screen, BattleScreen);
  EXPECT_EQ(battle.hero, heroes[0]);
  EXPECT_EQ(shell.party_index, 0);
}

TEST_F(HeroScreenTest, DoneSwitchesToEquipThenStartsTheBattle) {
  click(done_x, done_y);
  EXPECT_EQ(shell.hero_screen_mode, Equip);
  EXPECT_EQ(shell.current_screen, HeroScreen);
  frame(done_x, done_y, 1);  // held: nothing more
  EXPECT_EQ(shell.current_screen, HeroScreen);
  frame(done_x, done_y, 0);
  frame(done_x, done_y, 1);
  EXPECT_EQ(shell.current_screen, BattleScreen);
}

TEST_F(HeroScreenTest, TheDoneClickIsAlsoAGridClickOnSlotFour) {
  DieSpec& die = heroes[0]->dice[4];
  die.sides = X_DIE_SIDES;
  die.size = 4;
  struct Row {
    int x, size;
  } rows[] = {{480, 8}, {520, 10}, {560, 12}};  // columns 2, 3, 4 of the Done button
  for (const Row& row : rows) {
    shell.current_screen = HeroScreen;
    shell.hero_screen_mode = Choose;
    die.size = 4;
    click(row.x, done_y);  // Choose -> Equip, and the same click lands on the grid
    EXPECT_EQ(shell.hero_screen_mode, Equip);
    EXPECT_EQ(die.size, row.size) << row.x;
  }
}

TEST_F(HeroScreenTest, EquipGridSetsSizesByRowAndColumn) {
  Fighter& hero = *heroes[0];
  hero.dice[0] = die_of(X_DIE_SIDES, 0, 6);
  hero.dice[1] = die_of(4, 10, 4);
  hero.dice[2] = die_of(8, 0, 8);
  hero.dice[3] = die_of(X_DIE_SIDES, 0, 6);
  struct Row {
    const char* what;
    int x, y, slot, size;
  } rows[] = {
      {"X die, column 0 from x 301", 301, 351, 0, 4},
      {"X die, column 0 up to x 369", 369, 399, 0, 4},
      {"X die, column 1 from x 370", 370, 360, 0, 6},
      {"X die, column 5", 640, 375, 0, 20},
      {"X die, column 6 is no choice", 680, 375, 0, 20},
      {"x 300 is outside the grid", 300, 375, 0, 20},
      {"y 350 is outside the grid", 340, 350, 0, 20},
      {"alternative die, column 1", 400, 420, 1, 10},
      {"alternative die, column 0", 340, 420, 1, 4},
      {"alternative die, column 2 is no choice", 460, 420, 1, 4},
      {"plain die never changes", 340, 470, 2, 8},
      {"row 3, column 2", 440, 520, 3, 8},
      {"below the screen is ignored", 340, 651, 3, 8},
  };
  shell.hero_screen_mode = Equip;
  for (const Row& row : rows) {
    shell.current_screen = HeroScreen;
    shell.prev_mouse_b = 0;
    set_mouse(row.x, row.y, 1);
    handle_hero_input();
    EXPECT_EQ(hero.dice[row.slot].size, row.size) << row.what;
  }
  EXPECT_EQ(hero.dice[4].size, 6) << "untouched";
}

TEST_F(HeroScreenTest, GridIsDeadInChooseMode) {
  heroes[0]->dice[0] = die_of(X_DIE_SIDES, 0, 6);
  click(301, 360);
  EXPECT_EQ(heroes[0]->dice[0].size, 6);
}

TEST_F(HeroScreenTest, HeadingsAndBarAreDrawn) {
  draw_hero_screen(back_buffer);
  EXPECT_EQ(pixel_at(back_buffer, 250, 340), (Rgb{255, 200, 50}));
  EXPECT_EQ(pixel_at(back_buffer, 750, 345), (Rgb{255, 200, 50}));
  EXPECT_EQ(pixel_at(back_buffer, 751, 343), backdrop_colour());
  // The hero's portrait at (30, 370) and the enemy's at (30, 120).
  EXPECT_EQ(pixel_at(back_buffer, 130, 560), pixel_at(heroes[0]->portrait, 0, 0));
  EXPECT_EQ(pixel_at(back_buffer, 130, 310), pixel_at(enemies[0]->portrait, 0, 0));
}

}  // namespace
