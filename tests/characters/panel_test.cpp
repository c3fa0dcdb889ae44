// panel_test.cpp -- the fighter panel on a memory bitmap: portrait, outlined name, the list of
// dice at rest and in the choosing mode with its green ring around the chosen size.
#include <allegro.h>
#include <gtest/gtest.h>

#include <vector>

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

// The list's boxes: 44 pixels square, in rows 46 apart from y − 20; the size box at x + 200, the
// choices 60 apart from x + 270.
constexpr int BOX_SIZE = 44;
int box_top(int k) { return PY - 20 + 46 * k; }
int choice_left(int c) { return PX + 270 + 60 * c; }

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
    saved_images = panel_images;
    saved_background = ttf_set_background(-1);
    small_die = create_bitmap(50, 50);
    clear_to_color(small_die, colour(BOX));
    small_die_alt = create_bitmap(50, 50);
    clear_to_color(small_die_alt, colour(ALT_BOX));
    panel_images.small_die = small_die;
    panel_images.small_die_alt = small_die_alt;
    panel_images.text_gold = colour(GOLD);
    buffer = create_bitmap(800, 600);
    clear_to_color(buffer, colour(BACKGROUND));
    fighter.name = "Brannoc";
    fighter.portrait = make_portrait_card(nullptr, makecol(255, 0, 0), makecol(255, 0, 0));
    for (DieSpec& d : fighter.dice) d = die(6, 0, 6);
  }
  void TearDown() override {
    panel_images = saved_images;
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
  PanelImages saved_images;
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
    const int top = box_top(k);
    const Rgb box = k == 3 ? ALT_BOX : BOX;
    EXPECT_EQ(pixel_at(buffer, PX + 200, top), box) << "box of row " << k;
    EXPECT_EQ(pixel_at(buffer, PX + 243, top + 43), box) << "box of row " << k;
    EXPECT_EQ(pixel_at(buffer, PX + 244, top), BACKGROUND) << "box of row " << k;
    EXPECT_EQ(pixel_at(buffer, PX + 199, top), BACKGROUND) << "box of row " << k;
    // Rows do not overlap: two rows of background lie between one box and the next.
    EXPECT_EQ(count(PX + 200, top + 44, PX + 243, top + 45, BACKGROUND), 2 * 44) << "below row " << k;
    EXPECT_GT(gold_in_box(PX + 200, top, top + 43), 10) << "number of row " << k;
  }
  // "X" for the X die, where a plain die of the same size shows 20.
  EXPECT_FALSE(same_area(PX + 200, box_top(1), PX + 243, box_top(1) + 40, 46));
  // The alternative-size die shows both numbers, one in each half of its box.
  EXPECT_GT(gold_in_box(PX + 200, box_top(3), box_top(3) + 21), 5);
  EXPECT_GT(gold_in_box(PX + 200, box_top(3) + 22, box_top(3) + 43), 5);
  // Not choosing: no choices to the right.
  EXPECT_EQ(count(PX + 260, PY - 30, PX + 699, PY + 230, BACKGROUND), 440 * 261);
}

