// text_test_support.h -- memory bitmaps and pixel comparisons shared by the text tests.
#pragma once

#include <allegro.h>
#include <gtest/gtest.h>

#include <memory>

#include "media/media.h"
#include "support/headless.h"

struct BitmapDeleter {
  void operator()(BITMAP* b) const { destroy_bitmap(b); }
};
using BitmapPtr = std::unique_ptr<BITMAP, BitmapDeleter>;

inline BitmapPtr filled_bitmap(int w, int h, int colour) {
  BitmapPtr b(create_bitmap(w, h));
  clear_to_color(b.get(), colour);
  return b;
}

// Number of pixels where the two bitmaps of equal size differ.
inline int differing_pixels(BITMAP* a, BITMAP* b) {
  int count = 0;
  for (int y = 0; y < a->h; ++y)
    for (int x = 0; x < a->w; ++x)
      if (getpixel(a, x, y) != getpixel(b, x, y)) ++count;
  return count;
}

struct Bounds {
  int left, top, right, bottom;  // inclusive; left > right when nothing differs
};

// The box of pixels that are not the given colour.
inline Bounds changed_bounds(BITMAP* b, int untouched) {
  Bounds r{b->w, b->h, -1, -1};
  for (int y = 0; y < b->h; ++y)
    for (int x = 0; x < b->w; ++x)
      if (getpixel(b, x, y) != untouched) {
        if (x < r.left) r.left = x;
        if (x > r.right) r.right = x;
        if (y < r.top) r.top = y;
        if (y > r.bottom) r.bottom = y;
      }
  return r;
}

// The game's fonts in a known state: translucent default background, no spacing, and the
// heights and background put back afterwards so other suites see the fonts as they left them.
class TextTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(load_test_fonts());
    saved_background = ttf_set_background(-1);
    saved_heading = ttf_height(heading_font);
    saved_body = ttf_height(body_font);
  }
  void TearDown() override {
    ttf_set_background(saved_background);
    ttf_set_spacing(heading_font, 0);
    ttf_set_spacing(body_font, 0);
    ttf_set_height(heading_font, saved_heading);
    ttf_set_height(body_font, saved_body);
    solid_mode();
  }
  int saved_background = 0, saved_heading = 0, saved_body = 0;
};
