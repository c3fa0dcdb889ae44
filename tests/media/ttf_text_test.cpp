// ttf_text_test.cpp -- fonts sized by real height, the glyph cache, measuring and drawing text.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/text_test_support.h"

namespace {

FT_Face face_of(TtfFont* font) { return reinterpret_cast<FT_Face>(font->face); }

int current_real_height(TtfFont* font) {
  const FT_Size_Metrics& m = face_of(font)->size->metrics;
  return std::abs(static_cast<int>(m.ascender >> 6)) + std::abs(static_cast<int>(m.descender >> 6));
}

// Real height of pixel size n; puts the font's own size back on the face afterwards.
int real_height_at(TtfFont* font, int n) {
  FT_Set_Pixel_Sizes(face_of(font), 0, n);
  int real = current_real_height(font);
  FT_Set_Pixel_Sizes(face_of(font), 0, font->pixel_size);
  return real;
}

bool exact_size_exists(TtfFont* font, int h) {
  for (int n = 1; n <= 2 * h; ++n)
    if (real_height_at(font, n) == h) return true;
  return false;
}

// Runs body as if the font's face had no character map. Every glyph is loaded once first:
// FreeType's auto-hinter selects the Unicode map again when it first meets a glyph of a new kind.
template <typename Body>
void without_charmap(TtfFont* font, Body body) {
  for (int g = 0; g < font->glyph_count; ++g) ttf_cache_glyph(font, g);
  ttf_clear_cache(font);
  FT_Face face = face_of(font);
  FT_CharMap charmap = face->charmap;
  face->charmap = nullptr;
  body();
  face->charmap = charmap;
}

const GlyphCacheEntry& glyph_of(TtfFont* font, int code) {
  const GlyphCacheEntry* g = ttf_glyph(font, ttf_glyph_index(font, code));
  EXPECT_NE(g, nullptr);
  return *g;
}

int kBlue() { return makecol(0, 0, 200); }
int kYellow() { return makecol(255, 255, 0); }
int kWhite() { return makecol(255, 255, 255); }
int kBlack() { return makecol(0, 0, 0); }

}  // namespace

// ---- loading and sizes ----------------------------------------------------------------------

TEST(TtfLoad, MissingOrNonFontFilesGiveNull) {
  EXPECT_EQ(ttf_load("gamedata/no-such-font.ttf"), nullptr);
  EXPECT_EQ(ttf_load(fixture_path("media/good.xml").c_str()), nullptr);
}

TEST(TtfLoad, FreshScalableFontHasOneEntryPerGlyphAndHeight8) {
  TtfFont* font = ttf_load("gamedata/GenR1.ttf");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->glyph_count, face_of(font)->num_glyphs);
  EXPECT_EQ(font->fixed_size_count, -1);
  EXPECT_EQ(font->fixed_sizes[0], -1);
  EXPECT_EQ(ttf_height(font), 8);
  EXPECT_EQ(font->spacing, 0);
  for (int i = 0; i < font->glyph_count; ++i) ASSERT_FALSE(font->glyphs[i].cached);
}

TEST_F(TextTest, TtfHeightExactMatchSetsTheSizeGivingIt) {
  for (TtfFont* font : {heading_font, body_font}) {
    ASSERT_EQ(ttf_set_height(font, 30), 0);
    EXPECT_EQ(ttf_height(font), 30);
    EXPECT_EQ(current_real_height(font), 30);
    EXPECT_EQ(font->ascender, static_cast<int>(face_of(font)->size->metrics.ascender >> 6));
  }
}

TEST_F(TextTest, TtfHeightWithoutExactSizeTakesLargestSmallerSize) {
  int tested = 0;
  for (int h = 20; h <= 120; ++h) {
    if (exact_size_exists(body_font, h)) continue;
    ASSERT_EQ(ttf_set_height(body_font, h), 0) << h;
    EXPECT_EQ(ttf_height(body_font), h);  // the requested height, not the real one
    int n = body_font->pixel_size;
    EXPECT_LT(real_height_at(body_font, n), h) << h;
    EXPECT_GT(real_height_at(body_font, n + 1), h) << h;
    ++tested;
  }
  EXPECT_GT(tested, 0) << "every height from 20 to 120 has an exact size";
}

