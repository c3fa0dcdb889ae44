// hero_screen_test.cpp -- browsing the party, the Done button in both modes, keys, and the
// equip grid that sets die sizes.
#include <allegro.h>

#include <algorithm>
#include <string>
#include <vector>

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

  static constexpr int next_x = 550, next_y = 560, prev_x = 390, prev_y = 560;
  static constexpr int done_x = 715, done_y = 562;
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
    EXPECT_TRUE(keys_left_for_next_frame().empty());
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

// Every point of Done, in either mode: the click presses Done and nothing else, so no die changes
// size, and a battle it starts shows every die within 1..size.
TEST_F(HeroScreenTest, ADoneClickOnlyPressesDone) {
  Fighter& hero = *heroes[0];
  const DieSpec dice[DICE_PER_FIGHTER] = {die_of(X_DIE_SIDES, 0, 4), die_of(4, 10, 4), die_of(8, 0, 8),
                                          die_of(X_DIE_SIDES, 0, 20), die_of(X_DIE_SIDES, 0, 6)};
  int points = 0;
  for (HeroScreenMode mode : {Choose, Equip}) {
    for (int y = done_button->top + 1; y < done_button->bottom; ++y) {
      for (int x = done_button->left + 1; x < done_button->right; ++x) {
        for (int k = 0; k < DICE_PER_FIGHTER; ++k) hero.dice[k] = dice[k];
        shell.current_screen = HeroScreen;
        shell.hero_screen_mode = mode;
        set_previous_frame_buttons(0);
        set_mouse(x, y, 1);
        for (TextButton* button : button_registry) button->update_hover(frame_input());
        handle_hero_input(frame_input());
        ++points;
        const bool started = mode == Equip;
        ASSERT_EQ(shell.current_screen, started ? BattleScreen : HeroScreen) << x << "," << y;
        ASSERT_EQ(shell.hero_screen_mode, Equip) << x << "," << y;
        for (int k = 0; k < DICE_PER_FIGHTER; ++k) {
          const DieSpec& die = hero.dice[k];
          ASSERT_EQ(die.size, dice[k].size) << "slot " << k << " at " << x << "," << y;
          if (started) {
            ASSERT_GE(die.value, 1) << "slot " << k << " at " << x << "," << y;
            ASSERT_LE(die.value, die.size) << "slot " << k << " at " << x << "," << y;
          }
        }
      }
    }
  }
  EXPECT_GT(points, 2 * 500);
}

// A key starts the battle; a click in the grid in the same frame must not resize a rolled die.
TEST_F(HeroScreenTest, AKeyWithAGridClickKeepsTheRolledDice) {
  Fighter& hero = *heroes[0];
  hero.dice[0] = die_of(X_DIE_SIDES, 0, 4);
  shell.hero_screen_mode = Equip;
  const PanelBox box = panel_choice_box(HERO_PANEL_X, HERO_PANEL_Y, 0, 5);  // the choice 20
  frame(box.left + 5, box.top + 5, 0);
  queue_key(KEY_A);
  frame(box.left + 5, box.top + 5, 1);
  EXPECT_EQ(shell.current_screen, BattleScreen);
  EXPECT_EQ(hero.dice[0].size, 4);
  EXPECT_GE(hero.dice[0].value, 1);
  EXPECT_LE(hero.dice[0].value, 4);
}

