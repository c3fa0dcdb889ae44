// panel_test.cpp -- the fighter panel on a memory bitmap: portrait, outlined name, the list of
// dice at rest and in the choosing mode with its green ring around the chosen size.
#include <allegro.h>
#include <gtest/gtest.h>

#include "battle/battle.h"
#include "characters/card_ring_guard.h"
#include "characters/characters.h"
#include "media/media.h"
#include "support/headless.h"

namespace {

constexpr int PX = 100;  // the panel's corner
constexpr int PY = 250;
constexpr Rgb BACKGROUND = {0, 0, 90};
constexpr Rgb GOLD = {252, 224, 62};
constexpr Rgb BOX = {128, 128, 128};
constexpr Rgb ALT_BOX = {0, 120, 120};
constexpr Rgb GREEN = {0, 255, 0};

int colour(const Rgb& c) { return makecol(c.r, c.g, c.b); }

int row_line(int k) { return PY - 18 + 45 * k; }

DieSpec die(int sides, int alt_sides, int size) {
  DieSpec d = {};
  d.sides = sides;
  d.alt_sides = alt_sides;
  d.size = size;
  return d;
}

class PanelTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(load_test_fonts());
    saved_images = battle_images;
    saved_background = ttf_set_background(-1);
    small_die = create_bitmap(50, 50);
    clear_to_color(small_die, colour(BOX));
    small_die_alt = create_bitmap(50, 50);
    clear_to_color(small_die_alt, colour(ALT_BOX));
    battle_images.small_die = small_die;
    battle_images.small_die_alt = small_die_alt;
    battle_images.text_gold = colour(GOLD);
    buffer = create_bitmap(800, 600);
    clear_to_color(buffer, colour(BACKGROUND));
    fighter.name = "Brannoc";
    fighter.portrait = make_portrait_card(nullptr, makecol(255, 0, 0), makecol(255, 0, 0));
    for (DieSpec& d : fighter.dice) d = die(6, 0, 6);
  }
  void TearDown() override {
    battle_images = saved_images;
    ttf_set_background(saved_background);
    destroy_bitmap(small_die);
    destroy_bitmap(small_die_alt);
    destroy_bitmap(buffer);
    destroy_bitmap(fighter.portrait);
  }

  int count(int x0, int y0, int x1, int y1, const Rgb& c) const {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += pixel_at(buffer, x, y) == c;
    return n;
  }
  int gold_in_box(int left, int top, int bottom) const { return count(left, top, left + 49, bottom, GOLD); }
  bool same_area(int x0, int y0, int x1, int y1, int dy) const {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (!(pixel_at(buffer, x, y) == pixel_at(buffer, x, y + dy))) return false;
    return true;
  }

  CardRingGuard no_ring;
  BattleImages saved_images;
  int saved_background = 0;
  BITMAP* small_die = nullptr;
  BITMAP* small_die_alt = nullptr;
  BITMAP* buffer = nullptr;
  Fighter fighter;
};

TEST_F(PanelTest, PortraitAndOutlinedGoldName) {
  draw_fighter_panel(buffer, PX, PY, fighter, false, false);
  EXPECT_EQ(pixel_at(buffer, PX + 100, PY + 100), (Rgb{255, 0, 0}));
  EXPECT_EQ(pixel_at(buffer, PX, PY), BACKGROUND) << "the card's corner is masked";
  // The name sits above the card: gold on top of a black outline.
  const int gold = count(PX, PY - 34, PX + 199, PY, GOLD);
  const int black = count(PX, PY - 34, PX + 199, PY, Rgb{0, 0, 0});
  EXPECT_GT(gold, 20);
  EXPECT_GT(black, gold / 4);
  // Without the list nothing is drawn right of the card.
  EXPECT_EQ(count(PX + 200, PY - 30, PX + 699, PY + 230, BACKGROUND), 500 * 261);
}

// Beyond the card the outline reaches 2 pixels further left than the gold name and no further.
TEST_F(PanelTest, OutlineIsAFiveByFiveBlockAroundTheName) {
  fighter.name = "I";
  draw_fighter_panel(buffer, PX, PY, fighter, false, false);
  int gold_left = 800, black_left = 800;
  for (int y = PY - 40; y < PY; ++y)
    for (int x = PX; x < PX + 200; ++x) {
      const Rgb c = pixel_at(buffer, x, y);
      if (c == GOLD) gold_left = std::min(gold_left, x);
      if (c == Rgb{0, 0, 0}) black_left = std::min(black_left, x);
    }
  ASSERT_LT(gold_left, 800);
  EXPECT_LE(black_left, gold_left - 1);
  EXPECT_GE(black_left, gold_left - 3);
}