TEST_F(TextTest, TtfHeightZeroOrNegativeChangesNothing) {
  ASSERT_EQ(ttf_set_height(body_font, 27), 0);
  ttf_text_width(body_font, "Pip");
  int glyph = ttf_glyph_index(body_font, 'P');
  TtfFont before = *body_font;
  for (int h : {0, -1, -500}) {
    EXPECT_EQ(ttf_set_height(body_font, h), -1) << h;
    EXPECT_EQ(body_font->height, before.height);
    EXPECT_EQ(body_font->pixel_size, before.pixel_size);
    EXPECT_EQ(body_font->ascender, before.ascender);
    EXPECT_TRUE(body_font->glyphs[glyph].cached);
  }
}

// Every height keeps its own glyph cache: going back to a height finds its glyphs still rendered,
// and a height never used before starts empty.
TEST(TtfSizes, EachHeightKeepsItsOwnGlyphs) {
  TtfFont* font = ttf_load("gamedata/GenR1.ttf");
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(ttf_set_height(font, 40), 0);
  ttf_text_width(font, "Ab");
  int a = ttf_glyph_index(font, 'A'), b = ttf_glyph_index(font, 'b');
  const unsigned char* pixels_at_40 = font->glyphs[a].aa_pixels;
  int width_at_40 = font->glyphs[a].aa_width, ascender_at_40 = font->ascender;
  EXPECT_EQ(ttf_set_height(font, ttf_height(font)), 0);
  EXPECT_TRUE(font->glyphs[a].cached);
  EXPECT_TRUE(font->glyphs[b].cached);
  EXPECT_NE(pixels_at_40, nullptr);

  ASSERT_EQ(ttf_set_height(font, 41), 0);
  EXPECT_FALSE(font->glyphs[a].cached);
  EXPECT_EQ(font->glyphs[a].aa_pixels, nullptr);
  ttf_text_width(font, "A");
  EXPECT_TRUE(font->glyphs[a].cached);
  EXPECT_EQ(static_cast<int>(face_of(font)->size->metrics.y_ppem), font->pixel_size);

  ASSERT_EQ(ttf_set_height(font, 40), 0);
  EXPECT_TRUE(font->glyphs[a].cached);
  EXPECT_TRUE(font->glyphs[b].cached);
  EXPECT_EQ(font->glyphs[a].aa_pixels, pixels_at_40);
  EXPECT_EQ(font->glyphs[a].aa_width, width_at_40);
  EXPECT_EQ(font->ascender, ascender_at_40);
  EXPECT_EQ(static_cast<int>(face_of(font)->size->metrics.y_ppem), font->pixel_size);

  ttf_clear_cache(font);  // every height's images go
  EXPECT_FALSE(font->glyphs[a].cached);
  EXPECT_EQ(font->glyphs[a].aa_pixels, nullptr);
  EXPECT_EQ(font->glyphs[a].mono_pixels, nullptr);
  ASSERT_EQ(ttf_set_height(font, 41), 0);
  EXPECT_FALSE(font->glyphs[a].cached);
  EXPECT_EQ(font->cache_bytes, 0);
}

// A glyph drawn at a height after many other heights is the glyph a font used at that height
// alone draws: sizes do not disturb each other's hinting.
TEST(TtfSizes, GlyphsMatchAFontThatNeverChangedHeight) {
  TtfFont* busy = ttf_load("gamedata/Mordane.ttf");
  ASSERT_NE(busy, nullptr);
  for (int h : {27, 60, 80, 30, 120, 27, 50}) {
    ASSERT_EQ(ttf_set_height(busy, h), 0);
    ttf_text_width(busy, "Pipwold 123");
  }
  for (int h : {27, 60, 80, 30, 120, 50}) {
    TtfFont* alone = ttf_load("gamedata/Mordane.ttf");
    ASSERT_NE(alone, nullptr);
    ASSERT_EQ(ttf_set_height(alone, h), 0);
    ASSERT_EQ(ttf_set_height(busy, h), 0);
    EXPECT_EQ(busy->ascender, alone->ascender) << h;
    for (char c : std::string("Pipwold 123")) {
      const GlyphCacheEntry& x = glyph_of(busy, c);
      const GlyphCacheEntry& y = glyph_of(alone, c);
      ASSERT_EQ(x.aa_width, y.aa_width) << h << c;
      ASSERT_EQ(x.aa_height, y.aa_height) << h << c;
      EXPECT_EQ(x.advance_x, y.advance_x) << h << c;
      EXPECT_EQ(x.aa_top, y.aa_top) << h << c;
      size_t bytes = static_cast<size_t>(x.aa_width) * x.aa_height;
      if (bytes) {
        EXPECT_EQ(memcmp(x.aa_pixels, y.aa_pixels, bytes), 0) << h << c;
      }
    }
  }
}