// The equip grid as the player sees it: the hero's panel at (30, 370) draws its choice boxes 44
// wide, 60 apart from x 300, in rows 46 apart from y 350. Every point of a drawn box picks that
// box's size for that row's die; every point between boxes picks nothing.
TEST_F(HeroScreenTest, EveryPointOfADrawnChoiceBoxPicksItsSize) {
  struct Kind {
    const char* what;
    DieSpec die;
    std::vector<int> sizes;
  } kinds[] = {
      {"X die", die_of(X_DIE_SIDES, 0, 20), {4, 6, 8, 10, 12, 20}},
      {"two-size die", die_of(6, 12, 12), {6, 12}},
  };
  const Rgb box_colour{230, 230, 230};  // the fixture's small die
  constexpr int left0 = 300, top0 = 350, column_step = 60, row_step = 46, size = 44;
  shell.hero_screen_mode = Equip;
  Fighter& hero = *heroes[0];
  for (const Kind& kind : kinds) {
    for (DieSpec& die : hero.dice) die = kind.die;
    draw_hero_screen(back_buffer);
    for (int row = 0; row < DICE_PER_FIGHTER; ++row) {
      // Every drawn column, and the first column right of the last one drawn.
      const int columns = std::min(static_cast<int>(kind.sizes.size()) + 1, 6);
      for (int column = 0; column < columns; ++column) {
        const int left = left0 + column_step * column, top = top0 + row_step * row;
        const bool drawn = column < static_cast<int>(kind.sizes.size());
        struct Point {
          const char* where;
          int x, y;
          bool inside;
          bool bare;  // the box's own colour shows there, no number over it
        } points[] = {
            {"top-left corner", left, top, true, true},
            {"bottom-right corner", left + size - 1, top + size - 1, true, true},
            {"top-right corner", left + size - 1, top, true, true},
            {"bottom-left corner", left, top + size - 1, true, true},
            {"middle", left + size / 2, top + size / 2, true, false},
            {"left of the box", left - 1, top + size / 2, false, false},
            {"right of the box", left + size, top + size / 2, false, false},
            {"above the box", left + size / 2, top - 1, false, false},
            {"below the box", left + size / 2, top + size, false, false},
        };
        for (const Point& point : points) {
          const bool picks = drawn && point.inside;
          SCOPED_TRACE(std::string(kind.what) + ", row " + std::to_string(row) + ", column " +
                       std::to_string(column) + ", " + point.where);
          if (point.bare) {
            EXPECT_EQ(pixel_at(back_buffer, point.x, point.y) == box_colour, drawn);
          } else if (!point.inside) {
            EXPECT_FALSE(pixel_at(back_buffer, point.x, point.y) == box_colour);
          }
          for (DieSpec& die : hero.dice) die = kind.die;
          hero.dice[row].size = 1;  // a size no choice has, so any pick shows
          shell.current_screen = HeroScreen;
          set_previous_frame_buttons(0);
          set_mouse(point.x, point.y, 1);
          for (TextButton* button : button_registry) button->update_hover(frame_input());
          handle_hero_input(frame_input());
          EXPECT_EQ(shell.current_screen, HeroScreen);
          EXPECT_EQ(hero.dice[row].size, picks ? kind.sizes[column] : 1);
          for (int k = 0; k < DICE_PER_FIGHTER; ++k) {
            if (k == row) continue;
            EXPECT_EQ(hero.dice[k].size, kind.die.size) << "slot " << k;
          }
        }
      }
    }
  }
}

TEST_F(HeroScreenTest, PlainDiceOfferNoChoice) {
  Fighter& hero = *heroes[0];
  for (DieSpec& die : hero.dice) die = die_of(8, 0, 8);
  shell.hero_screen_mode = Equip;
  for (int y = 340; y < 600; y += 3)
    for (int x = 240; x < 800; x += 3) {
      set_previous_frame_buttons(0);
      set_mouse(x, y, 1);
      for (TextButton* button : button_registry) button->update_hover(frame_input());
      if (done_button->hovered) continue;
      handle_hero_input(frame_input());
      for (const DieSpec& die : hero.dice) ASSERT_EQ(die.size, 8) << x << "," << y;
    }
}

TEST_F(HeroScreenTest, GridIsDeadInChooseMode) {
  heroes[0]->dice[0] = die_of(X_DIE_SIDES, 0, 6);
  click(301, 360);  // the box of the choice 4
  EXPECT_EQ(heroes[0]->dice[0].size, 6);
}

// The hero screen's buttons lie inside the backdrop's inner frame line (x 16..783, y 10..583),
// where they cross no drawn line, and Done, the one button of the equip view, apart from every
// choice box the equip grid can draw.
TEST_F(HeroScreenTest, ButtonsCoverNoChoiceBoxAndNoFrameLine) {
  for (const TextButton* button : {next_button, prev_button, done_button}) {
    SCOPED_TRACE(button->text);
    EXPECT_GT(button->left, 16);
    EXPECT_LT(button->right, 783);
    EXPECT_LT(button->bottom, 583);
    if (button != done_button) continue;  // Prev and Next live only while no choice is drawn
    for (int k = 0; k < DICE_PER_FIGHTER; ++k)
      for (int c = 0; c < MAX_SIZE_CHOICES; ++c) {
        const PanelBox box = panel_choice_box(HERO_PANEL_X, HERO_PANEL_Y, k, c);
        const bool apart = button->right <= box.left || box.left + box.size <= button->left ||
                           button->bottom <= box.top || box.top + box.size <= button->top;
        EXPECT_TRUE(apart) << "row " << k << ", choice " << c;
      }
  }
  // Prev, Next and Done stand apart from one another.
  EXPECT_LE(prev_button->right, next_button->left);
  EXPECT_LE(next_button->right, done_button->left);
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
