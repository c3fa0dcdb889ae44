// picture_use_test.cpp -- pictures read within the bounds of their use: a cap on the declared
// size, only the drawn corner decoded, each file decoded once, the portraits' budget, and a
// start-up that is stopped part-way through a picture.
#include <gtest/gtest.h>

#include <allegro.h>

#include <string>

#include "media/media.h"
#include "support/headless.h"

namespace {

std::string jpeg_fixture(const std::string& name) { return fixture_path("jpeg/" + name); }

// Resets the global budget and stop flag around each test.
class PictureUse_ : public testing::Test {
 protected:
  void SetUp() override {
    clear_shared_pictures();
    clear_start_up_cancel();
    reset_picture_budget();
  }
  void TearDown() override {
    clear_shared_pictures();
    clear_start_up_cancel();
    reset_picture_budget(-1);
  }
};

TEST_F(PictureUse_, EachUseCapsTheDeclaredSize) {
  struct Row {
    const char* file;
    const PictureUse& use;
    int width;  // 0: refused
    const char* reason;
  } rows[] = {
      {"progressive_8192.jpg", PORTRAIT_PICTURE, 0, "JPEG 8192\xc3\x97" "8192 is larger than 2048 for a portrait"},
      {"wide_8192x1.jpg", SCREEN_PICTURE, 0, "JPEG 8192\xc3\x97" "1 is larger than 4096 for a screen picture"},
      {"wide_8192x1.jpg", ANY_PICTURE, 8192, ""},
      {"baseline_420.jpg", DICE_PICTURE, 70, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    BITMAP* picture = load_jpeg_for(jpeg_fixture(row.file).c_str(), 0, row.use);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->w, row.width);
    EXPECT_EQ(last_picture_problem(), row.reason);
    destroy_bitmap(picture);
  }
}

// The card draws a portrait's top-left 200 × 200: that corner is all that is decoded, and it is
// the very pixels the whole picture has there.
TEST_F(PictureUse_, OnlyTheDrawnCornerIsDecodedAndItIsUnchanged) {
  const PictureUse corner{"a test corner", 2048, 33, 20, false};
  for (const char* file : {"baseline_420.jpg", "progressive.jpg", "grey.jpg", "baseline_444.jpg"}) {
    SCOPED_TRACE(file);
    BITMAP* whole = load_jpeg_masked(jpeg_fixture(file).c_str(), 70);
    BITMAP* part = load_jpeg_for(jpeg_fixture(file).c_str(), 70, corner);
    ASSERT_EQ(part->w, 33);
    ASSERT_EQ(part->h, 20);
    for (int y = 0; y < part->h; ++y)
      for (int x = 0; x < part->w; ++x) ASSERT_EQ(pixel_at(part, x, y), pixel_at(whole, x, y)) << x << "," << y;
    destroy_bitmap(whole);
    destroy_bitmap(part);
  }
}

TEST_F(PictureUse_, AFileMetAgainIsNotDecodedAgain) {
  const std::string path = jpeg_fixture("progressive.jpg");
  BITMAP* first = load_jpeg_shared(path.c_str(), 70, PORTRAIT_PICTURE);
  const long long once = picture_work_done();
  BITMAP* second = load_jpeg_shared(path.c_str(), 70, PORTRAIT_PICTURE);
  EXPECT_GT(once, 0);
  EXPECT_EQ(picture_work_done(), once);
  ASSERT_NE(first, second);  // each caller owns its copy
  EXPECT_EQ(pixel_at(first, 10, 10), pixel_at(second, 10, 10));
  destroy_bitmap(first);
  destroy_bitmap(second);
  // A refusal is remembered too, with its reason.
  const std::string big = jpeg_fixture("progressive_8192.jpg");
  for (int i = 0; i < 2; ++i) {
    BITMAP* refused = load_jpeg_shared(big.c_str(), 70, PORTRAIT_PICTURE);
    EXPECT_EQ(refused->w, 0);
    EXPECT_NE(last_picture_problem().find("larger than 2048"), std::string::npos);
    destroy_bitmap(refused);
  }
}

// A progressive picture counts its area once per scan; one that would pass what is left of the
// budget is refused whole, and pictures of the game's fixed set are never starved by portraits.
TEST_F(PictureUse_, PortraitsPastTheBudgetAreRefusedWhole) {
  const std::string path = jpeg_fixture("progressive.jpg");
  reset_picture_budget(70 * 46 * 3);  // fewer scans than the picture has
  BITMAP* portrait = load_jpeg_for(path.c_str(), 70, PORTRAIT_PICTURE);
  EXPECT_EQ(portrait->w, 0);
  EXPECT_EQ(last_picture_problem(),
            "decoding it would pass the 0 million pixels all portraits may take together at start-up");
  BITMAP* screen = load_jpeg_for(path.c_str(), 0, SCREEN_PICTURE);
  EXPECT_EQ(screen->w, 70);
  destroy_bitmap(portrait);
  destroy_bitmap(screen);
}


TEST_F(PictureUse_, AStoppedStartUpStopsAPictureMidwayAndSaysNothing) {
  cancel_start_up();
  testing::internal::CaptureStdout();
  BITMAP* picture = load_jpeg_for(jpeg_fixture("progressive.jpg").c_str(), 70, PORTRAIT_PICTURE);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(picture->w, 0);
  EXPECT_EQ(last_picture_problem(), "JPEG decoding was stopped");
  destroy_bitmap(picture);
}

}  // namespace
