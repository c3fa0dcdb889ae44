// frame_changes_test.cpp -- present_frame's bookkeeping: a whole frame, only the rectangles a
// screen reports plus the cursor's old and new places, or nothing; and the cursor taken off
// back_buffer before the next frame is drawn.
#include <allegro.h>
#include <gtest/gtest.h>

#include "app/app.h"
#include "screens/screens.h"
#include "support/headless.h"

namespace {

class FrameChanges : public testing::Test {
 protected:
  void SetUp() override {
    if (!back_buffer) back_buffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    display = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    use_memory_display(display);
    pointer = create_bitmap(16, 16);
    clear_to_color(pointer, makecol(255, 0, 0));
    clear_to_color(back_buffer, makecol(0, 0, 255));
  }
  void TearDown() override {
    use_memory_display(nullptr);
    destroy_bitmap(display);
    destroy_bitmap(pointer);
    begin_frame_changes();
    frame_changes_only();  // takes the test's cursor off back_buffer
  }
  Rgb shown(int x, int y) { return pixel_at(display, x, y); }
  // A frame of a screen that keeps its picture and redraws one full-width band, the cursor at 100, 100.
  void present_band(int y, int h, int colour) {
    begin_frame_changes();
    frame_changes_only();
    rectfill(back_buffer, 0, y, SCREEN_WIDTH - 1, y + h - 1, colour);
    frame_changed(0, y, SCREEN_WIDTH, h);
    put_cursor_on(back_buffer, pointer, 100, 100);
    show_frame_changes();
  }
  BITMAP* display = nullptr;
  BITMAP* pointer = nullptr;
};

const Rgb kBlue{0, 0, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kYellow{255, 255, 0}, kWhite{255, 255, 255};

}  // namespace

TEST_F(FrameChanges, OnlyWhatChangedReachesTheDisplay) {
  begin_frame_changes();  // a screen that says nothing changed the whole frame
  put_cursor_on(back_buffer, pointer, 100, 100);
  show_frame_changes();
  EXPECT_EQ(shown(0, 0), kBlue);
  EXPECT_EQ(shown(799, 599), kBlue);
  EXPECT_EQ(shown(100, 100), kRed);

  // Nothing drawn, the cursor where it was: nothing is sent.
  begin_frame_changes();
  EXPECT_EQ(pixel_at(back_buffer, 100, 100), kRed) << "a screen that draws anew draws over it";
  frame_changes_only();
  EXPECT_EQ(pixel_at(back_buffer, 100, 100), kBlue) << "a screen that keeps its picture has it taken off";
  put_cursor_on(back_buffer, pointer, 100, 100);
  clear_to_color(display, makecol(0, 255, 0));
  show_frame_changes();
  EXPECT_EQ(shown(0, 0), kGreen);
  EXPECT_EQ(shown(100, 100), kGreen);

  // One reported rectangle and a moved cursor: those, and the cursor's old place.
  begin_frame_changes();
  frame_changes_only();
  rectfill(back_buffer, 300, 300, 309, 309, makecol(255, 255, 0));
  frame_changed(300, 300, 10, 10);
  putpixel(back_buffer, 500, 500, makecol(255, 255, 255));  // drawn but not reported
  put_cursor_on(back_buffer, pointer, 200, 200);
  show_frame_changes();
  EXPECT_EQ(shown(300, 300), kYellow);
  EXPECT_EQ(shown(309, 309), kYellow);
  EXPECT_EQ(shown(310, 310), kGreen);
  EXPECT_EQ(shown(500, 500), kGreen);
  EXPECT_EQ(shown(100, 100), kBlue) << "the old cursor place shows the picture again";
  EXPECT_EQ(shown(215, 215), kRed);
  EXPECT_EQ(shown(0, 0), kGreen);

  // A screen that reports nothing: the whole frame again, also half off the edge with the cursor.
  begin_frame_changes();
  put_cursor_on(back_buffer, pointer, 792, 594);
  show_frame_changes();
  EXPECT_EQ(shown(0, 0), kBlue);
  EXPECT_EQ(shown(500, 500), kWhite);
  EXPECT_EQ(shown(799, 599), kRed);
  begin_frame_changes();
  frame_changes_only();
  EXPECT_EQ(pixel_at(back_buffer, 799, 599), kBlue);
}

// A cursor that rests is on the display already: a frame that changes a band elsewhere sends the
// band alone, and a band drawn under the resting cursor carries the cursor with it.
TEST_F(FrameChanges, ARestingCursorIsNotSentAgain) {
  begin_frame_changes();
  put_cursor_on(back_buffer, pointer, 100, 100);
  show_frame_changes();
  clear_to_color(display, makecol(0, 255, 0));  // from here on, green where nothing was sent

  present_band(300, 50, makecol(255, 255, 0));
  EXPECT_EQ(shown(400, 320), kYellow);
  EXPECT_EQ(shown(100, 100), kGreen) << "the resting cursor went out again";

  present_band(90, 20, makecol(255, 255, 255));
  EXPECT_EQ(shown(400, 95), kWhite);
  EXPECT_EQ(shown(108, 105), kRed) << "the band under the cursor came without it";
  EXPECT_EQ(shown(108, 112), kGreen) << "below the band, the cursor was not sent";
}

// A frame drawn without being shown (no cursor put on it) leaves nothing to take off.
TEST_F(FrameChanges, OnlyTheLastFramesCursorComesOff) {
  begin_frame_changes();
  put_cursor_on(back_buffer, pointer, 50, 50);
  begin_frame_changes();  // drawn, not shown
  clear_to_color(back_buffer, makecol(0, 255, 0));
  begin_frame_changes();
  frame_changes_only();
  EXPECT_EQ(pixel_at(back_buffer, 50, 50), kGreen);
}

TEST_F(FrameChanges, ManyRectanglesBecomeTheWholeFrame) {
  begin_frame_changes();
  frame_changes_only();
  for (int i = 0; i < 8; ++i) frame_changed(i * 20, 0, 10, 10);
  EXPECT_FALSE(frame_changed_whole());
  frame_changed(400, 400, 10, 10);
  EXPECT_TRUE(frame_changed_whole());
  EXPECT_GT(frame_number(), 0u);
}

// A rectangle reported with the parts that hold its changes: a display that clips gets the parts
// alone (the memory display, like XRender, writes only them); a cursor moving onto the rectangle
// joins it, and then all of it goes, since the cursor's pixels lie outside the parts.
TEST_F(FrameChanges, ARectangleInPartsSendsOnlyItsParts) {
  begin_frame_changes();
  put_cursor_on(back_buffer, pointer, 100, 100);
  show_frame_changes();
  clear_to_color(display, makecol(0, 255, 0));  // from here on, green where nothing was sent

  begin_frame_changes();
  frame_changes_only();
  rectfill(back_buffer, 0, 300, SCREEN_WIDTH - 1, 349, makecol(255, 255, 0));
  frame_changed_in_parts({0, 300, SCREEN_WIDTH, 50}, {{10, 300, 20, 50}, {700, 320, 200, 10}, {0, 0, 5, 5}});
  put_cursor_on(back_buffer, pointer, 100, 100);
  show_frame_changes();
  EXPECT_EQ(shown(15, 349), kYellow);
  EXPECT_EQ(shown(799, 329), kYellow) << "a part reaching past the frame's edge";
  EXPECT_EQ(shown(400, 320), kGreen) << "between the parts";
  EXPECT_EQ(shown(2, 2), kGreen) << "a part outside its rectangle";

  begin_frame_changes();
  frame_changes_only();
  frame_changed_in_parts({0, 300, SCREEN_WIDTH, 50}, {{10, 300, 20, 50}});
  put_cursor_on(back_buffer, pointer, 400, 310);
  show_frame_changes();
  EXPECT_EQ(shown(600, 340), kYellow) << "joined with the cursor, the rectangle went whole";
  EXPECT_EQ(shown(100, 100), kBlue) << "the cursor's old place";

  // No part inside it: nothing changed there after all.
  begin_frame_changes();
  frame_changes_only();
  frame_changed_in_parts({0, 0, 100, 100}, {{200, 200, 10, 10}});
  EXPECT_FALSE(frame_changed_whole());
  clear_to_color(display, makecol(0, 255, 0));
  put_cursor_on(back_buffer, pointer, 400, 310);
  show_frame_changes();
  EXPECT_EQ(shown(50, 50), kGreen);
}

namespace {

int forgotten_colour = 0;  // read by the drawing below, left out of its key
void draw_with_forgotten_value(BITMAP* buffer) {
  clear_to_color(buffer, makecol(0, 0, 255));
  rectfill(buffer, 300, 200, 339, 219, forgotten_colour);
}

}  // namespace

// A still picture whose key leaves out a value its drawing reads is drawn again and compared once
// a second of frames: the display shows the change within that second, and in no frame before it
// sends anything but the kept picture.
TEST_F(FrameChanges, AValueAStillPicturesKeyForgotShowsWithinASecond) {
  prepare_still_pictures();
  StillPicture still;
  forgotten_colour = makecol(0, 255, 0);
  int frames_until_shown = -1;
  for (int frame = 0; frame < 3 * TICKS_PER_SECOND; ++frame) {
    if (frame == 5) forgotten_colour = makecol(255, 255, 0);
    begin_frame_changes();
    PictureKey key;
    key.add(1);
    draw_still_picture(still, std::move(key), back_buffer, draw_with_forgotten_value);
    show_frame_changes();
    if (frame >= 5 && frames_until_shown < 0 && shown(310, 210) == kYellow) frames_until_shown = frame - 5;
  }
  ASSERT_GE(frames_until_shown, 0) << "the forgotten value never reached the display";
  EXPECT_LE(frames_until_shown, TICKS_PER_SECOND);
  EXPECT_GT(frames_until_shown, 0) << "the kept picture itself is not drawn again every frame";
  EXPECT_EQ(shown(0, 0), kBlue);
}
