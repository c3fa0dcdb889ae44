// map_painting_test.cpp -- roads, mountain chains and icons on memory bitmaps: the pixels that
// matter and the exact number of random draws each takes.
#include <gtest/gtest.h>

#include "map/map_test_support.h"
#include "map/random.h"
#include "support/headless.h"

#include <allegro.h>

namespace {

// Paints roads, mountain chains and icons on memory bitmaps, then checks single pixels and how
// many random numbers were taken. Fed numbers fix a shape exactly, so its pixels can be worked out
// by hand; a seed is enough where two runs are just compared. The draw counts matter because all
// painting shares one random source, and a number more or less would change whatever is drawn
// next. A Bitmap owns its picture and destroys it at the end of its scope.
struct Bitmap {
  BITMAP* b;
  // create_bitmap leaves the pixels undefined, so they are filled before anything is compared.
  Bitmap(int w, int h, int colour) : b(create_bitmap(w, h)) { clear_to_color(b, colour); }
  ~Bitmap() { destroy_bitmap(b); }
};

const Rgb GRASS = {20, 160, 40}, GROUND = {0, 0, 200}, BROWN = {115, 41, 2};

// The packed value depends on the colour depth in use, so colours are kept as Rgb and converted
// when needed.
int colour(Rgb c) { return makecol(c.r, c.g, c.b); }

TEST(MapPainting, ShortRidgeDrawsNothingAndTakesNoNumber) {
  Bitmap dst(100, 100, colour(GRASS)), strip(96, 15, colour(BROWN));
  const long long before = random_draw_count();
  // The ends are 3 across and 4 down from each other, so the length is 5.
  draw_mountain_chain(dst.b, strip.b, 50, 50, 53, 54);  // 5 pixels
  EXPECT_EQ(random_draw_count(), before);
  for (int y = 30; y < 80; ++y) {
    for (int x = 30; x < 80; ++x) ASSERT_EQ(pixel_at(dst.b, x, y), GRASS) << x << "," << y;
  }
  draw_mountain_chain(dst.b, strip.b, 50, 50, 56, 50);  // 6 pixels: one sprite, five draws
  EXPECT_EQ(random_draw_count() - before, 5);
}

TEST(MapPainting, MountainSpritePlacedFromItsFiveDraws) {
  // Sprite f of the strip is filled with grey level 10·f; sprite 2 has a masked left column.
  Bitmap dst(100, 100, colour(GRASS)), strip(96, 15, 0);
  for (int f = 0; f < 6; ++f) rectfill(strip.b, 16 * f, 0, 16 * f + 15, 14, makecol(10 * f, 10 * f, 10 * f));
  // Column 32 is the first of sprite 2, since the sprites are 16 wide. Magenta is Allegro's mask
  // colour and is left out when drawing.
  vline(strip.b, 32, 0, 14, makecol(255, 0, 255));
  // t = 0, sprite 2, g = 0 (a 16-pixel square, half-side 8), jy = 3, jx = -4.
  feed_random({0, r_for(0, 6, 2), r_for(-10, 20, 0), r_for(-10, 10, 3), r_for(-10, 10, -4)});
  draw_mountain_chain(dst.b, strip.b, 50, 50, 56, 50);
  // Top-left corner (50 − 8 − 4, 50 − 8 + 3) = (38, 45).
  EXPECT_EQ(pixel_at(dst.b, 37, 50), GRASS);
  EXPECT_EQ(pixel_at(dst.b, 38, 50), GRASS) << "masked column";
  EXPECT_EQ(pixel_at(dst.b, 39, 50), (Rgb{20, 20, 20}));
  // The square of 16 pixels covers x from 38 to 53 and y from 45 to 60. This is its last pixel,
  // and the next check lies one column outside.
  EXPECT_EQ(pixel_at(dst.b, 53, 60), (Rgb{20, 20, 20}));
  EXPECT_EQ(pixel_at(dst.b, 54, 50), GRASS);
  EXPECT_EQ(pixel_at(dst.b, 45, 44), GRASS);
  EXPECT_EQ(pixel_at(dst.b, 45, 45), (Rgb{20, 20, 20}));
}

TEST(MapPainting, RoadOf75PixelsHas38DotsPerPass) {
  Bitmap dst(300, 200, colour(GRASS)), clean(300, 200, colour(GROUND));
  // The raw number for no sideways bend, used for all four shape draws, keeps the road on the line
  // y = 100.
  const int straight = r_for(-50, 50, 0);
  feed_random({straight, straight, straight, straight});
  const long long before = random_draw_count();
  draw_road(dst.b, clean.b, 100, 100, 175, 100);
  // Four draws shape the road, then each of the two passes takes one per dot. Dots lie 2 pixels
  // apart at 0, 2, up to 74, which makes 38.
  EXPECT_EQ(random_draw_count() - before, 4 + 38 + 38);
  // Ground down the middle, a brown edge, grass beyond it; the end point itself gets no dot.
  EXPECT_EQ(pixel_at(dst.b, 140, 100), GROUND);
  EXPECT_EQ(pixel_at(dst.b, 140, 102), GROUND);
  EXPECT_EQ(pixel_at(dst.b, 140, 104), BROWN);
  EXPECT_EQ(pixel_at(dst.b, 140, 106), GRASS);
  EXPECT_EQ(pixel_at(dst.b, 96, 100), BROWN);
  EXPECT_EQ(pixel_at(dst.b, 180, 100), GRASS);
}

TEST(MapPainting, MissingPicturesTakeTheSameDraws) {
  struct Row {
    const char* what;
    bool with_dst;
  } rows[] = {{"on a picture", true}, {"on no picture", false}};
  long long draws[2];
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(rows[i].what);
    Bitmap dst(800, 600, 0), strip(96, 15, 0);
    // Both rounds start from the same seed, so a difference in the count can only come from the
    // missing pictures.
    seed_random(31);
    const long long before = random_draw_count();
    draw_road(rows[i].with_dst ? dst.b : nullptr, rows[i].with_dst ? dst.b : nullptr, 200, 300, 600, 100);
    draw_mountain_chain(rows[i].with_dst ? dst.b : nullptr, rows[i].with_dst ? strip.b : nullptr, 300, 100,
                        450, 400);
    draw_road(nullptr, nullptr, 300, 300, 300, 300);  // zero length: one dot per pass
    draws[i] = random_draw_count() - before;
  }
  EXPECT_EQ(draws[0], draws[1]);
}

