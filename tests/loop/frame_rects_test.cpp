// frame_rects_test.cpp -- the rectangles a present sends: clipped to the frame, empty ones
// dropped, overlapping ones joined only where their box costs no more than the two apart; the boxes
// where a still picture drawn again differs from the one shown.
#include <allegro.h>
#include <gtest/gtest.h>

#include <vector>

#include "shell/display.h"
#include "support/headless.h"

namespace {

struct JoinCase {
  const char* what;
  std::vector<FrameRect> given, sent;
};

const JoinCase join_cases[] = {
    {"apart: both sent", {{0, 0, 10, 10}, {20, 0, 10, 10}}, {{0, 0, 10, 10}, {20, 0, 10, 10}}},
    {"touching edges do not overlap", {{0, 0, 10, 10}, {10, 0, 10, 10}}, {{0, 0, 10, 10}, {10, 0, 10, 10}}},
    {"the cursor moved a little: one box", {{100, 100, 16, 16}, {103, 102, 16, 16}}, {{100, 100, 19, 18}}},
    {"the cursor over the title's strip: the strip", {{0, 340, 800, 200}, {400, 500, 16, 16}},
     {{0, 340, 800, 200}}},
    {"a cursor on the strip's edge: kept apart, its box would be larger", {{0, 340, 800, 200}, {400, 530, 16, 16}},
     {{0, 340, 800, 200}, {400, 530, 16, 16}}},
    {"a cross: kept apart", {{0, 100, 800, 10}, {100, 0, 10, 600}}, {{0, 100, 800, 10}, {100, 0, 10, 600}}},
    {"a join that reaches a third one", {{0, 0, 10, 10}, {20, 0, 10, 10}, {5, 0, 20, 10}}, {{0, 0, 30, 10}}},
    {"empty ones dropped", {{5, 5, 0, 10}, {1, 1, 2, 2}, {7, 7, 4, -1}}, {{1, 1, 2, 2}}},
};

}  // namespace

TEST(FrameRects, OverlapsJoinWhereTheirBoxCostsNoMore) {
  for (const JoinCase& c : join_cases) {
    std::vector<FrameRect> rects = c.given;
    join_overlapping(rects);
    EXPECT_EQ(rects, c.sent) << c.what;
  }
}

TEST(FrameRects, ClippedToTheFrame) {
  EXPECT_EQ(clipped_to_frame({792, 594, 16, 16}), (FrameRect{792, 594, 8, 6}));
  EXPECT_EQ(clipped_to_frame({-4, -6, 16, 16}), (FrameRect{0, 0, 12, 10}));
  const FrameRect outside = clipped_to_frame({900, 10, 16, 16});
  EXPECT_TRUE(outside.w == 0 || outside.h == 0);
}

namespace {

struct ChangeCase {
  const char* what;
  std::vector<FrameRect> painted;  // filled with another colour in the new picture
  int most;
  std::vector<FrameRect> boxes;
};

const ChangeCase change_cases[] = {
    {"the same picture: nothing", {}, 8, {}},
    {"one pixel", {{5, 7, 1, 1}}, 8, {{5, 7, 1, 1}}},
    {"the last pixel of the last row", {{799, 599, 1, 1}}, 8, {{799, 599, 1, 1}}},
    {"a message band and the prompt far below: two boxes", {{250, 262, 300, 30}, {100, 550, 600, 20}}, 8,
     {{250, 262, 300, 30}, {100, 550, 600, 20}}},
    {"rows a few apart: one band as wide as both", {{10, 100, 20, 5}, {300, 110, 5, 5}}, 8, {{10, 100, 295, 15}}},
    {"more bands than allowed: the last takes the rest", {{0, 0, 1, 1}, {1, 100, 1, 1}, {2, 200, 1, 1}}, 2,
     {{0, 0, 1, 1}, {1, 100, 2, 101}}},
};

}  // namespace

TEST(FrameRects, ChangedBoxesHoldEveryDifferingPixel) {
  init_headless_allegro();
  BITMAP* before = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  BITMAP* after = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  for (const ChangeCase& c : change_cases) {
    clear_to_color(before, makecol(10, 20, 30));
    clear_to_color(after, makecol(10, 20, 30));
    for (const FrameRect& r : c.painted) rectfill(after, r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, makecol(10, 20, 31));
    EXPECT_EQ(changed_boxes(before, after, c.most), c.boxes) << c.what;
  }
  destroy_bitmap(before);
  destroy_bitmap(after);
}
