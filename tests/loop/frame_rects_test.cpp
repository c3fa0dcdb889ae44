// frame_rects_test.cpp -- the rectangles a present sends: clipped to the frame, empty ones
// dropped, overlapping ones joined only where their box costs no more than the two apart; the boxes
// where a still picture drawn again differs from the one shown.
#include <allegro.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/platform.h"
#include "support/headless.h"

namespace {

// Checks the rectangle arithmetic behind a present, largely from tables of inputs and exact
// expected results. Each table test copies or paints a case's rectangles, runs one function on
// them and compares the whole vector, so the order of the results counts as well as their values.
// The joining and clipping tests work on plain numbers, while the tests of changed and drawn boxes
// need Allegro started first because they paint bitmaps. Every failure in a table prints the
// case's what text.
struct JoinCase {
  const char* what;
  std::vector<FrameRect> given, sent;
};

// The area decides. Two 16 x 16 cursors at 100,100 and 103,102 cost 512 pixels apart and 19 x 18 =
// 342 as one box, so they join. On the strip's edge the box would be 800 x 206 = 164800 against
// 160256 apart, so they stay two. In the three-way case the first join gives 0 to 25, which now
// overlaps the box at 20, and a second pass must join that too.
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
  // 792 + 16 runs 8 past the width of 800, and 594 + 16 runs 10 past the height of 600, which
  // leaves 8 x 6.
  EXPECT_EQ(clipped_to_frame({792, 594, 16, 16}), (FrameRect{792, 594, 8, 6}));
  // A negative corner moves to 0 and the size shrinks by as much: 16 - 4 = 12 and 16 - 6 = 10.
  EXPECT_EQ(clipped_to_frame({-4, -6, 16, 16}), (FrameRect{0, 0, 12, 10}));
  const FrameRect outside = clipped_to_frame({900, 10, 16, 16});
  // Either side may be the zero one, since a rectangle counts as empty with just one of them.
  EXPECT_TRUE(outside.w == 0 || outside.h == 0);
}

namespace {

struct ChangeCase {
  const char* what;
  std::vector<FrameRect> painted;  // filled with another colour in the new picture
  // The upper limit on the number of boxes returned.
  int most;
  std::vector<FrameRect> boxes;
};

// Rows 100 to 104 and 110 to 114 have a gap of five unchanged rows and still make one band, from x
// 10 to 305 and y 100 to 115. With a limit of 2, the second box starts at 1,100 and stretches to
// take in the pixel at 2,200, hence 2 x 101.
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
    // The new colour differs by one step of blue, so the smallest change must count. This needs a
    // depth that keeps all eight bits: with five bits, 30 and 31 would be the same blue. The -1 is
    // there because rectfill includes both corners.
    for (const FrameRect& r : c.painted) rectfill(after, r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, makecol(10, 20, 31));
    EXPECT_EQ(changed_boxes(before, after, c.most), c.boxes) << c.what;
  }
  destroy_bitmap(before);
  destroy_bitmap(after);
}

namespace {

// A 20x20 sprite, all mask colour but for the boxes painted.
struct DrawnCase {
  const char* what;
  std::vector<FrameRect> painted;
  // w and h are the part of the sprite asked for, and rows is the height of one band.
  int w, h, rows;
  std::vector<FrameRect> boxes;
};

// A box spans its band's full height even if few rows are drawn, and runs from the leftmost to the
// rightmost drawn pixel: 5 to 6 in one row and 3 to 12 in another give x 3, width 10. Twenty rows
// in bands of 8 leave a last band of 4. A request for 200 x 200 is cut to the sprite's 20 x 20
// before it is divided.
const DrawnCase drawn_cases[] = {
    {"all masked: no box", {}, 20, 20, 8, {}},
    {"all drawn: a box a band, the last band short", {{0, 0, 20, 20}}, 20, 20, 8,
     {{0, 0, 20, 8}, {0, 8, 20, 8}, {0, 16, 20, 4}}},
    {"a band holds its widest row", {{5, 1, 2, 1}, {3, 6, 10, 1}}, 20, 20, 8, {{3, 0, 10, 8}}},
    {"a band with nothing drawn is left out", {{0, 0, 1, 1}, {19, 19, 1, 1}}, 20, 20, 8,
     {{0, 0, 1, 8}, {19, 16, 1, 4}}},
    {"the first pixel and the last of a row", {{0, 3, 1, 1}, {19, 3, 1, 1}}, 20, 20, 20, {{0, 0, 20, 20}}},
    {"only the first w x h pixels are drawn", {{0, 0, 4, 4}, {12, 12, 8, 8}}, 10, 10, 5, {{0, 0, 4, 5}}},
    {"asked for more than the sprite holds", {{18, 18, 2, 2}}, 200, 200, 10, {{18, 10, 2, 10}}},
};

}  // namespace