// No pixel size reaches a height this large (FreeType stops at 65535): the search fails and the
// font keeps its size, both in its fields and on the face.
TEST_F(TextTest, TtfHeightBeyondAnySizeFailsAndRestoresTheSize) {
  ASSERT_EQ(ttf_set_height(body_font, 33), 0);
  int pixel_size = body_font->pixel_size, ascender = body_font->ascender;
  EXPECT_EQ(ttf_set_height(body_font, 1000000), -1);
  EXPECT_EQ(ttf_height(body_font), 33);
  EXPECT_EQ(body_font->pixel_size, pixel_size);
  EXPECT_EQ(body_font->ascender, ascender);
  EXPECT_EQ(static_cast<int>(face_of(body_font)->size->metrics.y_ppem), pixel_size);
}

// The pixel-size search on made-up faces: real height as a function of the pixel size n.
struct SearchCase {
  const char* what;
  int height;
  int (*real_at)(int n);
  int expected;
};

const SearchCase kSearchCases[] = {
    {"exact at the first try", 30, [](int n) { return n; }, 30},
    {"exact below", 30, [](int n) { return n + n / 5; }, 25},
    {"down: first size below", 31, [](int n) { return 2 * n; }, 15},
    {"exact above", 20, [](int n) { return n - 5; }, 25},
    {"up: size before the first one above", 20, [](int n) { return 2 * n - 25; }, 22},
    {"refused at once", 20, [](int) { return -1; }, -1},
    {"refused during the search", 20, [](int n) { return n > 22 ? -1 : n / 2; }, -1},
    {"would go below size 1", 5, [](int) { return 1000; }, -1},
    {"never reaches the height going up", 20, [](int) { return 1; }, -1},
};

TEST(TtfPixelSizeSearch, TableOfMadeUpFaces) {
  for (const SearchCase& c : kSearchCases)
    EXPECT_EQ(ttf_find_pixel_size(c.height, c.real_at), c.expected) << c.what;
}

// The upward search has no natural end on a face that never gets tall enough: it gives up after
// 4 × h + 64 sizes.
TEST(TtfPixelSizeSearch, UpwardSearchIsCapped) {
  for (int h : {1, 20, 120}) {
    long long calls = 0;
    EXPECT_EQ(ttf_find_pixel_size(h, [&](int) { ++calls; return 0; }), -1);
    EXPECT_EQ(calls, 4LL * h + 64);
    EXPECT_EQ(ttf_height_search_limit(h), 4LL * h + 64);
  }
}

TEST_F(TextTest, TtfSpacingIsClamped) {
  const int cases[][2] = {{-5, 0}, {0, 0}, {7, 7}, {4096, 4096}, {5000, 4096}};
  for (auto& c : cases) {
    ttf_set_spacing(body_font, c[0]);
    EXPECT_EQ(body_font->spacing, c[1]) << c[0];
  }
}

TEST(TtfBackground, SetReturnsThePreviousValue) {
  int original = ttf_set_background(-1);
  EXPECT_EQ(ttf_set_background(12345), -1);
  EXPECT_EQ(ttf_set_background(original), 12345);
}

// ---- measuring ------------------------------------------------------------------------------

TEST_F(TextTest, TtfWidthIsSumOfAdvancesPlusSpacing) {
  ASSERT_EQ(ttf_set_height(body_font, 30), 0);
  EXPECT_EQ(ttf_text_width(body_font, ""), 0);
  int expected = glyph_of(body_font, 'P').advance_x + glyph_of(body_font, 'i').advance_x +
                 glyph_of(body_font, 'p').advance_x;
  EXPECT_EQ(ttf_text_width(body_font, "Pip"), expected);
  ttf_set_spacing(body_font, 5);
  EXPECT_EQ(ttf_text_width(body_font, "Pip"), expected + 15);
}