TEST(MapPainting, IconFramesAndTheirDraws) {
  struct Row {
    const char* what;
    int strip_width;  // 0: no strip
    std::vector<int> fed;
    int draws;
    Rgb centre;
  } rows[] = {
      {"one frame: no draw", 64, {}, 0, {0, 0, 0}},
      {"65 to 127 wide: one draw of random_index(1)", 100, {32767}, 1, {0, 0, 0}},
      {"three frames, the third drawn", 192, {32767}, 1, {20, 20, 20}},
      {"missing strip: nothing", 0, {}, 0, GRASS},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    reset_location_catalogue();
    if (row.strip_width) {
      BITMAP* strip = create_bitmap(row.strip_width, 64);
      // A strip 100 wide also gets a cut-off second piece in another grey. Drawing it by mistake
      // would show at the centre.
      for (int f = 0; f * 64 < row.strip_width; ++f)
        rectfill(strip, 64 * f, 0, 64 * f + 63, 63, makecol(10 * f, 10 * f, 10 * f));
      // Masks the top-left pixel of the frame that should be drawn: frame 2 when there are three,
      // otherwise frame 0.
      putpixel(strip, 64 * (row.strip_width / 64 == 3 ? 2 : 0), 0, makecol(255, 0, 255));
      // The third slot belongs to Town, the kind given to the site below.
      location_icons = {nullptr, nullptr, strip};
    } else {
      location_icons = {nullptr, nullptr, nullptr};
    }
    MapSite site;
    site.kind = Town;
    site.x = 100;
    site.y = 80;
    Bitmap dst(200, 200, colour(GRASS));
    feed_random(row.fed);
    const long long before = random_draw_count();
    draw_site_icons(dst.b, &site, 1);
    EXPECT_EQ(random_draw_count() - before, row.draws);
    // The icon is 64 pixels square and centred on (100, 80), so it covers x from 68 to 131 and y
    // from 48 to 111.
    EXPECT_EQ(pixel_at(dst.b, 100, 80), row.centre);
    EXPECT_EQ(pixel_at(dst.b, 67, 47), GRASS) << "outside the icon";
    if (row.strip_width) {
      EXPECT_EQ(pixel_at(dst.b, 68, 48), GRASS) << "masked corner";
      EXPECT_EQ(pixel_at(dst.b, 131, 111), row.centre) << "bottom-right";
    }
  }
  // Leaves no test strip behind in the global slots.
  reset_location_catalogue();
}

}  // namespace
