// image_loader_test.cpp -- JPEG files into bitmaps: pixels, the colour key, grey pictures,
// failed and damaged files, the file byte source, and pictures decoded ahead on another thread.
#include <gtest/gtest.h>

#include <allegro.h>

#include <string>
#include <thread>

#include "jpeg/jpeg_test_support.h"
#include "media/media.h"
#include "support/headless.h"

namespace {

std::string jpeg_fixture(const std::string& name) { return fixture_path("jpeg/" + name); }

Rgb reference_at(const Reference& ref, int x, int y) {
  const unsigned char* p = &ref.pixels[static_cast<size_t>((y * ref.width + x) * ref.channels)];
  return ref.channels == 3 ? Rgb{p[0], p[1], p[2]} : Rgb{p[0], p[0], p[0]};
}

// Every pixel of the bitmap against djpeg's decoding of the same file.
void expect_pixels_equal(BITMAP* bitmap, const Reference& ref) {
  ASSERT_EQ(bitmap->w, ref.width);
  ASSERT_EQ(bitmap->h, ref.height);
  for (int y = 0; y < ref.height; ++y)
    for (int x = 0; x < ref.width; ++x)
      ASSERT_EQ(pixel_at(bitmap, x, y), reference_at(ref, x, y)) << x << "," << y;
}

struct KeyCase {
  Rgb colour;
  int tolerance;
  bool keyed;
};

constexpr KeyCase KEY_CASES[] = {
    {{196, 59, 196}, 60, true},   {{195, 0, 255}, 60, false},  {{255, 60, 255}, 60, false},
    {{255, 0, 195}, 60, false},   {{176, 79, 176}, 80, true},  {{175, 79, 176}, 80, false},
    {{176, 80, 176}, 80, false},  {{255, 0, 255}, 0, false},   {{255, 0, 255}, 1, true},
    {{254, 0, 255}, 1, false},
};

TEST(JpegLoader, KeyRuleAtTheToleranceBoundaries) {
  for (const KeyCase& c : KEY_CASES)
    EXPECT_EQ(is_keyed_colour(c.colour.r, c.colour.g, c.colour.b, c.tolerance), c.keyed)
        << to_string(c.colour) << " tolerance " << c.tolerance;
}

TEST(JpegLoader, ColourPictureMatchesDjpegWithKeyingOff) {
  BITMAP* bitmap = load_jpeg_masked(jpeg_fixture("baseline_420.jpg").c_str(), 0);
  ASSERT_NE(bitmap, nullptr);
  expect_pixels_equal(bitmap, read_reference(jpeg_fixture("baseline_420.ppm")));
  destroy_bitmap(bitmap);
}

TEST(JpegLoader, GreyPictureHasEqualRedGreenBlue) {
  BITMAP* bitmap = load_jpeg_masked(jpeg_fixture("grey.jpg").c_str(), 70);
  ASSERT_NE(bitmap, nullptr);
  expect_pixels_equal(bitmap, read_reference(jpeg_fixture("grey.pgm")));
  destroy_bitmap(bitmap);
}

TEST(JpegLoader, OddSizeComesOutExact) {
  BITMAP* bitmap = load_jpeg_masked(jpeg_fixture("odd_13x7.jpg").c_str(), 0);
  ASSERT_NE(bitmap, nullptr);
  expect_pixels_equal(bitmap, read_reference(jpeg_fixture("odd_13x7.ppm")));
  destroy_bitmap(bitmap);
}

// Flat magenta saved as JPEG decodes as (255, 0, 254): only a tolerance makes it the mask colour.
TEST(JpegLoader, FlatMagentaNeedsATolerance) {
  BITMAP* plain = load_jpeg_masked(jpeg_fixture("flat_magenta.jpg").c_str(), 0);
  BITMAP* keyed = load_jpeg_masked(jpeg_fixture("flat_magenta.jpg").c_str(), 60);
  ASSERT_EQ(plain->w, 16);
  EXPECT_EQ(pixel_at(plain, 5, 5), (Rgb{255, 0, 254}));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_TRUE(is_mask_colour(keyed, x, y)) << x << "," << y;
  EXPECT_EQ(getpixel(keyed, 3, 3), makecol(255, 0, 255));
  destroy_bitmap(plain);
  destroy_bitmap(keyed);
}

struct FailedLoadCase {
  const char* file;
  int width, height;
  const char* problem;
  bool printed;  // an empty picture is the caller's to report, a black one the loader's
};

// Files that give nothing to show: the size the decoder had read, every pixel black.
const FailedLoadCase FAILED_LOADS[] = {
    {"no_such_file.jpg", 0, 0, "missing or not a readable picture", false},
    {"garbage_512.jpg", 0, 0, "not a JPEG picture (no start-of-image marker in its first 512 bytes)", false},
    {"too_wide_8193x1.jpg", 0, 0, "JPEG 8193\xc3\x97" "1 is larger than 8192", false},
    {"cmyk.jpg", 70, 46, "JPEG with 4 colour components is not supported (only grey or YCbCr)", true},
    {"arithmetic.jpg", 70, 46, "JPEG with arithmetic coding is not supported", true},
};

TEST(JpegLoader, FailedLoadsGiveAnEmptyOrBlackBitmapWithTheirReason) {
  for (const FailedLoadCase& c : FAILED_LOADS) {
    SCOPED_TRACE(c.file);
    const std::string path = jpeg_fixture(c.file);
    testing::internal::CaptureStdout();
    BITMAP* bitmap = load_jpeg_masked(path.c_str(), 60);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, c.printed ? path + ": " + c.problem + " \xe2\x80\x94 drawn black\n" : "");
    EXPECT_EQ(last_picture_problem(), c.problem);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->w, c.width);
    EXPECT_EQ(bitmap->h, c.height);
    for (int y = 0; y < bitmap->h; ++y)
      for (int x = 0; x < bitmap->w; ++x) ASSERT_EQ(pixel_at(bitmap, x, y), (Rgb{0, 0, 0}));
    destroy_bitmap(bitmap);
  }
}