// The body font's combining marks have zero advance, and such a glyph adds no spacing.
TEST_F(TextTest, TtfWidthZeroAdvanceGlyphAddsNoSpacing) {
  ASSERT_EQ(ttf_set_height(body_font, 30), 0);
  ASSERT_EQ(glyph_of(body_font, 0x301).advance_x, 0) << "U+0301 should be a combining mark";
  int a_advance = glyph_of(body_font, 'A').advance_x;
  ttf_set_spacing(body_font, 9);
  EXPECT_EQ(ttf_text_width(body_font, "A\xCC\x81\xCC\x81"), a_advance + 9);  // A and two acutes
}

// ---- the glyph index guard and unloadable glyphs --------------------------------------------

// A face without a character map takes codes as glyph indices; codes past its glyph count have no
// cache entry and neither draw nor advance.
TEST_F(TextTest, TtfCodeBeyondGlyphCountDrawsAndAdvancesNothing) {
  const char* beyond = "\xF0\x90\x80\x80";  // U+10000
  int width = -1;
  BitmapPtr canvas = filled_bitmap(200, 100, kBlue());
  without_charmap(body_font, [&] {
    EXPECT_EQ(ttf_glyph_index(body_font, 'A'), 'A');
    EXPECT_EQ(ttf_glyph_index(body_font, body_font->glyph_count - 1), body_font->glyph_count - 1);
    EXPECT_EQ(ttf_glyph_index(body_font, body_font->glyph_count), -1);
    EXPECT_EQ(ttf_glyph(body_font, body_font->glyph_count), nullptr);
    EXPECT_EQ(ttf_glyph(body_font, -1), nullptr);
    width = ttf_text_width(body_font, beyond);
    ttf_draw_bg(canvas.get(), body_font, beyond, 10, 10, kYellow(), -1);
    ttf_draw_mono_bg(canvas.get(), body_font, beyond, 10, 10, kYellow(), kBlack());
  });
  EXPECT_EQ(width, 0);
  EXPECT_EQ(changed_bounds(canvas.get(), kBlue()).right, -1);
}

TEST_F(TextTest, TtfControlCharactersDrawAndAdvanceNothing) {
  // "Ready to fight!\n" and the winning sentence end in a line feed: no box may show for it.
  ASSERT_EQ(ttf_set_height(body_font, 30), 0);
  EXPECT_EQ(ttf_text_width(body_font, "fight!\n"), ttf_text_width(body_font, "fight!"));
  EXPECT_EQ(ttf_text_width(body_font, "\t\r\x7f"), 0);
  BitmapPtr canvas = filled_bitmap(200, 100, kBlue());
  ttf_draw_bg(canvas.get(), body_font, "\n\t", 10, 10, kYellow(), -1);
  ttf_draw_mono_bg(canvas.get(), body_font, "\n\t", 10, 10, kYellow(), -1);
  EXPECT_EQ(changed_bounds(canvas.get(), kBlue()).right, -1);
}

TEST_F(TextTest, TtfGlyphThatCannotBeLoadedIsEmptyWithNoAdvance) {
  ASSERT_EQ(ttf_set_height(body_font, 30), 0);
  int index = ttf_glyph_index(body_font, 'W');
  FT_Face face = face_of(body_font);
  FT_Size size = face->size;
  face->size = nullptr;  // FT_Load_Glyph refuses every glyph now
  ttf_cache_glyph(body_font, index);
  face->size = size;
  const GlyphCacheEntry& g = body_font->glyphs[index];
  EXPECT_TRUE(g.cached);
  EXPECT_EQ(g.has_aa, 0);
  EXPECT_EQ(g.has_mono, 0);
  EXPECT_EQ(g.advance_x, 0);
  EXPECT_EQ(ttf_text_width(body_font, "W"), 0);
  ttf_clear_cache(body_font);
  EXPECT_GT(ttf_text_width(body_font, "W"), 0);
}

// ---- drawing --------------------------------------------------------------------------------

// Every pixel of a drawn glyph, against its coverage value.
template <typename Check>
void for_each_coverage_pixel(TtfFont* font, int code, int x, int y, Check check) {
  const GlyphCacheEntry& g = glyph_of(font, code);
  ASSERT_TRUE(g.has_aa);
  for (int r = 0; r < g.aa_height; ++r)
    for (int c = 0; c < g.aa_width; ++c)
      check(x + g.aa_left + c, y + font->ascender - g.aa_top + r, g.aa_pixels[r * g.aa_width + c]);
}