// An alternative-size die at rest shows sides above alt_sides.
TEST_F(PanelTest, AltBoxShowsSidesAboveAltSides) {
  const int top = box_top(4);
  int upper[2], lower[2];
  const DieSpec dice[2] = {die(4, 10, 4), die(10, 4, 10)};
  for (int i = 0; i < 2; ++i) {
    clear_to_color(buffer, colour(BACKGROUND));
    fighter.dice[4] = dice[i];
    draw_fighter_panel(buffer, PX, PY, fighter, true, false);
    upper[i] = gold_in_box(PX + 200, top, top + 21);
    lower[i] = gold_in_box(PX + 200, top + 22, top + 43);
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
    const int top = box_top(row.k);
    EXPECT_EQ(pixel_at(buffer, PX + 200, top), BOX) << "size box of row " << row.k;
    EXPECT_GT(gold_in_box(PX + 200, top, top + 43), 10) << "size of row " << row.k;
    for (int c = 0; c < 6; ++c) {
      const int left = choice_left(c);
      const bool drawn = c < row.choices;
      if (drawn) {
        EXPECT_EQ(pixel_at(buffer, left, top), BOX) << row.k << "/" << c;
        EXPECT_EQ(pixel_at(buffer, left + 43, top + 43), BOX) << row.k << "/" << c;
        EXPECT_GT(gold_in_box(left, top, top + 43), 10) << row.k << "/" << c;
      } else {
        EXPECT_EQ(pixel_at(buffer, left, top + 10), BACKGROUND) << row.k << "/" << c;
      }
      const bool ringed = c == row.chosen;
      EXPECT_EQ(pixel_at(buffer, left - 3, top + 22) == GREEN, ringed) << row.k << "/" << c;
      EXPECT_EQ(pixel_at(buffer, left + 46, top + 22) == GREEN, ringed) << row.k << "/" << c;
    }
  }
  // The ring keeps to its own row: it reaches into the gap above and below its box by one line.
  for (DieSpec& d : fighter.dice) d = die(8, 0, 8);
  fighter.dice[2] = die(X_DIE_SIDES, 0, 10);
  clear_to_color(buffer, colour(BACKGROUND));
  draw_fighter_panel(buffer, PX, PY, fighter, true, true);
  const int top = box_top(2);
  EXPECT_GT(count(PX + 200, top - 1, PX + 699, top - 1, GREEN), 0);
  EXPECT_GT(count(PX + 200, top + 44, PX + 699, top + 44, GREEN), 0);
  EXPECT_EQ(count(PX + 200, PY - 40, PX + 699, top - 2, GREEN), 0);
  EXPECT_EQ(count(PX + 200, top + 45, PX + 699, PY + 250, GREEN), 0);
  // In the choosing mode an X die shows its size, not "X": the same as a plain 20.
  fighter.dice[0] = die(X_DIE_SIDES, 0, 20);
  fighter.dice[4] = die(20, 0, 20);
  clear_to_color(buffer, colour(BACKGROUND));
  draw_fighter_panel(buffer, PX, PY, fighter, true, true);
  EXPECT_TRUE(same_area(PX + 200, box_top(0), PX + 243, box_top(0) + 40, 46 * 4));
}

// The numbers of the last row sit where the layout puts them: each drawn black, then gold 2 pixels
// left and 1 or 2 pixels higher. The expected picture is composed from those offsets.
TEST_F(PanelTest, NumbersAtTheirExactOffsets) {
  struct Text {
    const char* text;
    int height, x, y;  // x relative to the panel's x, y to the box's top
    bool gold;
  };
  struct Case {
    const char* what;
    DieSpec die;
    bool choosing;
    int box_dx;           // the box drawn under the texts, relative to x
    bool alt_box, ringed;  // ringed: the green disc of radius 27 behind the box, kept to its row
    Text texts[2][2];     // up to two numbers, black then gold
  };
  const Case cases[] = {
      {"plain at rest", die(8, 0, 8), false, 200, false, false,
       {{{"8", 40, 224, 2, false}, {"8", 40, 222, 0, true}}, {}}},
      {"X die at rest", die(X_DIE_SIDES, 0, 20), false, 200, false, false,
       {{{"X", 40, 224, 2, false}, {"X", 40, 222, 0, true}}, {}}},
      {"alternative-size at rest", die(4, 10, 4), false, 200, true, false,
       {{{"4", 22, 224, 1, false}, {"4", 22, 222, 0, true}},
        {{"10", 22, 224, 23, false}, {"10", 22, 222, 22, true}}}},
      {"current size while choosing", die(4, 10, 10), true, 200, false, false,
       {{{"10", 40, 224, 2, false}, {"10", 40, 222, 0, true}}, {}}},
      {"second choice, chosen", die(4, 10, 10), true, 330, false, true,
       {{{"10", 40, 354, 2, false}, {"10", 40, 352, 0, true}}, {}}},
  };
  const int top = box_top(4);
  BITMAP* expected = create_bitmap(800, 600);
  for (const Case& c : cases) {
    clear_to_color(buffer, colour(BACKGROUND));
    fighter.dice[4] = c.die;
    draw_fighter_panel(buffer, PX, PY, fighter, true, c.choosing);

    const int left = PX + c.box_dx;
    clear_to_color(expected, colour(BACKGROUND));
    if (c.ringed) {
      set_clip_rect(expected, 0, top - 1, 799, top + BOX_SIZE);
      circlefill(expected, left + 22, top + 22, 27, colour(GREEN));
      set_clip_rect(expected, 0, 0, 799, 599);
    }
    rectfill(expected, left, top, left + BOX_SIZE - 1, top + BOX_SIZE - 1, colour(c.alt_box ? ALT_BOX : BOX));
    for (const auto& number : c.texts)
      for (const Text& t : number) {
        if (!t.text) continue;
        ttf_set_height(body_font, t.height);
        ttf_draw_centred(expected, body_font, t.text, PX + t.x, top + t.y, colour(t.gold ? GOLD : Rgb{0, 0, 0}));
      }
    int wrong = 0;
    for (int y = top - 1; y <= top + 54; ++y)  // above top - 1 lies the row before
      for (int x = left - 8; x <= left + 52; ++x) wrong += !(pixel_at(buffer, x, y) == pixel_at(expected, x, y));
    EXPECT_EQ(wrong, 0) << c.what;
  }
  destroy_bitmap(expected);
}