// The name: 25 one-bit black copies centred on x + 98 + i, top y − 32 + j, then the gold name
// centred on x + 100, top y − 30, composed here from those offsets.
TEST_F(PanelTest, NameAtItsExactOffsets) {
  fighter.name = "Brannoc Wy";
  draw_fighter_panel(buffer, PX, PY, fighter, false, false);
  BITMAP* expected = create_bitmap(800, 600);
  clear_to_color(expected, colour(BACKGROUND));
  ttf_set_height(heading_font, 30);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      ttf_draw_mono_centred(expected, heading_font, "Brannoc Wy", PX + 98 + i, PY - 32 + j, makecol(0, 0, 0));
  ttf_draw_centred(expected, heading_font, "Brannoc Wy", PX + 100, PY - 30, colour(GOLD));
  int wrong = 0;
  for (int y = PY - 40; y <= PY + 4; ++y)  // the card is masked above its disc, which starts at y + 5
    for (int x = PX - 40; x <= PX + 240; ++x) wrong += !(pixel_at(buffer, x, y) == pixel_at(expected, x, y));
  EXPECT_EQ(wrong, 0);
  destroy_bitmap(expected);
}

TEST_F(PanelTest, DiceAtRest) {
  fighter.dice[0] = die(8, 0, 8);
  fighter.dice[1] = die(X_DIE_SIDES, 0, 20);
  fighter.dice[2] = die(20, 0, 20);
  fighter.dice[3] = die(4, 10, 4);
  draw_fighter_panel(buffer, PX, PY, fighter, true, false);
  for (int k = 0; k < 5; ++k) {
    const int top = row_line(k) - 2;
    const Rgb box = k == 3 ? ALT_BOX : BOX;
    EXPECT_EQ(pixel_at(buffer, PX + 200, top), box) << "box of row " << k;
    EXPECT_EQ(pixel_at(buffer, PX + 249, top), box) << "box of row " << k;
    EXPECT_EQ(pixel_at(buffer, PX + 250, top), BACKGROUND) << "box of row " << k;
    EXPECT_GT(gold_in_box(PX + 200, top, top + 49), 10) << "number of row " << k;
  }
  // "X" for the X die, where a plain die of the same size shows 20.
  EXPECT_FALSE(same_area(PX + 200, row_line(1) - 2, PX + 249, row_line(1) + 40, 45));
  // The alternative-size die shows both numbers, one in each half of its box.
  EXPECT_GT(gold_in_box(PX + 200, row_line(3) - 2, row_line(3) + 20), 5);
  EXPECT_GT(gold_in_box(PX + 200, row_line(3) + 23, row_line(3) + 47), 5);
  // Not choosing: no choices to the right.
  EXPECT_EQ(count(PX + 260, PY - 30, PX + 699, PY + 230, BACKGROUND), 440 * 261);
}

// An alternative-size die at rest shows sides above alt_sides (drawn in the last row, which no
// other row overlaps).
TEST_F(PanelTest, AltBoxShowsSidesAboveAltSides) {
  const int r = row_line(4);
  int upper[2], lower[2];
  const DieSpec dice[2] = {die(4, 10, 4), die(10, 4, 10)};
  for (int i = 0; i < 2; ++i) {
    clear_to_color(buffer, colour(BACKGROUND));
    fighter.dice[4] = dice[i];
    draw_fighter_panel(buffer, PX, PY, fighter, true, false);
    upper[i] = gold_in_box(PX + 200, r - 2, r + 22);
    lower[i] = gold_in_box(PX + 200, r + 23, r + 47);
  }
  EXPECT_GT(upper[0], 5);
  EXPECT_GT(lower[0], 5);
  EXPECT_EQ(upper[0], lower[1]) << "4 is drawn alike in either half";
  EXPECT_EQ(lower[0], upper[1]) << "10 is drawn alike in either half";
  EXPECT_NE(upper[0], upper[1]);
}