int blended(int text, int under, int a) { return under + (text - under) * a / 255; }

TEST_F(TextTest, TtfTranslucentPixelsFollowCoverage) {
  ASSERT_EQ(ttf_set_height(heading_font, 80), 0);
  BitmapPtr canvas = filled_bitmap(200, 120, kBlue());
  ttf_draw(canvas.get(), heading_font, "O", 20, 10, kYellow());
  int partial = 0;
  for_each_coverage_pixel(heading_font, 'O', 20, 10, [&](int px, int py, int a) {
    Rgb got = pixel_at(canvas.get(), px, py);
    if (a == 0) {
      EXPECT_EQ(got, (Rgb{0, 0, 200}));
    } else if (a == 255) {
      EXPECT_EQ(got, (Rgb{255, 255, 0}));
    } else {
      ++partial;
      EXPECT_NEAR(got.r, blended(255, 0, a), 2) << a;
      EXPECT_NEAR(got.b, blended(0, 200, a), 2) << a;
    }
  });
  EXPECT_GT(partial, 0);
}

TEST_F(TextTest, TtfOpaquePixelsComeFromTheRampOverTheBox) {
  ASSERT_EQ(ttf_set_height(heading_font, 80), 0);
  BitmapPtr canvas = filled_bitmap(200, 120, kBlue());
  const int x = 20, y = 10;
  ttf_draw_bg(canvas.get(), heading_font, "O", x, y, kWhite(), kBlack());
  for_each_coverage_pixel(heading_font, 'O', x, y, [&](int px, int py, int a) {
    // Black to white: each component is (0 × 256 + a × 256) >> 8, so exactly a.
    EXPECT_EQ(pixel_at(canvas.get(), px, py), (Rgb{a, a, a}));
  });
  int w = ttf_text_width(heading_font, "O");
  EXPECT_EQ(pixel_at(canvas.get(), x, y), (Rgb{0, 0, 0}));
  EXPECT_EQ(pixel_at(canvas.get(), x + w - 1, y + 79), (Rgb{0, 0, 0}));
  EXPECT_EQ(pixel_at(canvas.get(), x + w, y), (Rgb{0, 0, 200}));
  EXPECT_EQ(pixel_at(canvas.get(), x, y + 80), (Rgb{0, 0, 200}));
}

// Dark text on a light box: the ramp's last step falls one short of the text colour, as the ramp
// formula gives; the game draws no such text (its text is translucent).
TEST_F(TextTest, TtfOpaqueRampDownwardEndsOneAboveTextColour) {
  ASSERT_EQ(ttf_set_height(heading_font, 80), 0);
  BitmapPtr canvas = filled_bitmap(200, 120, kBlue());
  ttf_draw_bg(canvas.get(), heading_font, "O", 20, 10, kBlack(), kWhite());
  bool seen_full = false;
  for_each_coverage_pixel(heading_font, 'O', 20, 10, [&](int px, int py, int a) {
    int expected = (255 * 256 + a * (0 - 255 + 1)) >> 8;
    EXPECT_EQ(pixel_at(canvas.get(), px, py), (Rgb{expected, expected, expected}));
    if (a == 255) seen_full = true;
  });
  EXPECT_TRUE(seen_full);
}

TEST_F(TextTest, TtfEmptyTextDrawsNothingInEitherMode) {
  BitmapPtr canvas = filled_bitmap(100, 60, kBlue());
  ttf_draw_bg(canvas.get(), body_font, "", 10, 10, kWhite(), -1);
  ttf_draw_bg(canvas.get(), body_font, "", 10, 10, kWhite(), kBlack());
  ttf_draw_mono_bg(canvas.get(), body_font, "", 10, 10, kWhite(), kBlack());
  EXPECT_EQ(changed_bounds(canvas.get(), kBlue()).right, -1);
}

TEST_F(TextTest, TtfTranslucentDrawLeavesSolidMode) {
  ASSERT_EQ(ttf_set_height(body_font, 30), 0);
  BitmapPtr canvas = filled_bitmap(200, 60, kBlack());
  drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
  set_trans_blender(0, 0, 0, 100);
  ttf_draw(canvas.get(), body_font, "Pip", 10, 10, kWhite());
  putpixel(canvas.get(), 150, 50, kWhite());
  EXPECT_EQ(pixel_at(canvas.get(), 150, 50), (Rgb{255, 255, 255}));
}

