// ttf_text.cpp -- TrueType text through FreeType: fonts sized by real height, a glyph cache per
// height, and anti-aliased (translucent or opaque) and one-bit drawing onto Allegro bitmaps.
#include <allegro.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_SIZES_H
// _drawing_mode, Allegro's own variable: a solid write may skip putpixel only in solid mode. Its
// name and meaning are checked for the release the code was written against.
#if ALLEGRO_VERSION != 4 || ALLEGRO_SUB_VERSION != 4 || ALLEGRO_WIP_VERSION != 3
#error "The text reads Allegro 4.4.3's private _drawing_mode: check it for this Allegro and update ttf_text.cpp"
#endif
#include <allegro/internal/aintern.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "media/media.h"

// One height of a font: its FreeType size and its own glyph cache.
struct TtfSizeSlot {
  int height;  // the real height asked for; 0 for the face's own size before any height is set
  // The value given to FT_Set_Pixel_Sizes that yields this height. It can differ from height,
  // because a font's ascender plus descender is seldom equal to its nominal size.
  int pixel_size;
  int ascender;
  FT_Size size;
  // An array of glyph_count entries indexed by glyph number. It comes from calloc and must go back
  // through free, after clear_slot has released the images inside it.
  GlyphCacheEntry* glyphs;
  // The table's clock when use_slot last picked this slot; the smallest value marks the slot to
  // drop.
  unsigned long last_used;
};

// All sizes of one font. The font's own height, pixel_size, ascender and glyphs are copies of
// slots[current], refreshed by use_slot, so a change to the current slot must be followed by that
// call.
struct TtfSizeTable {
  std::vector<TtfSizeSlot> slots;
  int current = 0;
  unsigned long clock = 0;
};

// The background used by the drawing calls that take none as an argument. A negative value leaves
// the bitmap showing between the letters; zero and above is a colour painted behind the line.
int text_background = 0;
TtfFont* heading_font = nullptr;
TtfFont* body_font = nullptr;