TEST_F(PanelTest, ChoosingRingsTheChosenSize) {
  fighter.dice[0] = die(X_DIE_SIDES, 0, 20);  // choices 4 6 8 10 12 20: the sixth is chosen
  fighter.dice[1] = die(4, 10, 10);           // choices 4 10: the second is chosen
  fighter.dice[2] = die(4, 10, 4);            // the first is chosen
  fighter.dice[3] = die(8, 0, 8);             // a plain die has no choices
  draw_fighter_panel(buffer, PX, PY, fighter, true, true);

  struct Row {
    int k;
    int choices;
    int chosen;
  };
  const Row rows[] = {{0, 6, 5}, {1, 2, 1}, {2, 2, 0}, {3, 0, -1}, {4, 0, -1}};
  for (const Row& row : rows) {
    const int r = row_line(row.k);
    EXPECT_EQ(pixel_at(buffer, PX + 200, r - 2), BOX) << "size box of row " << row.k;
    EXPECT_GT(gold_in_box(PX + 200, r - 2, r + 47), 10) << "size of row " << row.k;
    for (int c = 0; c < 6; ++c) {
      const int cx = PX + 295 + 60 * c;
      const bool drawn = c < row.choices;
      if (drawn) {
        EXPECT_EQ(pixel_at(buffer, cx - 25, r - 2), BOX) << row.k << "/" << c;
        EXPECT_GT(gold_in_box(cx - 25, r - 2, r + 47), 10) << row.k << "/" << c;
      } else {
        EXPECT_EQ(pixel_at(buffer, cx - 25, r + 10), BACKGROUND) << row.k << "/" << c;
      }
      const bool ringed = c == row.chosen;
      EXPECT_EQ(pixel_at(buffer, cx - 28, r + 23) == GREEN, ringed) << row.k << "/" << c;
      EXPECT_EQ(pixel_at(buffer, cx + 28, r + 23) == GREEN, ringed) << row.k << "/" << c;
    }
  }
  // In the choosing mode an X die shows its size, not "X": the same as a plain 20.
  fighter.dice[4] = die(20, 0, 20);
  clear_to_color(buffer, colour(BACKGROUND));
  draw_fighter_panel(buffer, PX, PY, fighter, true, true);
  EXPECT_TRUE(same_area(PX + 200, row_line(0) - 2, PX + 249, row_line(0) + 40, 45 * 4));
}

// The numbers of the last row sit exactly where the design puts them: each drawn black, then gold
// 2 pixels left and 1 or 2 pixels higher. The expected picture is composed from those offsets.
TEST_F(PanelTest, NumbersAtTheirExactOffsets) {
  struct Text {
    const char* text;
    int height, x, y;  // x, y relative to the panel's x and the row's line r
    bool gold;
  };
  struct Case {
    const char* what;
    DieSpec die;
    bool choosing;
    int box_dx;           // the box drawn under the texts, relative to x
    bool alt_box, ringed;  // ringed: the green disc of radius 30 behind the box, centre (box + 25, r + 23)
    Text texts[2][2];     // up to two numbers, black then gold
  };
  const Case cases[] = {
      {"plain at rest", die(8, 0, 8), false, 200, false, false,
       {{{"8", 45, 227, 0, false}, {"8", 45, 225, -2, true}}, {}}},
      {"X die at rest", die(X_DIE_SIDES, 0, 20), false, 200, false, false,
       {{{"X", 45, 227, 0, false}, {"X", 45, 225, -2, true}}, {}}},
      {"alternative-size at rest", die(4, 10, 4), false, 200, true, false,
       {{{"4", 25, 227, -1, false}, {"4", 25, 225, -2, true}},
        {{"10", 25, 227, 24, false}, {"10", 25, 225, 23, true}}}},
      {"current size while choosing", die(4, 10, 10), true, 200, false, false,
       {{{"10", 45, 227, 0, false}, {"10", 45, 225, -2, true}}, {}}},
      {"second choice, chosen", die(4, 10, 10), true, 330, false, true,
       {{{"10", 45, 357, 0, false}, {"10", 45, 355, -2, true}}, {}}},
  };
  const int r = row_line(4);
  BITMAP* expected = create_bitmap(800, 600);
  for (const Case& c : cases) {
    clear_to_color(buffer, colour(BACKGROUND));
    fighter.dice[4] = c.die;
    draw_fighter_panel(buffer, PX, PY, fighter, true, c.choosing);

    const int left = PX + c.box_dx;
    clear_to_color(expected, colour(BACKGROUND));
    if (c.ringed) circlefill(expected, left + 25, r + 23, 30, colour(GREEN));
    blit(c.alt_box ? small_die_alt : small_die, expected, 0, 0, left, r - 2, 50, 50);
    for (const auto& number : c.texts)
      for (const Text& t : number) {
        if (!t.text) continue;
        ttf_set_height(body_font, t.height);
        ttf_draw_centred(expected, body_font, t.text, PX + t.x, r + t.y, colour(t.gold ? GOLD : Rgb{0, 0, 0}));
      }
    int wrong = 0;
    for (int y = r - 2; y <= r + 54; ++y)  // above r - 2 lies the box of the row before
      for (int x = left - 5; x <= left + 55; ++x) wrong += !(pixel_at(buffer, x, y) == pixel_at(expected, x, y));
    EXPECT_EQ(wrong, 0) << c.what;
  }
  destroy_bitmap(expected);
}

}  // namespace