TEST_F(TextTest, TtfMonoPixelsAreInkedBitsOnly) {
  ASSERT_EQ(ttf_set_height(heading_font, 60), 0);
  BitmapPtr canvas = filled_bitmap(200, 100, kBlue());
  ttf_draw_mono_bg(canvas.get(), heading_font, "A", 20, 10, kYellow(), -1);
  const GlyphCacheEntry& g = glyph_of(heading_font, 'A');
  ASSERT_TRUE(g.has_mono);
  int inked = 0;
  for (int r = 0; r < g.mono_height; ++r)
    for (int c = 0; c < g.mono_width; ++c) {
      bool ink = g.mono_pixels[r * g.mono_width + c] != 0;
      inked += ink;
      Rgb got = pixel_at(canvas.get(), 20 + g.mono_left + c, 10 + heading_font->ascender - g.mono_top + r);
      EXPECT_EQ(got, ink ? (Rgb{255, 255, 0}) : (Rgb{0, 0, 200}));
    }
  EXPECT_GT(inked, 0);
}

TEST_F(TextTest, TtfMonoCentredUsesHalfTheWidth) {
  ASSERT_EQ(ttf_set_height(body_font, 30), 0);
  BitmapPtr a = filled_bitmap(400, 60, kBlack()), b = filled_bitmap(400, 60, kBlack());
  int w = ttf_text_width(body_font, "Pipwold");
  ttf_draw_mono_centred(a.get(), body_font, "Pipwold", 200, 10, kWhite());
  ttf_draw_mono_bg(b.get(), body_font, "Pipwold", 200 - w / 2, 10, kWhite(), -1);
  EXPECT_EQ(differing_pixels(a.get(), b.get()), 0);
  EXPECT_NE(changed_bounds(a.get(), kBlack()).right, -1);
}

struct ClipCase {
  const char* what;
  int x, y;
  bool rejected;
};

// Clip rectangle (50, 40)-(149, 99): Allegro keeps cl 50, ct 40, cr 150, cb 100. The lines on the
// bounds themselves are not rejected (their glyphs get rendered) but every pixel of them is clipped.
const ClipCase kClipCases[] = {
    {"x right of clip right", 151, 50, true},
    {"x on clip right", 150, 50, false},
    {"y below clip bottom", 60, 101, true},
    {"y on clip bottom", 60, 100, false},
    {"line ends above clip top", 60, 40 - 31, true},
    {"line ends on clip top", 60, 40 - 30, false},
};

TEST_F(TextTest, TtfLineOutsideClipDrawsNothingNotEvenTheBox) {
  ASSERT_EQ(ttf_set_height(body_font, 30), 0);
  for (const ClipCase& c : kClipCases) {
    BitmapPtr canvas = filled_bitmap(300, 200, kBlue());
    set_clip_rect(canvas.get(), 50, 40, 149, 99);
    ttf_clear_cache(body_font);  // a rejected line renders nothing either
    ttf_draw_bg(canvas.get(), body_font, "Pip", c.x, c.y, kWhite(), kBlack());
    ttf_draw_mono_bg(canvas.get(), body_font, "Pip", c.x, c.y, kWhite(), kBlack());
    set_clip_rect(canvas.get(), 0, 0, 299, 199);
    EXPECT_EQ(changed_bounds(canvas.get(), kBlue()).right, -1) << c.what;
    EXPECT_EQ(body_font->glyphs[ttf_glyph_index(body_font, 'P')].cached == 0, c.rejected) << c.what;
  }
}

TEST_F(TextTest, TtfDrawingStopsAtFirstGlyphPastClipRight) {
  ASSERT_EQ(ttf_set_height(body_font, 31), 0);
  ASSERT_EQ(ttf_set_height(body_font, 30), 0);
  BitmapPtr canvas = filled_bitmap(300, 100, kBlue());
  int a = glyph_of(body_font, 'A').advance_x;
  set_clip_rect(canvas.get(), 0, 0, 10 + a - 2, 99);  // cr = 10 + a - 1: the pen after "A" lies past it
  ttf_clear_cache(body_font);
  ttf_draw(canvas.get(), body_font, "AZ", 10, 10, kWhite());
  EXPECT_TRUE(body_font->glyphs[ttf_glyph_index(body_font, 'A')].cached);
  EXPECT_FALSE(body_font->glyphs[ttf_glyph_index(body_font, 'Z')].cached);
  set_clip_rect(canvas.get(), 0, 0, 10 + a - 1, 99);  // cr = 10 + a: the pen on it still draws
  ttf_clear_cache(body_font);
  ttf_draw(canvas.get(), body_font, "AZ", 10, 10, kWhite());
  EXPECT_TRUE(body_font->glyphs[ttf_glyph_index(body_font, 'Z')].cached);
}

