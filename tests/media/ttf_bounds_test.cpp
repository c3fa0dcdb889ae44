// ttf_bounds_test.cpp -- hostile fonts (tools/make-font-fixtures.py) are refused or bounded, the
// glyph cache stays within its byte and size caps, and text written straight into 32-bit rows
// blends exactly as Allegro's putpixel does.
#include <cstdlib>
#include <string>

#include "media/text_test_support.h"

namespace {

bool problem_names(const std::string& path) {
  for (const LoadProblem& p : load_problems())
    if (p.file == path && p.severity == LoadSeverity::CannotStart) return true;
  return false;
}

struct FontCase {
  const char* file;
  bool loads;
  bool reported;  // refused by the game's own check, with a line; FreeType's refusals say nothing
  const char* what;
};

const FontCase kFontCases[] = {
    {"media/tiny_square.ttf", true, false, "16 units to the em, glyphs within the em: only small"},
    {"media/huge_outline.ttf", false, true, "a 250-em glyph, and a bounding box that says so"},
    {"media/lying_box.ttf", true, false, "a 250-em glyph behind a 1-em bounding box (bounded per glyph)"},
    {"media/coarse_unit.ttf", false, false, "8 units to the em: FreeType itself refuses the face"},
};

}  // namespace

TEST(TtfHostileFonts, AbsurdMetricsAreRefusedWithALineNamingTheFont) {
  for (const FontCase& c : kFontCases) {
    std::string path = fixture_path(c.file);
    clear_load_problems();
    TtfFont* font = ttf_load(path.c_str());
    EXPECT_EQ(font != nullptr, c.loads) << c.what;
    EXPECT_EQ(problem_names(path), c.reported) << c.what;
  }
  clear_load_problems();
}

TEST(TtfHostileFonts, TinyDesignUnitStillDrawsItsGlyph) {
  TtfFont* font = ttf_load(fixture_path("media/tiny_square.ttf").c_str());
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(ttf_set_height(font, 32), 0);  // 16 units of line: 2 pixels a unit
  const GlyphCacheEntry* g = ttf_glyph(font, ttf_glyph_index(font, 'A'));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->aa_width, 24);
  EXPECT_EQ(g->advance_x, 32);
  BitmapPtr canvas = filled_bitmap(100, 60, makecol(0, 0, 0));
  ttf_draw(canvas.get(), font, "A", 10, 10, makecol(255, 255, 255));
  EXPECT_EQ(pixel_at(canvas.get(), 22, 10 + font->ascender - 12), (Rgb{255, 255, 255}));
}

// The lying font's square would be 7,500 pixels wide at height 30: no glyph image passes the
// bound, the pen moves at most the bound per glyph, and nothing is drawn.
TEST(TtfHostileFonts, GlyphsLargerThanTheBoundGetNoImage) {
  TtfFont* font = ttf_load(fixture_path("media/lying_box.ttf").c_str());
  ASSERT_NE(font, nullptr);
  for (int h : {20, 30, 60, 120}) {
    ASSERT_EQ(ttf_set_height(font, h), 0) << h;
    BitmapPtr canvas = filled_bitmap(300, 150, makecol(0, 0, 0));
    ttf_draw(canvas.get(), font, "Pipwold", 0, 0, makecol(255, 255, 255));
    ttf_draw_mono_centred(canvas.get(), font, "Pipwold", 150, 0, makecol(255, 255, 255));
    EXPECT_EQ(changed_bounds(canvas.get(), makecol(0, 0, 0)).right, -1) << h;
    const GlyphCacheEntry* g = ttf_glyph(font, ttf_glyph_index(font, 'P'));
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->has_aa || g->has_mono) << h;
    EXPECT_LE(g->advance_x, ttf_glyph_image_limit(font->pixel_size)) << h;
    EXPECT_LE(ttf_text_width(font, "Pipwold"), 7 * ttf_glyph_image_limit(font->pixel_size)) << h;
  }
  EXPECT_EQ(font->cache_bytes, 0);
}

