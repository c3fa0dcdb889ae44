// bmp_check_test.cpp -- BMP headers that Allegro's reader may see, and those it must not.
#include <gtest/gtest.h>

#include <allegro.h>

#include <string>

#include "media/media.h"
#include "support/headless.h"

namespace {

struct BmpCase {
  const char* file;
  bool accepted;
};

constexpr BmpCase BMP_CASES[] = {
    {"good_10x10.bmp", true},     {"good_palette.bmp", true}, {"bad_magic.bmp", false},
    {"rle.bmp", false},           {"huge.bmp", false},        {"top_down.bmp", false},
    {"big_offset.bmp", false},    {"truncated.bmp", false},   {"header_124.bmp", false},
    {"no_such_file.bmp", false},  {"baseline_444.jpg", false},
};

TEST(JpegBmpCheck, HeaderTable) {
  for (const BmpCase& c : BMP_CASES) {
    SCOPED_TRACE(c.file);
    std::string path = fixture_path(std::string("jpeg/") + c.file);
    EXPECT_EQ(bmp_header_ok(path.c_str()), c.accepted);
    testing::internal::CaptureStdout();
    BITMAP* bitmap = load_bmp_checked(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(bitmap != nullptr, c.accepted);
    if (bitmap) {
      EXPECT_EQ(bitmap->w, 10);
      EXPECT_EQ(bitmap->h, 10);
      destroy_bitmap(bitmap);
    }
  }
}

// The fixture fades from red at the top to blue at the bottom.
TEST(JpegBmpCheck, GoodFileLoadsTheRightWayUp) {
  BITMAP* bitmap = load_bmp_checked(fixture_path("jpeg/good_10x10.bmp").c_str());
  ASSERT_NE(bitmap, nullptr);
  Rgb top = pixel_at(bitmap, 4, 0), bottom = pixel_at(bitmap, 4, 9);
  EXPECT_GT(top.r, 200);
  EXPECT_LT(top.b, 50);
  EXPECT_GT(bottom.b, 200);
  EXPECT_LT(bottom.r, 50);
  destroy_bitmap(bitmap);
}

}  // namespace