namespace {

FT_Library library = nullptr;
bool engine_ready = false;
std::string load_problem;

// Every height the screens draw at, and letters of the kind every screen shows.
constexpr int SAMPLE_HEIGHTS[] = {20, 30, 50};
constexpr const char* SAMPLE_LETTERS = "Pipwold";

// Draws in white with background -1, because a painted background box could otherwise be mistaken
// for ink. One non-zero pixel is enough.
bool draws_pixels(TtfFont* font, BITMAP* sample, const char* text) {
  clear_bitmap(sample);
  ttf_draw_bg(sample, font, text, 0, 0, makecol(255, 255, 255), -1);
  for (int y = 0; y < sample->h; ++y)
    for (int x = 0; x < sample->w; ++x)
      if (getpixel(sample, x, y) != 0) return true;
  return false;
}

constexpr int MAX_SPACING = 4096;
// FreeType clamps larger pixel sizes to this, so searching above it finds nothing new.
constexpr int MAX_PIXEL_SIZE = 0xFFFF;

FT_Face face_of(const TtfFont* font) { return reinterpret_cast<FT_Face>(font->face); }

// FreeType gives these metrics in 64ths of a pixel, and the descender is normally negative, hence
// the shift and the absolute values. An ascender of 1200 and a descender of -300 give 18 + 5 = 23
// pixels.
int real_height_of(FT_Face face) {
  const FT_Size_Metrics& m = face->size->metrics;
  return std::abs(static_cast<int>(m.ascender >> 6)) + std::abs(static_cast<int>(m.descender >> 6));
}

// Counts one byte per pixel of the images still held. A null image counts nothing, so the size has
// to be taken before free_glyph_images runs, as clear_slot does.
long image_bytes(const GlyphCacheEntry& entry) {
  long bytes = 0;
  if (entry.mono_pixels) bytes += static_cast<long>(entry.mono_width) * entry.mono_height;
  if (entry.aa_pixels) bytes += static_cast<long>(entry.aa_width) * entry.aa_height;
  return bytes;
}

void free_glyph_images(GlyphCacheEntry& entry) {
  delete[] entry.mono_pixels;
  delete[] entry.aa_pixels;
  entry.mono_pixels = nullptr;
  entry.aa_pixels = nullptr;
}

// Null stands for both an empty image, such as a space, and a failed allocation. The drawing
// functions test the pointer and draw nothing in either case, while the glyph keeps its advance.
unsigned char* new_pixels(unsigned width, unsigned rows) {
  size_t count = static_cast<size_t>(width) * rows;
  if (count < 1) return nullptr;
  return new (std::nothrow) unsigned char[count];
}

// Renders a copy of the glyph in the given mode; null when the copy or the rendering fails or the
// result is not in the wanted pixel mode.
FT_BitmapGlyph render_copy(FT_Glyph glyph, FT_Render_Mode mode, unsigned char pixel_mode, FT_Glyph& copy) {
  // Set first so that the caller can test copy after any failure. Whatever copy holds on return
  // belongs to the caller, even when the result is null.
  copy = nullptr;
  if (FT_Glyph_Copy(glyph, &copy) != 0) return nullptr;
  // The last argument makes FreeType destroy the outline and put the bitmap in its place in copy.
  // A glyph that is already a bitmap cannot be rendered again, so it passes only if its pixel mode
  // happens to be the wanted one.
  if (copy->format != FT_GLYPH_FORMAT_BITMAP && FT_Glyph_To_Bitmap(&copy, mode, nullptr, 1) != 0)
    return nullptr;
  if (copy->format != FT_GLYPH_FORMAT_BITMAP) return nullptr;
  FT_BitmapGlyph bitmap = reinterpret_cast<FT_BitmapGlyph>(copy);
  return bitmap->bitmap.pixel_mode == pixel_mode ? bitmap : nullptr;
}

void make_mono_image(FT_Glyph glyph, GlyphCacheEntry& entry) {
  FT_Glyph copy;
  FT_BitmapGlyph image = render_copy(glyph, FT_RENDER_MODE_MONO, FT_PIXEL_MODE_MONO, copy);
  if (image) {
    const FT_Bitmap& b = image->bitmap;
    entry.has_mono = 1;
    entry.mono_width = b.width;
    entry.mono_height = b.rows;
    entry.mono_left = image->left;
    entry.mono_top = image->top;
    entry.mono_pixels = new_pixels(b.width, b.rows);
    for (unsigned r = 0; entry.mono_pixels && r < b.rows; ++r) {
      const unsigned char* src = b.buffer + static_cast<long>(r) * b.pitch;
      unsigned char* dst = entry.mono_pixels + static_cast<size_t>(r) * b.width;
      // Unpacks one bit per pixel, highest bit first, into one byte per pixel. Column 10 is read
      // from byte 1 with mask 0x80 >> 2 = 0x20; the stored byte is that masked bit, so readers
      // must test for non-zero and not for 1.
      for (unsigned c = 0; c < b.width; ++c) dst[c] = src[c >> 3] & (0x80 >> (c & 7));
    }
  }
  if (copy) FT_Done_Glyph(copy);
}

void make_coverage_image(FT_Glyph glyph, GlyphCacheEntry& entry) {
  FT_Glyph copy;
  FT_BitmapGlyph image = render_copy(glyph, FT_RENDER_MODE_NORMAL, FT_PIXEL_MODE_GRAY, copy);
  if (image) {
    const FT_Bitmap& b = image->bitmap;
    entry.has_aa = 1;
    entry.aa_width = b.width;
    entry.aa_height = b.rows;
    entry.aa_left = image->left;
    entry.aa_top = image->top;
    entry.aa_pixels = new_pixels(b.width, b.rows);
    // Fewer grey levels than 256 are stretched to the full range (none reported counts as 256).
    unsigned char factor = b.num_grays > 0 ? static_cast<unsigned char>(256 / b.num_grays) : 1;
    for (unsigned r = 0; entry.aa_pixels && r < b.rows; ++r) {
      // Source rows are pitch bytes apart, which may be more than the width, whereas the cached
      // copy is packed with no padding.
      const unsigned char* src = b.buffer + static_cast<long>(r) * b.pitch;
      unsigned char* dst = entry.aa_pixels + static_cast<size_t>(r) * b.width;
      memcpy(dst, src, b.width);
      // With 16 levels the factor is 16 and level 5 becomes 80; with 256 levels it is 1 and the
      // copied bytes stand.
      if (factor > 1)
        for (unsigned c = 0; c < b.width; ++c) dst[c] = static_cast<unsigned char>(dst[c] * factor);
    }
  }
  if (copy) FT_Done_Glyph(copy);
}

// A glyph with no advance gets no spacing either. That keeps marks that do not move the pen in
// place, and keeps the pen from drifting down when horizontal text has a zero vertical advance.
int pen_step(const TtfFont* font, int advance) { return advance != 0 ? advance + font->spacing : 0; }

// Top, bottom and right clip bounds as Allegro keeps them: a line wholly outside draws nothing.
bool line_rejected(const BITMAP* bitmap, const TtfFont* font, int x, int y) {
  // The left bound is not tested here, since a line that starts left of the clip can still run
  // into it.
  return y + font->height < bitmap->ct || y > bitmap->cb || x > bitmap->cr;
}

void fill_line_box(BITMAP* bitmap, TtfFont* font, const char* text, int x, int y, int background) {
  int w = ttf_text_width(font, text);
  // rectfill swaps reversed corners, so an empty box would still fill two columns
  if (w > 0) rectfill(bitmap, x, y, x + w - 1, y + font->height - 1, background);
}

// The finished colour for each coverage value from 0 to 255, used when the background is known and
// the destination need not be read.
struct Ramp {
  int colours[256];
};

void build_ramp(Ramp& ramp, int colour, int background) {
  int f[3] = {getr(colour), getg(colour), getb(colour)};
  int b[3] = {getr(background), getg(background), getb(background)};
  int step[3];
  // The extra 1 lets a rising channel reach its full value although the sum is divided by 256:
  // from 0 to 255 the step is 256, and coverage 255 gives 255 * 256 >> 8 = 255. Without it the
  // result would be 254.
  for (int k = 0; k < 3; ++k) step[k] = f[k] == b[k] ? 0 : f[k] - b[k] + 1;
  for (int i = 0; i < 256; ++i) {
    int c[3];
    for (int k = 0; k < 3; ++k) c[k] = (b[k] * 256 + i * step[k]) >> 8;
    ramp.colours[i] = makecol(c[0], c[1], c[2]);
  }
}

// The putpixel route for one pixel. Without a ramp it switches Allegro's drawing mode as it goes
// and leaves it switched; ttf_draw_bg sets solid mode again after the whole line.
void put_coverage(BITMAP* bitmap, int px, int py, int a, int colour, const Ramp* ramp) {
  if (a == 0) return;
  if (ramp) {
    putpixel(bitmap, px, py, ramp->colours[a]);
    return;
  }
  if (a == 255) {
    solid_mode();
  } else {
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    set_trans_blender(0, 0, 0, a);
  }
  putpixel(bitmap, px, py, colour);
}

// The rows and columns of an image at (left, top) that putpixel would write: inside the clip
// rectangle when clipping is on, and never outside the bitmap.
struct ImageSpan {
  int c0, c1, r0, r1;  // columns c0..c1-1 and rows r0..r1-1 of the image
};

ImageSpan visible_span(const BITMAP* bitmap, int left, int top, int width, int height) {
  int x0 = 0, y0 = 0, x1 = bitmap->w, y1 = bitmap->h;
  if (bitmap->clip) {
    x0 = std::max(x0, bitmap->cl);
    y0 = std::max(y0, bitmap->ct);
    x1 = std::min(x1, bitmap->cr);
    y1 = std::min(y1, bitmap->cb);
  }
  // Turns bitmap bounds into image columns and rows. A 10-pixel-wide image at left -3 on an
  // unclipped 640-pixel bitmap gets columns 3 to 9. When nothing is visible the end is not above
  // the start, and the callers' loops do not run.
  ImageSpan span{std::max(0, x0 - left), std::min(width, x1 - left), std::max(0, y0 - top),
                 std::min(height, y1 - top)};
  return span;
}

// Glyph pixels go straight into the rows of 32-bit memory bitmaps; anything else (the screen,
// other depths, a drawing mode set by someone else for a solid write) takes putpixel.
bool writes_directly(BITMAP* bitmap, bool solid_write) {
  // The drawing mode matters only for solid writes: the blended route computes its own mix and
  // would override the mode through putpixel as well.
  return is_memory_bitmap(bitmap) && bitmap_color_depth(bitmap) == 32 &&
         (!solid_write || _drawing_mode == DRAW_MODE_SOLID);
}

// Call only when writes_directly has agreed, because rows are addressed as 32-bit pixels with no
// further check. The span does the clipping that putpixel would have done.
void draw_coverage_direct(BITMAP* bitmap, const GlyphCacheEntry& g, int left, int top, int colour,
                          const Ramp* ramp) {
  const ImageSpan span = visible_span(bitmap, left, top, g.aa_width, g.aa_height);
  const uint32_t ink = static_cast<uint32_t>(colour);
  for (int r = span.r0; r < span.r1; ++r) {
    const unsigned char* coverage = g.aa_pixels + static_cast<size_t>(r) * g.aa_width;
    uint32_t* line = reinterpret_cast<uint32_t*>(bitmap->line[top + r]);
    for (int c = span.c0; c < span.c1; ++c) {
      const int a = coverage[c];
      if (a == 0) continue;
      uint32_t& pixel = line[left + c];
      if (ramp)
        pixel = static_cast<uint32_t>(ramp->colours[a]);
      else
        pixel = a == 255 ? ink : ttf_blend_trans32(ink, pixel, a);
    }
  }
}

void draw_coverage_glyph(BITMAP* bitmap, const TtfFont* font, const GlyphCacheEntry& g, int pen_x,
                         int pen_y, int colour, const Ramp* ramp) {
  if (!g.has_aa || !g.aa_pixels) return;
  int left = pen_x + g.aa_left;
  // The pen is at the top of the line, the baseline lies ascender pixels below it, and aa_top is
  // the image's height above the baseline. With pen_y 100, ascender 18 and aa_top 14 the image
  // starts at row 104.
  int top = pen_y + font->ascender - g.aa_top;
  if (writes_directly(bitmap, ramp != nullptr)) {
    draw_coverage_direct(bitmap, g, left, top, colour, ramp);
    return;
  }
  const unsigned char* p = g.aa_pixels;
  for (int r = 0; r < g.aa_height; ++r)
    for (int c = 0; c < g.aa_width; ++c) put_coverage(bitmap, left + c, top + r, *p++, colour, ramp);
}

// Writes only the ink pixels and leaves the drawing mode alone, so on the putpixel route a mode
// set by the caller still applies.
void draw_mono_glyph(BITMAP* bitmap, const TtfFont* font, const GlyphCacheEntry& g, int pen_x, int pen_y,
                     int colour) {
  if (!g.has_mono || !g.mono_pixels) return;
  int left = pen_x + g.mono_left;
  int top = pen_y + font->ascender - g.mono_top;
  if (writes_directly(bitmap, true)) {
    const ImageSpan span = visible_span(bitmap, left, top, g.mono_width, g.mono_height);
    for (int r = span.r0; r < span.r1; ++r) {
      const unsigned char* ink = g.mono_pixels + static_cast<size_t>(r) * g.mono_width;
      uint32_t* line = reinterpret_cast<uint32_t*>(bitmap->line[top + r]);
      for (int c = span.c0; c < span.c1; ++c)
        if (ink[c]) line[left + c] = static_cast<uint32_t>(colour);
    }
    return;
  }
  // Every pixel of the image is visited, even clipped ones, because p has to advance in step with
  // r and c; putpixel does the clipping.
  const unsigned char* p = g.mono_pixels;
  for (int r = 0; r < g.mono_height; ++r)
    for (int c = 0; c < g.mono_width; ++c)
      if (*p++) putpixel(bitmap, left + c, top + r, colour);
}

enum class GlyphKind { Coverage, Mono };

// Walks the string from (x, y), drawing each glyph, until the pen passes the clip's right bound.
void draw_glyphs(BITMAP* bitmap, TtfFont* font, const char* text, int x, int y, int colour,
                 GlyphKind kind, const Ramp* ramp) {
  int pen_x = x, pen_y = y;
  const char* p = text;
  while (pen_x <= bitmap->cr) {
    // ugetxc moves p past the character it returns, which is why skipping a character without a
    // glyph below still makes progress.
    int code = ugetxc(&p);
    if (code == 0) break;
    // The entry must be used before the next glyph is fetched: caching another one may clear the
    // whole cache and free these images.
    const GlyphCacheEntry* g = ttf_glyph(font, ttf_glyph_index(font, code));
    if (!g) continue;
    if (kind == GlyphKind::Coverage)
      draw_coverage_glyph(bitmap, font, *g, pen_x, pen_y, colour, ramp);
    else
      draw_mono_glyph(bitmap, font, *g, pen_x, pen_y, colour);
    pen_x += pen_step(font, g->advance_x);
    pen_y += pen_step(font, g->advance_y);
  }
}


// Needs glyph_count to be set already. Zeroed memory is what marks every entry as not cached.
GlyphCacheEntry* new_glyph_table(const TtfFont* font) {
  return static_cast<GlyphCacheEntry*>(calloc(font->glyph_count, sizeof(GlyphCacheEntry)));
}

// Empties the slot but keeps its table for reuse. Entries not marked cached are skipped, and
// ttf_cache_glyph renders a cleared glyph again when it is next wanted.
void clear_slot(TtfFont* font, TtfSizeSlot& slot) {
  for (int i = 0; i < font->glyph_count; ++i) {
    GlyphCacheEntry& entry = slot.glyphs[i];
    if (!entry.cached) continue;
    entry.cached = 0;
    font->cache_bytes -= image_bytes(entry);
    free_glyph_images(entry);
  }
}

// Does not touch FreeType. The slot's size must already be the face's active one, or glyphs would
// be rendered at one height and stored under another.
void use_slot(TtfFont* font, int index) {
  TtfSizeTable& table = *font->sizes;
  TtfSizeSlot& slot = table.slots[index];
  table.current = index;
  slot.last_used = ++table.clock;
  font->height = slot.height;
  font->pixel_size = slot.pixel_size;
  font->ascender = slot.ascender;
  font->glyphs = slot.glyphs;
}

// Makes room for one more size: the one used longest ago, never the current one, goes.
void drop_oldest_size(TtfFont* font) {
  TtfSizeTable& table = *font->sizes;
  int oldest = -1;
  for (int i = 0; i < static_cast<int>(table.slots.size()); ++i)
    if (i != table.current && (oldest < 0 || table.slots[i].last_used < table.slots[oldest].last_used))
      oldest = i;
  if (oldest < 0) return;
  TtfSizeSlot& slot = table.slots[oldest];
  clear_slot(font, slot);
  free(slot.glyphs);
  // The face may not lose its active size. When ttf_set_height calls this, that is the new size,
  // which has no slot yet.
  if (slot.size != face_of(font)->size) FT_Done_Size(slot.size);
  // Erasing shifts later slots down, so the current one is found again by its glyph table: with
  // current 3 and slot 1 dropped, current becomes 2.
  GlyphCacheEntry* current_glyphs = table.slots[table.current].glyphs;
  table.slots.erase(table.slots.begin() + oldest);
  for (int i = 0; i < static_cast<int>(table.slots.size()); ++i)
    if (table.slots[i].glyphs == current_glyphs) table.current = i;
}

// A glyph whose outline would render larger than a few times the pixel size gets no image: a
// hostile font cannot make FreeType allocate a bitmap of gigabytes.
bool glyph_fits(const TtfFont* font, const FT_Glyph_Metrics& metrics) {
  const long limit = ttf_glyph_image_limit(font->pixel_size);
  // Metrics are in 64ths of a pixel; the 2 added pixels allow for partly covered ones at both
  // edges. A width of 640 counts as 12 pixels.
  return (metrics.width >> 6) + 2 <= limit && (metrics.height >> 6) + 2 <= limit;
}

// Limits the advance in both directions, so that one glyph cannot throw the pen or a measured
// width far off.
int bounded_advance(const TtfFont* font, FT_Pos advance) {
  const long limit = ttf_glyph_image_limit(font->pixel_size);
  return static_cast<int>(std::clamp(static_cast<long>(advance >> 6), -limit, limit));
}

bool image_fits(const TtfFont* font, int width, int height) {
  const int limit = ttf_glyph_image_limit(font->pixel_size);
  return width <= limit && height <= limit;
}

// Expects an entry already marked cached and renders at the face's active size. If FreeType cannot
// load the glyph, the entry stays empty.
void render_glyph(TtfFont* font, int glyph_index, GlyphCacheEntry& entry) {
  FT_Face face = face_of(font);
  FT_Glyph glyph = nullptr;
  if (FT_Load_Glyph(face, glyph_index, FT_LOAD_DEFAULT) != 0) return;
  if (FT_Get_Glyph(face->glyph, &glyph) != 0) return;
  if (glyph_fits(font, face->glyph->metrics)) {
    make_mono_image(glyph, entry);
    make_coverage_image(glyph, entry);
  }
  // A second check, on the images as rendered and not on the metrics. If either is too large both
  // go, and the pixels must be freed before the reset wipes their pointers. The advance is still
  // filled in below, so the text keeps its layout.
  if (!image_fits(font, entry.mono_width, entry.mono_height) || !image_fits(font, entry.aa_width, entry.aa_height)) {
    free_glyph_images(entry);
    entry = GlyphCacheEntry{};
    entry.cached = 1;
  }
  entry.advance_x = bounded_advance(font, face->glyph->advance.x);
  entry.advance_y = bounded_advance(font, face->glyph->advance.y);
  FT_Done_Glyph(glyph);
}

// Design units and extents a real font has; a file outside them is refused with a message.
bool metrics_sane(const char* path, FT_Face face) {
  // Fonts made only of fixed bitmaps have no design units to judge.
  if (!(face->face_flags & FT_FACE_FLAG_SCALABLE)) return true;
  const long em = face->units_per_EM;
  const long span = TTF_MAX_EM_SPAN * em;
  const long box_w = static_cast<long>(face->bbox.xMax) - face->bbox.xMin;
  const long box_h = static_cast<long>(face->bbox.yMax) - face->bbox.yMin;
  // The em test comes first in the chain, so the division by em in the message after it never
  // meets zero.
  std::string what;
  if (em < 16 || em > 16384)
    what = "font design unit of 1/" + std::to_string(em) + " em is outside 1/16..1/16384";
  else if (box_w > span || box_h > span || box_w < 0 || box_h < 0)
    what = "font glyphs span up to " + std::to_string(std::max(box_w, box_h) / em) + " em";
  else if (std::labs(face->ascender) > span || std::labs(face->descender) > span || std::labs(face->height) > span)
    what = "font line metrics span more than " + std::to_string(TTF_MAX_EM_SPAN) + " em";
  if (what.empty()) return true;
  report_load_problem(path, 0, what, "font not loaded", LoadSeverity::CannotStart);
  return false;
}

}  // namespace

