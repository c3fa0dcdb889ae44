// frame_rects_test.cpp -- the rectangles a present sends: clipped to the frame, empty ones
// dropped, overlapping ones joined only where their box costs no more than the two apart.
#include <gtest/gtest.h>

#include <vector>

#include "shell/display.h"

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