TEST(TtfCacheBounds, GlyphBytesAndSizesStayWithinTheirCaps) {
  TtfFont* font = ttf_load("gamedata/GenR1.ttf");
  ASSERT_NE(font, nullptr);
  for (int h : {110, 115, 120}) {
    ASSERT_EQ(ttf_set_height(font, h), 0);
    for (int g = 0; g < font->glyph_count; ++g) {
      ttf_cache_glyph(font, g);
      ASSERT_LE(font->cache_bytes, TTF_CACHE_MAX_BYTES);
    }
  }
  EXPECT_GT(font->cache_bytes, 0);
  for (int h = 20; h < 20 + 2 * TTF_MAX_SIZES; ++h) {
    ASSERT_EQ(ttf_set_height(font, h), 0);
    ttf_text_width(font, "Pip");
  }
  // The first heights were dropped to make room; asking for one again renders it afresh.
  ASSERT_EQ(ttf_set_height(font, 20), 0);
  EXPECT_FALSE(font->glyphs[ttf_glyph_index(font, 'P')].cached);
  EXPECT_GT(ttf_text_width(font, "Pip"), 0);
}

// Every alpha Allegro blends with, over edge and random colours (the destination's top byte too,
// which Allegro's arithmetic carries): the direct blend is putpixel's, bit for bit.
TEST(TtfDirectPixels, BlendIsAllegroTranslucentPutpixel) {
  BitmapPtr pixel(create_bitmap(1, 1));
  const unsigned edges[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
  srand(12);
  int mismatches = 0;
  for (int alpha = 1; alpha < 255; ++alpha) {
    for (int i = 0; i < 1296 + 2000; ++i) {
      uint32_t colour, under;
      if (i < 1296) {
        colour = edges[i % 6] << 16 | edges[i / 6 % 6] << 8 | edges[i / 36 % 6];
        under = edges[i / 216 % 6] * 0x010101u ^ edges[i % 6] << 8;
      } else {
        colour = (static_cast<uint32_t>(rand()) << 8 ^ static_cast<uint32_t>(rand())) & 0xFFFFFF;
        under = static_cast<uint32_t>(rand()) << 16 ^ static_cast<uint32_t>(rand());
      }
      solid_mode();
      reinterpret_cast<uint32_t*>(pixel->line[0])[0] = under;
      drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
      set_trans_blender(0, 0, 0, alpha);
      putpixel(pixel.get(), 0, 0, static_cast<int>(colour));
      uint32_t expected = reinterpret_cast<uint32_t*>(pixel->line[0])[0];
      if (ttf_blend_trans32(colour, under, alpha) != expected && ++mismatches < 5)
        ADD_FAILURE() << "alpha " << alpha << " colour " << std::hex << colour << " over " << under;
    }
  }
  solid_mode();
  EXPECT_EQ(mismatches, 0);
}

// Text drawn into a 32-bit memory bitmap (direct rows) equals text drawn into a 24-bit one
// (putpixel), pixel for pixel, for every drawing call, also through a clip rectangle.
TEST(TtfDirectPixels, DirectRowsDrawWhatPutpixelDraws) {
  ASSERT_TRUE(load_test_fonts());
  ASSERT_EQ(ttf_set_height(body_font, 30), 0);
  // Allegro's packed blend carries between channels, so both depths need the same channel order.
  const int r24 = _rgb_r_shift_24, b24 = _rgb_b_shift_24;
  _rgb_r_shift_24 = _rgb_r_shift_32;
  _rgb_b_shift_24 = _rgb_b_shift_32;
  BitmapPtr direct(create_bitmap_ex(32, 260, 80));
  BitmapPtr plain(create_bitmap_ex(24, 260, 80));
  for (BITMAP* b : {direct.get(), plain.get()}) {
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 260; ++x)
        putpixel(b, x, y, makecol_depth(bitmap_color_depth(b), x & 255, y * 3, (x * y) & 255));
    set_clip_rect(b, 3, 4, 250, 70);
    ttf_draw(b, body_font, "Pipwold gl", -5, 2, makecol_depth(bitmap_color_depth(b), 250, 240, 10));
    ttf_draw_mono_centred(b, body_font, "Ring", 130, 40, makecol_depth(bitmap_color_depth(b), 60, 40, 2));
    ttf_draw_bg(b, body_font, "Opaque", 150, 45, makecol_depth(bitmap_color_depth(b), 255, 255, 255),
                makecol_depth(bitmap_color_depth(b), 20, 30, 40));
  }
  int differing = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 260; ++x) {
      int a = getpixel(direct.get(), x, y), b = getpixel(plain.get(), x, y);
      if (getr32(a) != getr24(b) || getg32(a) != getg24(b) || getb32(a) != getb24(b)) {
        if (++differing < 5) ADD_FAILURE() << x << "," << y << " " << std::hex << a << " " << b;
      }
    }
  _rgb_r_shift_24 = r24;
  _rgb_b_shift_24 = b24;
  EXPECT_EQ(differing, 0);
}