uint32_t ttf_blend_trans32(uint32_t colour, uint32_t destination, int alpha) {
  // Allegro computes in unsigned long, where a negative difference wraps; so do we.
  unsigned long x = colour, y = destination, n = static_cast<unsigned long>(alpha);
  // Maps 255 to 256, which makes full alpha give exactly the ink colour, while 0 stays 0 and
  // leaves the destination. Alpha 127 becomes 128: blue 200 over blue 100 gives 100 * 128 / 256 +
  // 100 = 150.
  if (n) n++;
  // Red and blue share one multiplication because the green byte between them leaves room for the
  // fractions; green is done apart. The masks on return leave the top byte zero.
  unsigned long red_blue = ((x & 0xFF00FF) - (y & 0xFF00FF)) * n / 256 + y;
  unsigned long green = ((x & 0xFF00) - (y & 0xFF00)) * n / 256 + (y & 0xFF00);
  return static_cast<uint32_t>((red_blue & 0xFF00FF) | (green & 0xFF00));
}

// Must succeed before ttf_load can load anything. Repeated calls return 0 at once, and after a
// failure the call may be tried again.
int ttf_engine_init() {
  if (engine_ready) return 0;
  FT_Error error = FT_Init_FreeType(&library);
  if (error != 0) {
    library = nullptr;
    return error;
  }
  engine_ready = true;
  return 0;
}