struct DamagedCase {
  const char* file;
  const char* reference;  // djpeg's own recovery of the file
  const char* damage;
};

const DamagedCase DAMAGED_LOADS[] = {
    {"truncated.jpg", "truncated.ppm", "JPEG data is damaged (Premature end of JPEG file)"},
    {"truncated_progressive.jpg", "truncated_progressive.ppm", "JPEG data is damaged (Premature end of JPEG file)"},
    {"no_eoi.jpg", "no_eoi.ppm", "JPEG data is damaged (Premature end of JPEG file)"},
    {"stray_bytes.jpg", "stray_bytes.ppm",
     "JPEG data is damaged (Corrupt JPEG data: 5 extraneous bytes before marker 0xda)"},
};

// Damage a picture viewer draws through is drawn the same way, with one line naming the file.
TEST(JpegLoader, DamagedFilesAreDrawnAsFarAsTheyDecodeWithOneWarning) {
  for (const DamagedCase& c : DAMAGED_LOADS) {
    SCOPED_TRACE(c.file);
    const std::string path = jpeg_fixture(c.file);
    clear_load_problems();
    testing::internal::CaptureStdout();
    BITMAP* bitmap = load_jpeg_masked(path.c_str(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              path + ": " + c.damage + " \xe2\x80\x94 drawn as far as it decodes\n");
    ASSERT_EQ(load_problems().size(), 1u);
    EXPECT_EQ(load_problems()[0].severity, LoadSeverity::Repaired);
    expect_pixels_equal(bitmap, read_reference(jpeg_fixture(c.reference)));
    destroy_bitmap(bitmap);
  }
  clear_load_problems();
}

// The rows a truncated file really holds match the intact file's; libjpeg fills in the rest.
TEST(JpegLoader, TruncatedFileKeepsItsIntactRows) {
  Reference intact = read_reference(jpeg_fixture("baseline_444.ppm"));
  testing::internal::CaptureStdout();
  BITMAP* bitmap = load_jpeg_masked(jpeg_fixture("truncated.jpg").c_str(), 0);
  testing::internal::GetCapturedStdout();
  int y = 0;
  while (y < 46 && pixel_at(bitmap, 0, y) == reference_at(intact, 0, y)) ++y;
  EXPECT_GT(y, 8);
  EXPECT_LT(y, 46);
  for (int row = 0; row < y - 8; ++row)  // the last block row before the cut may be partial
    for (int x = 0; x < 70; ++x) ASSERT_EQ(pixel_at(bitmap, x, row), reference_at(intact, x, row)) << x << "," << row;
  destroy_bitmap(bitmap);
  clear_load_problems();
}

TEST(JpegLoader, IntactPictureLeavesNoProblem) {
  testing::internal::CaptureStdout();
  BITMAP* bitmap = load_jpeg_masked(jpeg_fixture("baseline_420.jpg").c_str(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(last_picture_problem(), "");
  destroy_bitmap(bitmap);
}

TEST(JpegLoader, LoaderReadsInBlocksOfAtMost4096Bytes) {
  MemorySource source(read_file_bytes(jpeg_fixture("tall_1x8192.jpg")));
  BITMAP* bitmap = load_jpeg_masked_from(source, 0);
  EXPECT_EQ(bitmap->h, 8192);
  EXPECT_EQ(source.position, source.bytes.size());
  EXPECT_LE(source.largest_request, JPEG_READ_BLOCK);
  EXPECT_EQ(source.stops, 1);
  destroy_bitmap(bitmap);
}

// The game's bitmaps are 32-bit; at any other depth the loader writes through putpixel with
// makecol colours of that depth, the mask colour included.
TEST(JpegLoader, OtherColourDepthsGetTheSameColoursThroughPutpixel) {
  int depth = get_color_depth();
  set_color_depth(16);
  BITMAP* picture = load_jpeg_masked(jpeg_fixture("odd_13x7.jpg").c_str(), 0);
  BITMAP* keyed = load_jpeg_masked(jpeg_fixture("flat_magenta.jpg").c_str(), 60);
  set_color_depth(depth);
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(keyed, nullptr);
  EXPECT_EQ(bitmap_color_depth(picture), 16);
  Reference ref = read_reference(jpeg_fixture("odd_13x7.ppm"));
  ASSERT_EQ(picture->w, ref.width);
  for (int y = 0; y < ref.height; ++y)
    for (int x = 0; x < ref.width; ++x) {
      Rgb c = reference_at(ref, x, y);
      ASSERT_EQ(getpixel(picture, x, y), makecol_depth(16, c.r, c.g, c.b)) << x << "," << y;
    }
  EXPECT_EQ(getpixel(keyed, 8, 8), makecol_depth(16, 255, 0, 255));
  destroy_bitmap(picture);
  destroy_bitmap(keyed);
}

// With no colour depth Allegro can make a bitmap in, the loader returns null rather than crash.
TEST(JpegLoader, BitmapThatCannotBeCreatedGivesNull) {
  int depth = get_color_depth();
  set_color_depth(7);
  BITMAP* bitmap = load_jpeg_masked(jpeg_fixture("baseline_444.jpg").c_str(), 0);
  set_color_depth(depth);
  EXPECT_EQ(bitmap, nullptr);
}

TEST(JpegFileSource, ReadsToTheEndAndReportsIt) {
  FileByteSource source(jpeg_fixture("one_by_one.ppm").c_str());  // 14 bytes
  unsigned char buffer[16];
  bool eof = false;
  EXPECT_EQ(source.read(buffer, 8, eof), 8);
  EXPECT_FALSE(eof);
  EXPECT_EQ(source.read(buffer, 8, eof), 6);
  EXPECT_TRUE(eof);
  eof = false;
  EXPECT_EQ(source.read(buffer, 8, eof), 0);
  EXPECT_TRUE(eof);
  source.open(jpeg_fixture("one_by_one.ppm").c_str());  // reopening starts again
  eof = false;
  EXPECT_EQ(source.read(buffer, 16, eof), 14);
  EXPECT_TRUE(eof);
}

TEST(JpegFileSource, MissingFileAndReadErrorsReturnMinusOne) {
  unsigned char buffer[16];
  bool eof = false;
  FileByteSource missing(jpeg_fixture("no_such_file.jpg").c_str());
  EXPECT_EQ(missing.read(buffer, 16, eof), -1);
  FileByteSource directory(fixture_path("jpeg").c_str());  // opens, but every read fails
  EXPECT_EQ(directory.read(buffer, 16, eof), -1);
  EXPECT_EQ(directory.read(buffer, 16, eof), -1);
  EXPECT_FALSE(eof);
}

}  // namespace

// The 32-bit rows are written by a fast path per channel order; every pixel of a keyed picture
// must still follow the key rule on the decoded colour, for tolerances inside and outside 0..255.
TEST(JpegLoader, FastRowsFollowTheKeyRuleInBothChannelOrders) {
  const std::string path = "gamedata/dice_sm.jpg";
  const int r32 = _rgb_r_shift_32, b32 = _rgb_b_shift_32;
  for (int red_shift : {16, 0}) {
    _rgb_r_shift_32 = red_shift;
    _rgb_b_shift_32 = 16 - red_shift;
    for (int tolerance : {-5, 0, 1, 60, 80, 255, 300}) {
      BITMAP* picture = load_jpeg_masked(path.c_str(), tolerance);
      FileByteSource source(path.c_str());
      JpegDecoder decoder(source, false);
      ASSERT_EQ(decoder.start_decoding(), 0);
      ASSERT_EQ(picture->w, decoder.image_width());
      const unsigned char* row = nullptr;
      int row_bytes = 0, keyed = 0;
      for (int y = 0; decoder.next_row(row, row_bytes) == 0; ++y)
        for (int x = 0; x < picture->w; ++x) {
          const unsigned char* p = row + x * decoder.pixel_stride();
          bool key = is_keyed_colour(p[0], p[1], p[2], tolerance);
          int expected = key ? makecol(255, 0, 255) : makecol(p[0], p[1], p[2]);
          keyed += key;
          ASSERT_EQ(getpixel(picture, x, y), expected) << x << "," << y << " tolerance " << tolerance;
        }
      if (tolerance == 80) {
        EXPECT_GT(keyed, 0);
      }
      destroy_bitmap(picture);
    }
  }
  _rgb_r_shift_32 = r32;
  _rgb_b_shift_32 = b32;
}

namespace {

// A picture decoded ahead is the one the loader would have made, handed out once to the load of its
// file and tolerance, with its damage reported at that load, in the caller's order; one whose
// decoding never began is decoded by the load itself.
TEST(PicturesAhead, TakenOnceWithTheirProblemsReportedWhenLoaded) {
  const std::string intact = jpeg_fixture("baseline_444.jpg"), damaged = jpeg_fixture("truncated.jpg");
  const std::string never = jpeg_fixture("odd_13x7.jpg");
  ask_for_pictures_ahead({{intact, 0}, {damaged, 0}});
  testing::internal::CaptureStdout();
  std::thread decoder(decode_pictures_ahead);
  decoder.join();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing is reported before the load";
  ask_for_pictures_ahead({{never, 0}});  // no decoder runs for it

  clear_load_problems();
  testing::internal::CaptureStdout();
  BITMAP* damaged_picture = load_jpeg_masked(damaged.c_str(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), damaged + ": JPEG data is damaged (Premature end of JPEG file)"
                                                    " \xe2\x80\x94 drawn as far as it decodes\n");
  EXPECT_EQ(last_picture_problem(), "JPEG data is damaged (Premature end of JPEG file)");
  expect_pixels_equal(damaged_picture, read_reference(jpeg_fixture("truncated.ppm")));

  BITMAP* intact_picture = load_jpeg_masked(intact.c_str(), 0);
  EXPECT_EQ(last_picture_problem(), "");
  expect_pixels_equal(intact_picture, read_reference(jpeg_fixture("baseline_444.ppm")));
  BITMAP* again = load_jpeg_masked(intact.c_str(), 0);
  EXPECT_NE(again, intact_picture) << "handed out once: a second load decodes the file";
  expect_pixels_equal(again, read_reference(jpeg_fixture("baseline_444.ppm")));
  BITMAP* undecoded = load_jpeg_masked(never.c_str(), 0);
  expect_pixels_equal(undecoded, read_reference(jpeg_fixture("odd_13x7.ppm")));
  for (BITMAP* picture : {damaged_picture, intact_picture, again, undecoded}) destroy_bitmap(picture);
  clear_load_problems();
}

// A load that asks while the picture is being decoded waits for it rather than decoding it twice.
TEST(PicturesAhead, ALoadWaitsForThePictureBeingDecoded) {
  const std::string big = jpeg_fixture("progressive_8192.jpg");
  ask_for_pictures_ahead({{big, 0}});
  testing::internal::CaptureStdout();
  std::thread decoder(decode_pictures_ahead);
  BITMAP* picture = load_jpeg_masked(big.c_str(), 0);  // taken ahead of the decoder or from it
  decoder.join();
  testing::internal::GetCapturedStdout();
  ASSERT_NE(picture, nullptr);
  BITMAP* fresh = load_jpeg_masked(big.c_str(), 0);
  ASSERT_EQ(picture->w, fresh->w);
  ASSERT_EQ(picture->h, fresh->h);
  for (int y = 0; y < picture->h; y += 97)
    for (int x = 0; x < picture->w; x += 97) ASSERT_EQ(pixel_at(picture, x, y), pixel_at(fresh, x, y));
  destroy_bitmap(picture);
  destroy_bitmap(fresh);
  clear_load_problems();
}

}  // namespace
