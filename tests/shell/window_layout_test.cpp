// window_layout_test.cpp -- the window's scale for a desktop's work area, the full-screen picture,
// the scale keys' steps, which game pixel every window pixel is, and the pixman fallback scaler.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/game.h"
#include "platform/platform.h"
#include "support/headless.h"

namespace {

// Checks the arithmetic that places the 800x600 game picture on a desktop or screen, finds the way
// back from a window pixel to a game pixel, and scales the picture in software. The tests follow
// the path of the data: a scale is chosen for a work area, a PictureLayout is made from it, and
// that layout drives both the pointer mapping and the scaler. Tables of cases hold the expected
// numbers, and the tests share no variables, so each can be read alone.
struct AreaCase {
  const char* what;
  // Left, top, width and height; a panel at the top or left moves the origin off 0,0.
  WorkArea area;
  double scale;
  int window_w, window_h;
  WindowPlace place;
};

// The window's corner is the area's origin plus half the spare room: with the left panel, 64 +
// (3776 - 2400) / 2 = 752. An area too small gives no negative offset; the window stays at the
// area's corner. 3840x2160 could hold 3.5x (2800x2100) but expects 3.0, since the scales go from 3
// straight to 4.
TEST(WindowScale, TheLargestWindowTheWorkAreaHoldsCentredOnIt) {
  const AreaCase cases[] = {
      {"1024x768", {0, 0, 1024, 768}, 1.0, 800, 600, {112, 84}},
      {"1920x1080", {0, 0, 1920, 1080}, 1.5, 1200, 900, {360, 90}},
      {"2560x1440", {0, 0, 2560, 1440}, 2.0, 1600, 1200, {480, 120}},
      {"3840x2160", {0, 0, 3840, 2160}, 3.0, 2400, 1800, {720, 180}},
      {"1920x1080, a 40-pixel panel at the top", {0, 40, 1920, 1040}, 1.5, 1200, 900, {360, 110}},
      {"1600x1200 exactly holds 2x", {0, 0, 1600, 1200}, 2.0, 1600, 1200, {0, 0}},
      {"1600x1200 less a 30-pixel panel", {0, 0, 1600, 1170}, 1.5, 1200, 900, {200, 135}},
      {"3840x2160, a 64-pixel panel at the left", {64, 0, 3776, 2160}, 3.0, 2400, 1800, {752, 180}},
      {"5120x2880", {0, 0, 5120, 2880}, 4.0, 3200, 2400, {960, 240}},
      {"smaller than the game: still 1x, at its corner", {0, 0, 800, 560}, 1.0, 800, 600, {0, 0}},
  };
  for (const AreaCase& c : cases) {
    // The two zeros mean that no scale was asked for and none is remembered, so the area alone
    // decides.
    const double scale = starting_window_scale(0.0, 0.0, c.area);
    // Exact comparison of doubles holds here because whole and half scales have no rounding error.
    EXPECT_EQ(scale, c.scale) << c.what;
    const PictureLayout layout = window_layout(scale);
    EXPECT_EQ(layout.window_w, c.window_w) << c.what;
    EXPECT_EQ(layout.window_h, c.window_h) << c.what;
    EXPECT_EQ(layout.sharp, scale == 1.0 || scale == 2.0 || scale == 3.0 || scale == 4.0) << c.what;
    const WindowPlace place = centred_window(layout, c.area);
    EXPECT_EQ(place.x, c.place.x) << c.what;
    EXPECT_EQ(place.y, c.place.y) << c.what;
  }
}

TEST(WindowScale, AskedOnTheCommandLineWinsARememberedOneMustFit) {
  const WorkArea hd{0, 0, 1920, 1080};
  EXPECT_EQ(starting_window_scale(3.0, 1.0, hd), 3.0) << "--scale chooses for this run, fit or not";
  EXPECT_EQ(starting_window_scale(0.0, 1.0, hd), 1.0) << "the remembered scale";
  EXPECT_EQ(starting_window_scale(0.0, 4.0, hd), 1.5) << "remembered on a larger desktop";
  EXPECT_EQ(starting_window_scale(1.7, 0.0, hd), 1.5) << "not a scale the game has: the largest that fits";
}

TEST(WindowScale, CtrlPlusAndMinusStepThroughTheScalesThatFit) {
  const WorkArea hd{0, 0, 1920, 1080};
  EXPECT_EQ(stepped_window_scale(1.0, +1, hd), 1.5);
  EXPECT_EQ(stepped_window_scale(1.5, +1, hd), 1.5) << "2x (1600x1200) does not fit 1080 rows";
  EXPECT_EQ(stepped_window_scale(1.5, -1, hd), 1.0);
  EXPECT_EQ(stepped_window_scale(1.0, -1, hd), 1.0) << "nothing below 1x";
  // 2.5x needs 1500 rows and does not fit either: a step down moves one scale and does not jump to
  // the largest that fits.
  EXPECT_EQ(stepped_window_scale(3.0, -1, hd), 2.5) << "down from a --scale too large to fit";
  const WorkArea big{0, 0, 5120, 2880};
  EXPECT_EQ(stepped_window_scale(3.0, +1, big), 4.0);
  EXPECT_EQ(stepped_window_scale(4.0, +1, big), 4.0) << "nothing above 4x";
}

struct ScreenCase {
  const char* what;
  int screen_w, screen_h;
  // In order: window size, the picture's corner in it, the picture's size, and whether it is
  // sharp.
  PictureLayout layout;
};

// The tighter side sets the size: 2160 rows allow 2160 * 4 / 3 = 2880 columns, leaving (3840 -
// 2880) / 2 = 480 black on each side. At 2400x2400 the width limits instead, giving 1800 rows and
// 300 above.
TEST(FullScreen, TheLargest4To3PictureSharpOnlyAtAWholeScale) {
  const ScreenCase cases[] = {
      {"3840x2160: 3.6x, filtered", 3840, 2160, {3840, 2160, 480, 0, 2880, 2160, false}},
      {"1920x1080: 1.8x", 1920, 1080, {1920, 1080, 240, 0, 1440, 1080, false}},
      {"1600x1200: exactly 2x", 1600, 1200, {1600, 1200, 0, 0, 1600, 1200, true}},
      {"800x600: the game's own size", 800, 600, {800, 600, 0, 0, 800, 600, true}},
      {"1024x768: 1.28x", 1024, 768, {1024, 768, 0, 0, 1024, 768, false}},
      {"2400x2400, taller than wide", 2400, 2400, {2400, 2400, 0, 300, 2400, 1800, true}},
  };
  for (const ScreenCase& c : cases) {
    const PictureLayout l = fullscreen_layout(c.screen_w, c.screen_h);
    EXPECT_EQ(l.window_w, c.layout.window_w) << c.what;
    EXPECT_EQ(l.window_h, c.layout.window_h) << c.what;
    EXPECT_EQ(l.x, c.layout.x) << c.what;
    EXPECT_EQ(l.y, c.layout.y) << c.what;
    EXPECT_EQ(l.w, c.layout.w) << c.what;
    EXPECT_EQ(l.h, c.layout.h) << c.what;
    EXPECT_EQ(l.sharp, c.layout.sharp) << c.what;
  }
}

// The sharp picture: the largest whole scale, centred, black around it; never below 1×.
TEST(FullScreen, TheSharpPictureIsTheLargestWholeScaleCentred) {
  const ScreenCase cases[] = {
      {"3840x2160: 3x", 3840, 2160, {3840, 2160, 720, 180, 2400, 1800, true}},
      {"1920x1080: 1x", 1920, 1080, {1920, 1080, 560, 240, 800, 600, true}},
      {"1600x1200: exactly 2x", 1600, 1200, {1600, 1200, 0, 0, 1600, 1200, true}},
      {"2560x1440: 2x", 2560, 1440, {2560, 1440, 480, 120, 1600, 1200, true}},
      {"640x480: smaller than the game, its top left", 640, 480, {640, 480, 0, 0, 800, 600, true}},
  };
  for (const ScreenCase& c : cases) {
    const PictureLayout l = fullscreen_layout(c.screen_w, c.screen_h, true);
    EXPECT_EQ(l.window_w, c.layout.window_w) << c.what;
    EXPECT_EQ(l.window_h, c.layout.window_h) << c.what;
    EXPECT_EQ(l.x, c.layout.x) << c.what;
    EXPECT_EQ(l.y, c.layout.y) << c.what;
    EXPECT_EQ(l.w, c.layout.w) << c.what;
    EXPECT_EQ(l.h, c.layout.h) << c.what;
    EXPECT_EQ(l.sharp, c.layout.sharp) << c.what;
  }
}

struct PointCase {
  int window_x, window_y;
  int game_x, game_y;
};

void expect_maps(const PictureLayout& layout, const std::vector<PointCase>& points, const char* what) {
  for (const PointCase& p : points) {
    // No case expects -1, so a mapping that leaves its outputs unset fails.
    int gx = -1, gy = -1;
    layout_to_game(layout, p.window_x, p.window_y, gx, gy);
    EXPECT_EQ(gx, p.game_x) << what << " x at window " << p.window_x << "," << p.window_y;
    EXPECT_EQ(gy, p.game_y) << what << " y at window " << p.window_x << "," << p.window_y;
  }
}

// The first and last window pixel of a game pixel's block, and the next block's first.
TEST(PointerMapping, EveryWindowPixelOfAGamePixelsBlockIsThatGamePixel) {
  expect_maps(window_layout(1.0), {{0, 0, 0, 0}, {1, 1, 1, 1}, {799, 599, 799, 599}}, "1x");
  expect_maps(window_layout(1.5),
              {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 2, 1, 1}, {3, 3, 2, 2}, {4, 4, 2, 2}, {5, 5, 3, 3},
               {1198, 898, 798, 598}, {1199, 899, 799, 599}},
              "1.5x");
  expect_maps(window_layout(3.0),
              {{0, 0, 0, 0}, {2, 2, 0, 0}, {3, 3, 1, 1}, {5, 5, 1, 1}, {6, 0, 2, 0}, {1197, 897, 399, 299},
               {2397, 1797, 799, 599}, {2399, 1799, 799, 599}},
              "3x");
  // Full screen on 4K: the picture starts 480 pixels in; the black around it is the nearest edge.
  expect_maps(fullscreen_layout(3840, 2160),
              {{480, 0, 0, 0}, {479, 0, 0, 0}, {0, 2159, 0, 599}, {3359, 2159, 799, 599}, {3839, 100, 799, 27},
               {1920, 1080, 400, 300}},
              "full screen 3840x2160");
  expect_maps(fullscreen_layout(3840, 2160, true),
              {{720, 180, 0, 0}, {722, 182, 0, 0}, {723, 183, 1, 1}, {719, 179, 0, 0}, {3119, 1979, 799, 599},
               {3839, 2159, 799, 599}},
              "sharp full screen 3840x2160");
}