TtfFont* ttf_load(const char* path) {
  load_problem.clear();
  if (!engine_ready || !path) return nullptr;
  // FreeType opens the file itself, and would wait for ever on a FIFO.
  load_problem = regular_file_problem(path);
  if (!load_problem.empty()) return nullptr;
  TtfFont* font = static_cast<TtfFont*>(calloc(1, sizeof(TtfFont)));
  if (!font) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(library, path, 0, &face) != 0 || face->num_glyphs < 1 || !metrics_sane(path, face)) {
    // A face that opened and has glyphs can only have got here through metrics_sane, which tells
    // the two messages apart.
    load_problem = face && face->num_glyphs >= 1 ? "font metrics are absurd" : "not a TrueType font the game can read";
    if (face) FT_Done_Face(face);
    free(font);
    return nullptr;
  }
  bool scalable = (face->face_flags & FT_FACE_FLAG_SCALABLE) != 0;
  int strikes = scalable ? 0 : (face->num_fixed_sizes > 0 ? face->num_fixed_sizes : 0);
  font->glyph_count = face->num_glyphs;
  // One more than the number of strikes, for the -1 that ends the list.
  font->fixed_sizes = static_cast<int*>(calloc(strikes + 1, sizeof(int)));
  font->sizes = new (std::nothrow) TtfSizeTable;
  GlyphCacheEntry* glyphs = new_glyph_table(font);
  // Checked together so one branch can undo them all; releasing a null pointer does nothing. The
  // size table holds a vector and needs delete, the others came from calloc.
  if (!glyphs || !font->fixed_sizes || !font->sizes) {
    free(glyphs);
    free(font->fixed_sizes);
    delete font->sizes;
    FT_Done_Face(face);
    free(font);
    return nullptr;
  }
  font->face = face;
  // The face's own size serves until the first height is set.
  font->sizes->slots.push_back(TtfSizeSlot{0, 0, 0, face->size, glyphs, 0});
  use_slot(font, 0);
  // -1 means the font scales to any height; otherwise this is the number of fixed heights listed.
  font->fixed_size_count = scalable ? -1 : strikes;
  for (int i = 0; i < strikes; ++i) font->fixed_sizes[i] = face->available_sizes[i].height;
  font->fixed_sizes[strikes] = -1;
  ttf_set_height(font, scalable ? 8 : font->fixed_sizes[0]);
  ttf_set_spacing(font, 0);
  return font;
}

