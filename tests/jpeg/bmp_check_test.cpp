// bmp_check_test.cpp -- BMP files that Allegro's reader may see, those it must not, and the reason
// given for each refusal.
#include <gtest/gtest.h>

#include <allegro.h>

#include <string>

#include "battle/battle.h"
#include "media/media.h"
#include "support/headless.h"

namespace {

// Runs BMP fixtures through the header check and the checked loader and compares the result with
// tables of expected reasons, sizes and colours. The first table ties the answers together: a file
// with no reason must pass the header check and give a bitmap, and one with a reason must give
// null. The later tests look at what was loaded, since a picture of the right size could still be
// upside down or have its channels swapped. Each test destroys the bitmaps it gets.
struct BmpCase {
  const char* file;
  const char* problem;  // "" when the file is accepted
  int width, height;
};

// The \xc3\x97 in the texts is the UTF-8 multiplication sign. The literal is split after it
// because a hex escape takes in every hex digit that follows, so the 1 of 19978 would otherwise
// become part of the escape.
const BmpCase BMP_CASES[] = {
    {"good_10x10.bmp", "", 10, 10},
    {"good_palette.bmp", "", 10, 10},
    {"palette_8bit_4_colours.bmp", "", 4, 2},
    {"palette_4bit_padding.bmp", "", 3, 1},  // the padding nibble is no pixel
    {"palette_1bit_one_colour.bmp", "", 9, 1},
    {"os2_8bit.bmp", "", 4, 2},
    {"os2_24bit.bmp", "", 2, 2},
    {"bitfields_565.bmp", "", 2, 2},
    {"bitfields_555.bmp", "", 2, 2},
    {"bitfields_32.bmp", "", 2, 2},
    {"palette_8bit_index_past.bmp", "BMP pixel index 4 is past its palette of 4 colours", 0, 0},
    {"palette_4bit_index_past.bmp", "BMP pixel index 3 is past its palette of 3 colours", 0, 0},
    {"palette_1bit_index_past.bmp", "BMP pixel index 1 is past its palette of 1 colours", 0, 0},
    {"os2_8bit_index_past.bmp", "BMP pixel index 7 is past its palette of 4 colours", 0, 0},
    {"palette_8bit_missing.bmp", "BMP with 8 bits per pixel has no palette", 0, 0},
    {"rle8.bmp", "BMP compressed with RLE8 is not supported", 0, 0},
    {"rle4.bmp", "BMP compressed with RLE4 is not supported", 0, 0},
    {"rle.bmp", "BMP compressed with RLE8 is not supported", 0, 0},
    {"bitfields_odd_masks.bmp", "BMP with 16-bit colour masks F000/F00/F0 is not supported", 0, 0},
    {"rgb_16bit.bmp", "BMP with 16 bits per pixel and no colour masks is not supported", 0, 0},
    {"header_108.bmp", "BMP with a version 4 header is not supported", 0, 0},
    {"header_124.bmp", "BMP with a version 5 header is not supported", 0, 0},
    {"bad_magic.bmp", "not a BMP picture (no \"BM\" at its start)", 0, 0},
    {"huge.bmp", "BMP 19978\xc3\x97" "19978 is larger than 4096", 0, 0},
    {"top_down.bmp", "top-down BMP (negative height) is not supported", 0, 0},
    {"big_offset.bmp", "BMP palette of 4096 colours is larger than 256", 0, 0},
    {"truncated.bmp", "BMP file is cut short (its pixels need 374 bytes, the file has 354)", 0, 0},
    {"no_such_file.bmp", "missing or not a readable picture", 0, 0},
    {"baseline_444.jpg", "not a BMP picture (no \"BM\" at its start)", 0, 0},
};

TEST(JpegBmpCheck, KindsAcceptedOrRefusedWithTheirReason) {
  for (const BmpCase& c : BMP_CASES) {
    SCOPED_TRACE(c.file);
    std::string path = fixture_path(std::string("jpeg/") + c.file);
    EXPECT_EQ(bmp_problem(path.c_str()), c.problem);
    EXPECT_EQ(bmp_header_ok(path.c_str()), c.problem[0] == '\0');
    // Only the load is captured, and it has to stay silent for refused files as well as accepted
    // ones.
    testing::internal::CaptureStdout();
    BITMAP* bitmap = load_bmp_checked(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // the caller says what it does instead
    EXPECT_EQ(last_picture_problem(), c.problem);
    EXPECT_EQ(bitmap != nullptr, c.problem[0] == '\0');
    // Refused rows have no bitmap, so their 0, 0 size is never compared.
    if (bitmap) {
      EXPECT_EQ(bitmap->w, c.width);
      EXPECT_EQ(bitmap->h, c.height);
      destroy_bitmap(bitmap);
    }
  }
}

// The game's line about a picture it does without carries the loader's reason.
TEST(JpegBmpCheck, RefusedPictureIsReportedWithItsReason) {
  const std::string path = fixture_path("jpeg/rle8.bmp");
  clear_load_problems();
  testing::internal::CaptureStdout();
  BITMAP* mark = load_target_mark(path.c_str());
  // The whole output is compared, so a second line, or a reason without the path before it, fails
  // as well. The three escaped bytes are a UTF-8 dash.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            path + ": BMP compressed with RLE8 is not supported \xe2\x80\x94 a drawn mark is used\n");
  destroy_bitmap(mark);
  clear_load_problems();
}

// The fixture fades from red at the top to blue at the bottom.
TEST(JpegBmpCheck, GoodFileLoadsTheRightWayUp) {
  BITMAP* bitmap = load_bmp_checked(fixture_path("jpeg/good_10x10.bmp").c_str());
  ASSERT_NE(bitmap, nullptr);
  // Rows 0 and 9 are the first and last of the ten. BMP rows are normally stored bottom first, so
  // a reader that kept the file's order would swap red and blue here. The limits of 200 and 50
  // leave room for the steps of the fade.
  Rgb top = pixel_at(bitmap, 4, 0), bottom = pixel_at(bitmap, 4, 9);
  EXPECT_GT(top.r, 200);
  EXPECT_LT(top.b, 50);
  EXPECT_GT(bottom.b, 200);
  EXPECT_LT(bottom.r, 50);
  destroy_bitmap(bitmap);
}

// Each accepted kind comes out with the colours written into it, corner by corner.
struct ColourCase {
  const char* file;
  Rgb top_left, top_right, bottom_left, bottom_right;
};

// Every channel is 0 or 255, the ends of its range, which 5 or 6 bits can hold as all zeros or all
// ones. Values in between could come back rounded from the 16-bit files.
constexpr Rgb RED{255, 0, 0}, GREEN{0, 255, 0}, BLUE{0, 0, 255}, WHITE{255, 255, 255};

// In the 2×2 pictures the corners are all the pixels. The WHITE, RED over RED, WHITE pattern
// changes when the picture is mirrored along one axis, though not when it is mirrored along both.
const ColourCase COLOUR_CASES[] = {
    {"palette_8bit_4_colours.bmp", WHITE, RED, RED, WHITE},
    {"os2_8bit.bmp", WHITE, RED, RED, WHITE},
    {"os2_24bit.bmp", BLUE, WHITE, RED, GREEN},
    {"bitfields_565.bmp", RED, GREEN, BLUE, WHITE},
    {"bitfields_555.bmp", RED, GREEN, BLUE, WHITE},
    {"bitfields_32.bmp", RED, GREEN, BLUE, WHITE},
};

TEST(JpegBmpCheck, AcceptedKindsKeepTheirColours) {
  for (const ColourCase& c : COLOUR_CASES) {
    SCOPED_TRACE(c.file);
    BITMAP* bitmap = load_bmp_checked(fixture_path(std::string("jpeg/") + c.file).c_str());
    // A null bitmap ends the whole test here, before its width is read, so the remaining files are
    // not tried.
    ASSERT_NE(bitmap, nullptr);
    const int right = bitmap->w - 1, bottom = bitmap->h - 1;
    EXPECT_EQ(to_string(pixel_at(bitmap, 0, 0)), to_string(c.top_left));
    EXPECT_EQ(to_string(pixel_at(bitmap, right, 0)), to_string(c.top_right));
    EXPECT_EQ(to_string(pixel_at(bitmap, 0, bottom)), to_string(c.bottom_left));
    EXPECT_EQ(to_string(pixel_at(bitmap, right, bottom)), to_string(c.bottom_right));
    destroy_bitmap(bitmap);
  }
}

// A palette of three colours for pixels 0, 1, 2: the padding nibble after them is never looked up.
TEST(JpegBmpCheck, ShortPaletteThatCoversEveryPixelIsRead) {
  BITMAP* bitmap = load_bmp_checked(fixture_path("jpeg/palette_4bit_padding.bmp").c_str());
  ASSERT_NE(bitmap, nullptr);
  // Three pixels of 4 bits fill a byte and a half, with the high nibble of each byte on the left.
  // Reading the low nibble first would swap RED and GREEN.
  EXPECT_EQ(pixel_at(bitmap, 0, 0), RED);
  EXPECT_EQ(pixel_at(bitmap, 1, 0), GREEN);
  EXPECT_EQ(pixel_at(bitmap, 2, 0), BLUE);
  destroy_bitmap(bitmap);
}

}  // namespace