TEST(PointerMapping, OutsideTheWindowIsClampedToItsEdges) {
  // Each axis is clamped on its own: in the last point x stops at 799 while y is still mapped, 3 /
  // 2 giving 1.
  expect_maps(window_layout(2.0), {{-1, -1, 0, 0}, {-5, 1600, 0, 599}, {5000, 3, 799, 1}}, "2x");
}

// The fallback scaler: whole scales copy each game pixel into a block; others blend neighbours.
TEST(PixmanScaler, WholeScalesMakeBlocksOthersBlend) {
  BITMAP* frame = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  clear_to_color(frame, makecol(0, 0, 0));
  // Both corners are inclusive, so this paints the single game pixel 10,10.
  rectfill(frame, 10, 10, 10, 10, makecol(255, 255, 255));
  const PictureLayout twice = window_layout(2.0);
  // The filler is neither black nor white, so a pixel the scaler never wrote can be told from one
  // it painted.
  std::vector<uint32_t> pixels(static_cast<size_t>(twice.w) * twice.h, 0x123456);
  scale_with_pixman(frame, twice, 0, 0, 40, 40, pixels.data());
  // Captures the vector by reference, so it also reads the second picture after the reassignment
  // below; the mask drops the unused top byte.
  auto at = [&](const PictureLayout& l, int x, int y) { return pixels[static_cast<size_t>(y) * l.w + x] & 0xffffff; };
  // At 2x game pixel 10 covers window pixels 20 and 21; 19 and 22 belong to its black neighbours.
  EXPECT_EQ(at(twice, 20, 20), 0xffffffu);
  EXPECT_EQ(at(twice, 21, 21), 0xffffffu);
  EXPECT_EQ(at(twice, 19, 20), 0u);
  EXPECT_EQ(at(twice, 22, 21), 0u);
  EXPECT_EQ(at(twice, 40, 40), 0x123456u) << "only the rectangle asked for";

  const PictureLayout half = window_layout(1.5);
  pixels.assign(static_cast<size_t>(half.w) * half.h, 0);
  scale_with_pixman(frame, half, 0, 0, 40, 40, pixels.data());
  // The centre of window column 14 falls at 14.5 / 1.5 = 9.67 in the game, between the centres of
  // black column 9 (9.5) and white column 10 (10.5), so it takes some of both.
  const uint32_t edge = at(half, 14, 15);
  EXPECT_GT(edge & 0xff, 0u);
  EXPECT_LT(edge & 0xff, 255u) << "a filtered edge is a blend of white and black";
  destroy_bitmap(frame);
}

}  // namespace