const std::string& ttf_load_problem() { return load_problem; }

std::string ttf_font_problem(TtfFont* font) {
  if (!font) return load_problem.empty() ? "not a TrueType font the game can read" : load_problem;
  BITMAP* sample = create_bitmap(400, 80);
  // With no memory for the sample nothing can be judged, and the font is reported as having no
  // problem.
  if (!sample) return "";
  const int height_before = font->height;
  std::string problem;
  for (int height : SAMPLE_HEIGHTS) {
    if (ttf_set_height(font, height) != 0 || !draws_pixels(font, sample, SAMPLE_LETTERS)) {
      problem = "the font draws no letters at height " + std::to_string(height);
      break;
    }
  }
  destroy_bitmap(sample);
  // A height of 0 means none was ever set, and ttf_set_height could not bring it back.
  if (height_before > 0) ttf_set_height(font, height_before);
  return problem;
}

// Starts at the height itself and walks one pixel size at a time in the direction the first
// measurement shows. If no size matches exactly, it settles for the nearest one below: for height
// 30, sizes 30, 31 and 32 measuring 28, 29 and 31 give 31. Returns -1 when measuring fails or the
// search runs out.
int ttf_find_pixel_size(int height, const std::function<int(int)>& real_height_at) {
  int n = height;
  int direction = 0;
  for (long long tried = 0; tried < ttf_height_search_limit(height); ++tried) {
    int real = real_height_at(n);
    if (real < 0) return -1;
    if (real == height) return n;
    if (direction == 0) {
      direction = real < height ? +1 : -1;
    } else if (direction > 0 && real > height) {
      // This size is not the last one measured, so the caller has to set it on the face again.
      return n - 1;
    } else if (direction < 0 && real < height) {
      return n;
    }
    if (direction > 0 && n >= MAX_PIXEL_SIZE) return -1;
    n += direction;
    if (n <= 0) return -1;
  }
  return -1;
}