// A string 101 pixels wide centred on x = 400 starts at x = 350.
TEST_F(TextTest, TtfCentredStartsHalfTheWidthLeft) {
  ASSERT_EQ(ttf_set_height(body_font, 30), 0);
  ttf_set_spacing(body_font, 101 - glyph_of(body_font, 'H').advance_x);
  ASSERT_EQ(ttf_text_width(body_font, "H"), 101);
  BitmapPtr centred = filled_bitmap(800, 60, kBlack()), placed = filled_bitmap(800, 60, kBlack());
  ttf_draw_centred(centred.get(), body_font, "H", 400, 10, kWhite());
  ttf_draw_bg(placed.get(), body_font, "H", 350, 10, kWhite(), -1);
  EXPECT_EQ(differing_pixels(centred.get(), placed.get()), 0);
  EXPECT_EQ(changed_bounds(centred.get(), kBlack()).left, 350 + glyph_of(body_font, 'H').aa_left);
}

// "H" stands on the baseline: its lowest inked row is the one just above y + ascender.
TEST_F(TextTest, TtfBaselineLiesOneAscenderBelowY) {
  for (int h : {20, 30, 80}) {
    ASSERT_EQ(ttf_set_height(heading_font, h), 0);
    const GlyphCacheEntry& g = glyph_of(heading_font, 'H');
    ASSERT_EQ(g.aa_top, g.aa_height) << "H should have no descent";
    BitmapPtr canvas = filled_bitmap(200, 200, kBlack());
    ttf_draw(canvas.get(), heading_font, "H", 10, 30, kWhite());
    Bounds ink = changed_bounds(canvas.get(), kBlack());
    EXPECT_EQ(ink.bottom, 30 + heading_font->ascender - 1) << h;
    EXPECT_EQ(ink.top, 30 + heading_font->ascender - g.aa_top) << h;
  }
}

TEST_F(TextTest, TtfDrawCachesBothImageKinds) {
  ASSERT_EQ(ttf_set_height(body_font, 31), 0);
  BitmapPtr canvas = filled_bitmap(100, 60, kBlack());
  ttf_draw(canvas.get(), body_font, "g", 10, 10, kWhite());
  const GlyphCacheEntry& g = body_font->glyphs[ttf_glyph_index(body_font, 'g')];
  EXPECT_TRUE(g.cached);
  EXPECT_TRUE(g.has_aa);
  EXPECT_TRUE(g.has_mono);
  EXPECT_GT(g.advance_x, 0);
  EXPECT_EQ(g.advance_y, 0);
}

// A font that failed to load (null) or a null text measures 0 and draws nothing.
TEST(TtfNull, NullFontOrTextIsHarmless) {
  BitmapPtr canvas = filled_bitmap(50, 50, kBlack());
  EXPECT_EQ(ttf_set_height(nullptr, 20), -1);
  EXPECT_EQ(ttf_height(nullptr), 0);
  EXPECT_EQ(ttf_text_width(nullptr, "Pip"), 0);
  ttf_draw(canvas.get(), nullptr, "Pip", 0, 0, kWhite());
  ttf_draw_centred(canvas.get(), nullptr, "Pip", 25, 0, kWhite());
  ttf_draw_mono_centred(canvas.get(), nullptr, "Pip", 25, 0, kWhite());
  draw_text_box(canvas.get(), nullptr, "Pip pip", 0, 0, 50, 600, kWhite());
  ASSERT_TRUE(load_test_fonts());
  EXPECT_EQ(ttf_text_width(body_font, nullptr), 0);
  ttf_draw_bg(canvas.get(), body_font, nullptr, 0, 0, kWhite(), kWhite());
  draw_text_box(canvas.get(), body_font, nullptr, 0, 0, 50, 600, kWhite());
  EXPECT_EQ(changed_bounds(canvas.get(), kBlack()).right, -1);
}