TEST(FrameRects, DrawnBoxesHoldEveryPixelAMaskedBlitDraws) {
  init_headless_allegro();
  // The mask colour has a different value at each depth, so the sprite is cleared with its own and
  // both pixel sizes are read.
  for (int depth : {32, 16}) {
    BITMAP* sprite = create_bitmap_ex(depth, 20, 20);
    for (const DrawnCase& c : drawn_cases) {
      clear_to_color(sprite, bitmap_mask_color(sprite));
      for (const FrameRect& r : c.painted)
        rectfill(sprite, r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, makecol_depth(depth, 200, 150, 50));
      EXPECT_EQ(drawn_boxes(sprite, c.w, c.h, c.rows), c.boxes) << c.what << " (" << depth << "-bit)";
    }
    destroy_bitmap(sprite);
  }
}

// Unlike join_overlapping, this joins boxes that merely touch, but only when both y and height
// agree: the 4-row and 8-row boxes at y 16 overlap and stay apart. Results come sorted by row,
// then by x. In the three-way case 0 to 10, 5 to 21 and 20 to 25 chain into 0 to 25.
TEST(FrameRects, BoxesOfTheSameRowsJoinWhereTheyOverlapOrTouch) {
  struct Case {
    const char* what;
    std::vector<FrameRect> given, joined;
  } cases[] = {
      {"a silhouette moved one pixel: one box", {{11, 0, 50, 8}, {10, 0, 50, 8}}, {{10, 0, 51, 8}}},
      {"touching", {{0, 0, 10, 8}, {10, 0, 10, 8}}, {{0, 0, 20, 8}}},
      {"apart in one band: both", {{30, 0, 10, 8}, {0, 0, 10, 8}}, {{0, 0, 10, 8}, {30, 0, 10, 8}}},
      {"other rows: both, by row", {{0, 8, 10, 8}, {0, 0, 10, 8}}, {{0, 0, 10, 8}, {0, 8, 10, 8}}},
      {"a short last band beside a full one", {{0, 16, 10, 4}, {5, 16, 10, 8}}, {{0, 16, 10, 4}, {5, 16, 10, 8}}},
      {"three in a row, one inside another", {{0, 0, 10, 8}, {20, 0, 5, 8}, {5, 0, 16, 8}}, {{0, 0, 25, 8}}},
      {"empty ones dropped", {{0, 0, 0, 8}, {3, 0, 2, 8}, {9, 0, 4, 0}}, {{3, 0, 2, 8}}},
  };
  for (const Case& c : cases) {
    std::vector<FrameRect> boxes = c.given;
    join_boxes_in_rows(boxes);
    EXPECT_EQ(boxes, c.joined) << c.what;
  }
}

namespace {

// What a drawing changes, measured from the drawing itself: a box, nothing, a pixel drawn in one of
// the blank pictures' own colours (it still changes the other), and pieces far apart.
TEST(MeasuredDrawingArea, HoldsEveryPixelTheDrawingPuts) {
  struct Row {
    const char* what;
    std::function<void(BITMAP*)> draw;
    FrameRect area;
  } rows[] = {
      {"a box", [](BITMAP* b) { rectfill(b, 10, 20, 29, 24, makecol(9, 9, 9)); }, {10, 20, 20, 5}},
      {"nothing", [](BITMAP*) {}, {0, 0, 0, 0}},
      {"a black pixel", [](BITMAP* b) { putpixel(b, 700, 500, makecol(0, 0, 0)); }, {700, 500, 1, 1}},
      {"a white pixel", [](BITMAP* b) { putpixel(b, 3, 4, makecol(255, 255, 255)); }, {3, 4, 1, 1}},
      {"two corners",
       [](BITMAP* b) {
         putpixel(b, 0, 0, makecol(1, 2, 3));
         putpixel(b, 799, 599, makecol(1, 2, 3));
       },
       {0, 0, 800, 600}},
  };
  for (const Row& row : rows) {
    const FrameRect area = measured_drawing_area(row.draw);
    if (row.area.w == 0)
      EXPECT_EQ(area.w, 0) << row.what;
    else
      EXPECT_EQ(area, row.area) << row.what;
  }
}

}  // namespace