int ttf_set_height(TtfFont* font, int height) {
  if (!font) return -1;
  if (height == font->height) return 0;
  if (height <= 0) return -1;
  TtfSizeTable& table = *font->sizes;
  for (int i = 0; i < static_cast<int>(table.slots.size()); ++i) {
    if (table.slots[i].height != height) continue;
    // Has to happen along with use_slot, because glyphs not yet cached are loaded at the face's
    // active size.
    FT_Activate_Size(table.slots[i].size);
    use_slot(font, i);
    return 0;
  }
  // The face's own size is taken for the first height; every later height gets a size of its own.
  const int previous = table.current;
  const bool fresh_face = table.slots[previous].height == 0;
  FT_Face face = face_of(font);
  FT_Size size = face->size;
  if (!fresh_face && (FT_New_Size(face, &size) != 0 || FT_Activate_Size(size) != 0)) return -1;
  int last_set = 0;
  int n = ttf_find_pixel_size(height, [&](int pixel_size) {
    last_set = pixel_size;
    if (FT_Set_Pixel_Sizes(face, 0, pixel_size) != 0) return -1;
    return real_height_of(face);
  });
  if (n < 0) {
    if (fresh_face) {
      FT_Set_Pixel_Sizes(face, 0, font->pixel_size);
    } else {
      // The earlier size becomes active again before the new one is released, so the face agrees
      // with the slot the font still mirrors.
      FT_Activate_Size(table.slots[previous].size);
      FT_Done_Size(size);
    }
    return -1;
  }
  if (n != last_set) FT_Set_Pixel_Sizes(face, 0, n);
  const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
  if (fresh_face) {
    // Anything cached at the face's own size would be wrong at the new height.
    clear_slot(font, table.slots[previous]);
    table.slots[previous].height = height;
    table.slots[previous].pixel_size = n;
    table.slots[previous].ascender = ascender;
    use_slot(font, previous);
    return 0;
  }
  // Allocated before any old size is dropped, so running out of memory leaves the table as it was.
  GlyphCacheEntry* glyphs = new_glyph_table(font);
  if (!glyphs) {
    FT_Activate_Size(table.slots[previous].size);
    FT_Done_Size(size);
    return -1;
  }
  if (static_cast<int>(table.slots.size()) >= TTF_MAX_SIZES) drop_oldest_size(font);
  table.slots.push_back(TtfSizeSlot{height, n, ascender, size, glyphs, 0});
  use_slot(font, static_cast<int>(table.slots.size()) - 1);
  return 0;
}