// Every box the choosing mode can draw, in every row and column, is apart from every other.
TEST_F(PanelTest, NoTwoBoxesOverlap) {
  std::vector<PanelBox> boxes;
  for (int k = 0; k < DICE_PER_FIGHTER; ++k) {
    boxes.push_back(panel_size_box(PX, PY, k));
    for (int c = 0; c < MAX_SIZE_CHOICES; ++c) boxes.push_back(panel_choice_box(PX, PY, k, c));
  }
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const PanelBox& a = boxes[i];
      const PanelBox& b = boxes[j];
      const bool apart = a.left + a.size <= b.left || b.left + b.size <= a.left ||
                         a.top + a.size <= b.top || b.top + b.size <= a.top;
      EXPECT_TRUE(apart) << i << " and " << j;
    }
}

}  // namespace

// A shadow die carries the battle's mark in the list too: a gold bar under its number (between the
// two numbers of a two-size die), in both modes; other dice have none.
TEST_F(PanelTest, ShadowDiceAreMarkedWithABarInTheirBox) {
  struct Case {
    const char* what;
    DieSpec die;
    bool choosing;
    int bar_from_top;  // where the bar's gold row lies in the box
  };
  DieSpec two_size = die(4, 10, 4);
  const Case cases[] = {
      {"plain die at rest", die(8, 0, 8), false, BOX_SIZE - 7},
      {"plain die while choosing", die(8, 0, 8), true, BOX_SIZE - 7},
      {"X die at rest", die(X_DIE_SIDES, 0, 12), false, BOX_SIZE - 7},
      {"two-size die at rest", two_size, false, BOX_SIZE / 2 - 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool shadow : {false, true}) {
      clear_to_color(buffer, colour(BACKGROUND));
      fighter.dice[1] = c.die;
      fighter.dice[1].shadow = shadow;
      draw_fighter_panel(buffer, PX, PY, fighter, true, c.choosing);
      const PanelBox box = panel_size_box(PX, PY, 1);
      const int row = box.top + c.bar_from_top;
      // A bar is a solid run of gold at least 17 pixels wide around the box's centre.
      int run = 0;
      for (int x = box.left; x < box.left + box.size; ++x) run += pixel_at(buffer, x, row) == GOLD;
      if (shadow) {
        EXPECT_GE(run, 17);
        EXPECT_EQ(pixel_at(buffer, box.left + box.size / 2 + 1, row + 3), (Rgb{0, 0, 0})) << "its dark edge";
      } else {
        EXPECT_LT(run, 17);
      }
    }
  }
}
