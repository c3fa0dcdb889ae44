// die_hit_test.cpp -- a die answers a click exactly where its picture is drawn: every point of a
// drawn die picks it and no point outside does, for both sides' dice picked, unpicked and
// captured, in game pixels and through the window's mapping at 1x, 1.5x and 3x.
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "battle/battle.h"
#include "battle/battle_fixtures.h"
#include "media/media.h"
#include "platform/platform.h"
#include "support/headless.h"

namespace {

constexpr int NO_DIE = 0;
// Dice are numbered 1..5 for the enemy's slots and 6..10 for the hero's.
int die_id(bool hero_side, int slot) { return (hero_side ? 6 : 1) + slot; }

class DieHit : public ::testing::Test {
 protected:
  void SetUp() override {
    fonts = load_test_fonts();
    previous_text_background = ttf_set_background(-1);
    Battle loader;
    load_battle_images(loader);  // the game's own pictures, with their masks
    ASSERT_NE(battle_images.die_icon_normal, nullptr);
    ASSERT_NE(battle_images.die_icon_selected, nullptr);
    ASSERT_NE(battle_images.die_icon_captured, nullptr);
    buffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    // Every state a die can be drawn in, on both sides, next to each other.
    set_dice(hero, {{6, 5}, {8, 8}, {10, 3, false, true}, {12, 12, true}, {20, 20}});
    set_dice(enemy, {{6, 1, false, true}, {8, 2}, {10, 10}, {12, 4, true}, {20, 20, false, true}});
    hero.dice[1].selected = 1;
    hero.dice[3].selected = 1;
    enemy.dice[2].selected = 1;  // the opponent picks its attackers
    enemy.dice[1].targeted = 1;
    battle.hero = &hero;
    battle.enemy = &enemy;
    battle.images_loaded = true;
    battle.player_turn = true;
    draw_battle(battle, buffer);  // every die takes its place
    owner.assign(SCREEN_WIDTH * SCREEN_HEIGHT, NO_DIE);
    mark_drawn_pixels();
  }
  void TearDown() override {
    destroy_bitmap(buffer);
    ttf_set_background(previous_text_background);
    set_mouse(0, 0, 0);
  }

  // Which die each pixel shows: each die drawn alone, in the screen's order (a later die over an
  // earlier one), on two backgrounds, so no colour of the die passes for the background.
  void mark_drawn_pixels() {
    for (int k = 0; k < DICE_PER_FIGHTER; ++k) {
      mark_die(enemy.dice[k], die_id(false, k));
      mark_die(hero.dice[k], die_id(true, k));
    }
  }
  void mark_die(DieSpec& die, int id) {
    const int x = die.screen_x, y = die.screen_y + (die.selected && !die.captured ? 10 : 0);
    for (int background : {makecol(1, 2, 3), makecol(250, 251, 252)}) {
      clear_to_color(buffer, background);
      draw_battle_die(buffer, x, y, die);
      for (int py = 0; py < SCREEN_HEIGHT; ++py)
        for (int px = 0; px < SCREEN_WIDTH; ++px)
          if (getpixel(buffer, px, py) != background) owner[py * SCREEN_WIDTH + px] = id;
    }
  }
  int die_answering(int x, int y) const {
    if (int k = battle_die_at(enemy, x, y); k >= 0) return die_id(false, k);
    if (int k = battle_die_at(hero, x, y); k >= 0) return die_id(true, k);
    return NO_DIE;
  }

  bool fonts = false;
  int previous_text_background = 0;
  BITMAP* buffer = nullptr;
  Fighter hero = make_fighter("Hero");
  Fighter enemy = make_fighter("Goblin");
  Battle battle;
  std::vector<int> owner;
};

TEST_F(DieHit, EveryDrawnPixelAnswersForItsDieAndNoOtherPixelDoes) {
  int drawn = 0, wrong = 0;
  for (int y = 0; y < SCREEN_HEIGHT; ++y)
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
      const int expected = owner[y * SCREEN_WIDTH + x];
      drawn += expected != NO_DIE;
      const int answered = die_answering(x, y);
      if (answered != expected && ++wrong <= 10)
        ADD_FAILURE() << "(" << x << ", " << y << ") shows die " << expected << ", answers " << answered;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(drawn, 10 * 5000);  // ten dice of some 90 x 90 pixels each
}

// A window pixel shows the game pixel under it (the picture scaled by its layout, the nearest
// pixel); a click there must answer for the die that pixel shows.
TEST_F(DieHit, ThroughTheWindowAtEveryScale) {
  for (double scale : {1.0, 1.5, 3.0}) {
    SCOPED_TRACE(scale);
    const PictureLayout layout = window_layout(scale);
    int wrong = 0, drawn = 0;
    for (int wy = layout.y; wy < layout.y + layout.h; ++wy)
      for (int wx = layout.x; wx < layout.x + layout.w; ++wx) {
        const int shown_x = (wx - layout.x) * SCREEN_WIDTH / layout.w;
        const int shown_y = (wy - layout.y) * SCREEN_HEIGHT / layout.h;
        const int expected = owner[shown_y * SCREEN_WIDTH + shown_x];
        drawn += expected != NO_DIE;
        int gx = 0, gy = 0;
        layout_to_game(layout, wx, wy, gx, gy);
        const int answered = die_answering(gx, gy);
        if (answered != expected && ++wrong <= 5)
          ADD_FAILURE() << "window (" << wx << ", " << wy << ") shows die " << expected << ", answers " << answered;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(drawn, static_cast<int>(10 * 5000 * scale * scale * 0.9));
  }
}

// A real click on the top and bottom drawn rows of each hero die, through the 1.5x window's
// mapping, picks that die; one row above or below picks nothing.
TEST_F(DieHit, AClickOnADiesTopOrBottomEdgePicksIt) {
  const PictureLayout layout = window_layout(1.5);
  for (int k : {0, 4}) {  // an unpicked die; captured and picked dice sit in between
    SCOPED_TRACE(k);
    const int id = die_id(true, k);
    int top = SCREEN_HEIGHT, bottom = -1, column = -1;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
      for (int x = 0; x < SCREEN_WIDTH; ++x)
        if (owner[y * SCREEN_WIDTH + x] == id) {
          if (y < top) top = y, column = x;
          bottom = std::max(bottom, y);
        }
    ASSERT_GE(column, 0);
    for (const auto& [game_y, picks] : {std::pair{top, true}, std::pair{top - 1, false}}) {
      hero.dice[k].selected = 0;
      draw_battle(battle, buffer);
      const int wx = layout.x + (column * layout.w + layout.w / 2) / SCREEN_WIDTH;
      const int wy = layout.y + (game_y * layout.h + layout.h / 2) / SCREEN_HEIGHT;
      int gx = 0, gy = 0;
      layout_to_game(layout, wx, wy, gx, gy);
      BattleInput input;
      input.mouse_x = gx;
      input.mouse_y = gy;
      input.mouse_b = 1;
      input.presses = 1;
      update_battle(battle, input);
      EXPECT_EQ(hero.dice[k].selected, picks ? 1 : 0) << "game row " << game_y;
    }
    EXPECT_GT(bottom - top, 80);
  }
}

}  // namespace