int ttf_height(const TtfFont* font) { return font ? font->height : 0; }

// Negative spacing becomes 0 and large values stop at MAX_SPACING.
void ttf_set_spacing(TtfFont* font, int spacing) {
  if (!font) return;
  font->spacing = spacing < 0 ? 0 : (spacing > MAX_SPACING ? MAX_SPACING : spacing);
}

// Returns the old colour so that a caller can put it back afterwards.
int ttf_set_background(int colour) {
  int previous = text_background;
  text_background = colour;
  return previous;
}

int ttf_glyph_index(const TtfFont* font, int code) {
  // Line feeds and other control characters end some of the game's sentences; the fonts would
  // show them as the missing-glyph box, so they have no glyph at all.
  if (!font || code < 32 || code == 127) return -1;
  FT_Face face = face_of(font);
  long index = face->charmap ? static_cast<long>(FT_Get_Char_Index(face, static_cast<FT_ULong>(code)))
                             : static_cast<long>(code);
  // Glyph 0, the missing-glyph box, is accepted for printable characters the font lacks; an index
  // beyond the table is not.
  return index >= 0 && index < font->glyph_count ? static_cast<int>(index) : -1;
}

// The pointer leads into the current height's table. Its images last until the cache is cleared or
// that size is dropped.
const GlyphCacheEntry* ttf_glyph(TtfFont* font, int glyph_index) {
  if (!font || glyph_index < 0 || glyph_index >= font->glyph_count) return nullptr;
  ttf_cache_glyph(font, glyph_index);
  return &font->glyphs[glyph_index];
}

