// frame_display_test.cpp -- the display seam: any table of open, send and needs_whole_frame gets
// the frames, a display that lost its picture gets the next frame whole, and null memory goes back
// to the window (closed in the headless tests).
#include <allegro.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"
#include "support/headless.h"

namespace {

std::vector<FrameRect> sent;
bool whole_frame_asked = false;

bool always_open() { return true; }
void note_sent(BITMAP*, const FrameRect& r, const std::vector<FrameRect>*) { sent.push_back(r); }
bool asks_whole_frame() {
  const bool asked = whole_frame_asked;
  whole_frame_asked = false;
  return asked;
}
constexpr FrameDisplay noting_display{always_open, note_sent, asks_whole_frame};

class FrameDisplaySeam : public testing::Test {
 protected:
  void SetUp() override {
    if (!back_buffer) back_buffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    pointer = create_bitmap(16, 16);
    clear_to_color(pointer, makecol(255, 0, 0));
    use_frame_display(noting_display);
    present_band(0, 1);  // the first frame a display gets is whole
    sent.clear();
  }
  void TearDown() override {
    use_memory_display(nullptr);
    begin_frame_changes();
    frame_changes_only();  // takes the test's cursor off back_buffer
    destroy_bitmap(pointer);
  }
  // A frame that keeps its picture and changes one full-width band, the cursor standing at 100, 100.
  void present_band(int y, int h) {
    begin_frame_changes();
    frame_changes_only();
    rectfill(back_buffer, 0, y, SCREEN_WIDTH - 1, y + h - 1, makecol(0, 0, 255));
    frame_changed(0, y, SCREEN_WIDTH, h);
    put_cursor_on(back_buffer, pointer, 100, 100);
    show_frame_changes();
  }
  BITMAP* pointer = nullptr;
};

}  // namespace

TEST_F(FrameDisplaySeam, ADisplayOfItsOwnGetsOnlyWhatChanged) {
  present_band(300, 10);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (FrameRect{0, 300, SCREEN_WIDTH, 10}));
}

TEST_F(FrameDisplaySeam, ADisplayThatLostItsPictureGetsTheNextFrameWhole) {
  whole_frame_asked = true;
  present_band(300, 10);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (FrameRect{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT}));
  sent.clear();
  present_band(300, 10);
  ASSERT_EQ(sent.size(), 1u) << "asked once, whole once";
  EXPECT_EQ(sent[0], (FrameRect{0, 300, SCREEN_WIDTH, 10}));
}

TEST_F(FrameDisplaySeam, NoMemoryGoesBackToTheWindow) {
  EXPECT_TRUE(display_open());
  BITMAP* memory = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  use_memory_display(memory);
  EXPECT_TRUE(display_open());
  use_memory_display(nullptr);
  EXPECT_FALSE(display_open()) << "the headless tests open no window";
  destroy_bitmap(memory);
}
