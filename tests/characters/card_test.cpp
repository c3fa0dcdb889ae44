// card_test.cpp -- the portrait card: gradient rows, the picture, the disc cut and the ring on top.
#include <allegro.h>
#include <gtest/gtest.h>

#include "characters/card_ring_guard.h"
#include "characters/characters.h"
#include "support/headless.h"

namespace {

BITMAP* filled(int w, int h, int colour) {
  BITMAP* b = create_bitmap(w, h);
  clear_to_color(b, colour);
  return b;
}

int red() { return makecol(255, 0, 0); }
int blue() { return makecol(0, 0, 255); }
int green() { return makecol(0, 200, 0); }
int magenta() { return makecol(255, 0, 255); }

class CardTest : public testing::Test {
 protected:
  void TearDown() override {
    if (card) destroy_bitmap(card);
  }
  CardRingGuard no_ring;
  BITMAP* card = nullptr;
};

TEST_F(CardTest, GradientRowsRedToBlue) {
  BITMAP* b = create_bitmap(200, 200);
  draw_card_gradient(b, red(), blue());
  struct Row {
    int y;
    Rgb expected;
  };
  // Row 40: t is 0.2 in single precision, so the blue share is exactly 51 (i × 0.005f gives 50).
  const Row rows[] = {{0, {255, 0, 0}},     {1, {253, 0, 1}},     {40, {204, 0, 51}},
                      {100, {127, 0, 127}}, {120, {101, 0, 153}}, {199, {1, 0, 253}}};
  for (const Row& row : rows) {
    EXPECT_EQ(pixel_at(b, 0, row.y), row.expected) << "row " << row.y;
    EXPECT_EQ(pixel_at(b, 199, row.y), row.expected) << "row " << row.y;
  }
  destroy_bitmap(b);
}

// Only the disc of radius 95 around (100, 100) stays; the rest is the mask colour.
TEST_F(CardTest, CutToDiscOfRadius95) {
  card = make_portrait_card(filled(200, 200, green()), red(), blue());
  ASSERT_NE(card, nullptr);
  ASSERT_EQ(card->w, 200);
  ASSERT_EQ(card->h, 200);
  struct Point {
    int x, y;
    bool masked;
  };
  const Point points[] = {
      {0, 0, true},    {199, 0, true},   {0, 199, true},   {199, 199, true},  {100, 100, false},
      {100, 5, false}, {100, 4, true},   {5, 100, false},  {4, 100, true},    {195, 100, false},
      {196, 100, true}, {100, 195, false}, {100, 196, true}, {32, 32, true},  {34, 34, false},
  };
  for (const Point& p : points) {
    EXPECT_EQ(is_mask_colour(card, p.x, p.y), p.masked) << p.x << "," << p.y;
    if (!p.masked) {
      EXPECT_EQ(pixel_at(card, p.x, p.y), (Rgb{0, 200, 0})) << p.x << "," << p.y;
    }
  }
}

TEST_F(CardTest, NoPictureLeavesTheGradient) {
  card = make_portrait_card(nullptr, red(), blue());
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(pixel_at(card, 100, 100), (Rgb{127, 0, 127}));
  EXPECT_TRUE(is_mask_colour(card, 0, 0));
}

TEST_F(CardTest, PicturesOfOtherSizes) {
  // Smaller: the gradient shows around it.
  card = make_portrait_card(filled(60, 120, green()), red(), blue());
  EXPECT_EQ(pixel_at(card, 40, 100), (Rgb{0, 200, 0}));
  EXPECT_EQ(pixel_at(card, 100, 100), (Rgb{127, 0, 127}));
  destroy_bitmap(card);

  // Larger: cut at 200×200 from its top-left corner, not scaled.
  BITMAP* big = filled(240, 240, red());
  rectfill(big, 0, 0, 199, 199, green());
  card = make_portrait_card(big, red(), blue());
  EXPECT_EQ(pixel_at(card, 195, 100), (Rgb{0, 200, 0}));
  EXPECT_EQ(pixel_at(card, 100, 195), (Rgb{0, 200, 0}));
  EXPECT_TRUE(is_mask_colour(card, 199, 199));
}

TEST_F(CardTest, MaskedPicturePixelsShowTheGradient) {
  BITMAP* picture = filled(200, 200, green());
  rectfill(picture, 90, 90, 110, 110, magenta());
  card = make_portrait_card(picture, red(), blue());
  EXPECT_EQ(pixel_at(card, 100, 100), (Rgb{127, 0, 127}));
  EXPECT_EQ(pixel_at(card, 80, 100), (Rgb{0, 200, 0}));
}

// The ring is drawn after the cut, over the picture and over the cut-away corners.
TEST_F(CardTest, RingOnTop) {
  BITMAP* ring = filled(200, 200, magenta());
  rectfill(ring, 0, 0, 9, 9, makecol(255, 255, 255));
  circle(ring, 100, 100, 95, makecol(200, 170, 40));
  set_card_ring(ring);
  card = make_portrait_card(filled(200, 200, green()), red(), blue());
  EXPECT_EQ(pixel_at(card, 3, 3), (Rgb{255, 255, 255}));
  EXPECT_EQ(pixel_at(card, 100, 5), (Rgb{200, 170, 40}));
  EXPECT_EQ(pixel_at(card, 100, 100), (Rgb{0, 200, 0}));
  EXPECT_TRUE(is_mask_colour(card, 199, 199));
  set_card_ring(nullptr);
  destroy_bitmap(ring);
}

}  // namespace