void ttf_cache_glyph(TtfFont* font, int glyph_index) {
  if (!font || glyph_index < 0 || glyph_index >= font->glyph_count) return;
  if (font->glyphs[glyph_index].cached) return;
  GlyphCacheEntry entry{};
  entry.cached = 1;  // a glyph that cannot be loaded stays an empty glyph with no advance
  render_glyph(font, glyph_index, entry);
  const long bytes = image_bytes(entry);
  // Going over the limit empties the cache of every height, not just this one. The new entry is
  // stored only afterwards, or it would be wiped along with the rest.
  if (font->cache_bytes + bytes > TTF_CACHE_MAX_BYTES) ttf_clear_cache(font);
  font->cache_bytes += bytes;
  font->glyphs[glyph_index] = entry;
}

void ttf_clear_cache(TtfFont* font) {
  if (!font) return;
  for (TtfSizeSlot& slot : font->sizes->slots) clear_slot(font, slot);
}

// Uses the same glyphs and pen_step as drawing, so the two agree. Spacing is also counted after
// the last glyph: three advances of 10 with spacing 2 measure 36. Measuring fills the cache.
int ttf_text_width(TtfFont* font, const char* text) {
  int width = 0;
  if (!font || !text) return 0;
  const char* p = text;
  for (int code = ugetxc(&p); code != 0; code = ugetxc(&p)) {
    const GlyphCacheEntry* g = ttf_glyph(font, ttf_glyph_index(font, code));
    if (g) width += pen_step(font, g->advance_x);
  }
  return width;
}

void ttf_draw(BITMAP* bitmap, TtfFont* font, const char* text, int x, int y, int colour) {
  ttf_draw_bg(bitmap, font, text, x, y, colour, text_background);
}

void ttf_draw_bg(BITMAP* bitmap, TtfFont* font, const char* text, int x, int y, int colour, int background) {
  if (!bitmap || !font || !text || line_rejected(bitmap, font, x, y)) return;
  Ramp ramp;
  if (background >= 0) {
    fill_line_box(bitmap, font, text, x, y, background);
    build_ramp(ramp, colour, background);
  }
  acquire_bitmap(bitmap);
  draw_glyphs(bitmap, font, text, x, y, colour, GlyphKind::Coverage, background >= 0 ? &ramp : nullptr);
  release_bitmap(bitmap);
  // Blended pixels may have left Allegro in translucent mode. Solid mode is set whatever the mode
  // was before the call.
  if (background < 0) solid_mode();
}

void ttf_draw_centred(BITMAP* bitmap, TtfFont* font, const char* text, int x, int y, int colour) {
  ttf_draw_centred_bg(bitmap, font, text, x, y, colour, text_background);
}

void ttf_draw_centred_bg(BITMAP* bitmap, TtfFont* font, const char* text, int x, int y, int colour,
                         int background) {
  // x is the middle of the line; half of an odd width rounds down, so a width of 41 starts 20
  // pixels to the left.
  ttf_draw_bg(bitmap, font, text, x - ttf_text_width(font, text) / 2, y, colour, background);
}

void ttf_draw_mono_bg(BITMAP* bitmap, TtfFont* font, const char* text, int x, int y, int colour,
                      int background) {
  if (!bitmap || !font || !text || line_rejected(bitmap, font, x, y)) return;
  if (background >= 0) fill_line_box(bitmap, font, text, x, y, background);
  acquire_bitmap(bitmap);
  draw_glyphs(bitmap, font, text, x, y, colour, GlyphKind::Mono, nullptr);
  release_bitmap(bitmap);
}

void ttf_draw_mono_centred(BITMAP* bitmap, TtfFont* font, const char* text, int x, int y, int colour) {
  ttf_draw_mono_centred_bg(bitmap, font, text, x, y, colour, text_background);
}

void ttf_draw_mono_centred_bg(BITMAP* bitmap, TtfFont* font, const char* text, int x, int y, int colour,
                              int background) {
  ttf_draw_mono_bg(bitmap, font, text, x - ttf_text_width(font, text) / 2, y, colour, background);
}

// The order matters: clearing needs glyph_count and the tables, and the face is read from the
// font, so the font's own memory goes last. The FreeType library stays open for other fonts.
void ttf_free(TtfFont* font) {
  if (!font) return;
  for (TtfSizeSlot& slot : font->sizes->slots) {
    clear_slot(font, slot);
    free(slot.glyphs);
  }
  delete font->sizes;  // FT_Done_Face releases every size made for the face
  FT_Done_Face(face_of(font));
  free(font->fixed_sizes);
  free(font);
}
