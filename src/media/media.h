// media.h -- text and pictures: anti-aliased TrueType text, word-wrapped text boxes, JPEG pictures
// with a magenta colour key, BMP files checked before Allegro reads them, and a guarded XML reader.
// Nothing here knows about the game's rules; failures come back as null, -1 or an empty picture.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "jpeg/jpeg_decoder.h"
#include "media/picture.h"

struct BITMAP;
struct FT_FaceRec_;
class TiXmlDocument;

// ---- Where the data is --------------------------------------------------------------------

// The gamedata folder every loader reads: "gamedata" (beside the program, the working directory
// start-up chose) unless set_data_folder named another, such as a modder's copy (--data DIR).
void set_data_folder(const std::string& dir);
const std::string& data_folder();
// A data file's path: data_path("heros.xml") is "gamedata/heros.xml" by default.
std::string data_path(const std::string& name);

// ---- Load problems ------------------------------------------------------------------------

// What a problem in a data file means for the game: it runs with a repair (a record skipped, a
// default used, a picture not drawn), or it cannot start.
enum class LoadSeverity { Repaired, CannotStart };

struct LoadProblem {
  std::string file;   // as the game opened it, e.g. "gamedata/heros.xml"
  int line;           // 1-based line in the file, or 0 when no line applies
  std::string what;   // what is wrong: "not well-formed XML (mismatched tag)"
  std::string consequence;  // what the game does about it: "record skipped"
  LoadSeverity severity;
};

// Prints one console line, "file:line: what — consequence" (no line number when line is 0),
// after whatever lines the loader itself prints, and keeps the problem for the data checker.
void report_load_problem(const std::string& file, int line, const std::string& what,
                         const std::string& consequence, LoadSeverity severity = LoadSeverity::Repaired);
std::string format_load_problem(const LoadProblem& problem);
// The `what` of a picture file that is missing or cannot be opened; a file that was read but
// refused has its own reason in last_picture_problem().
constexpr const char* PICTURE_UNREADABLE = "missing or not a readable picture";
// PICTURE_UNREADABLE for a missing file, else the reason open_regular_file gave.
std::string unreadable_picture(const std::string& open_problem);
const std::vector<LoadProblem>& load_problems();
void clear_load_problems();

// ---- Console text ---------------------------------------------------------------------------

// Data's text made safe for a terminal: every C0 control byte (but a line feed where keep_line_feeds
// says so, and a tab), DEL, every C1 control character (U+0080..U+009F) and Unicode's bidirectional
// and zero-width controls (U+200B..U+200F, U+202A..U+202E, U+2066..U+2069, U+FEFF and their kin) are
// written as escapes ("\x1b", "\u009b", "\u202e"), so a name can neither clear or retitle the
// terminal of the person reading it nor reorder or hide what it shows. Every console line that
// carries data goes through it.
std::string console_safe(const std::string& text, bool keep_line_feeds = false);

// ---- Data files ---------------------------------------------------------------------------

// Every data file is opened through these: they never block (a FIFO without a writer would wait
// for ever) and refuse anything but a regular file. A descriptor or stream open for reading, or
// -1 / null with the reason in `why` ("missing", "a FIFO, not a regular file").
int open_regular_file(const char* path, std::string* why = nullptr);
FILE* open_regular_stream(const char* path, std::string* why = nullptr);
// "" when path is a regular file that opens, else the reason it is refused.
std::string regular_file_problem(const char* path);

// ---- Files the game keeps ------------------------------------------------------------------

// The files the game writes and reads again in a later run (the settings, saved games). A kept
// file is replaced whole: its text goes into a temporary file of this game's own beside it
// (mkstemp), is flushed to the disk and renamed over it, and the folder is flushed too, so a crash
// or a full disk leaves the old file or the new one, never half of either. Every change is made
// holding a lock on "NAME.lock" beside the file (flock), so two games take turns. A symbolic link
// is written through: the file it names is replaced and the link kept. Folders are made as needed.

// A kept file read whole: Read (its text), Missing (no such file), or Refused with the reason in
// why: unreadable (permission denied), not a regular file, larger than max_bytes.
enum class KeptFileRead { Read, Missing, Refused };
KeptFileRead read_kept_file(const std::string& path, size_t max_bytes, std::string& text, std::string& why);
// Replaces path's content by text; false with the reason in error, the old file untouched.
bool keep_file(const std::string& path, const std::string& text, std::string& error);
// Changes path under its lock: change is given what the file holds now ("" when it is missing)
// and returns its new text, so a change another game made meanwhile is kept. A file that is there
// but refused (as read_kept_file refuses it) is left as it is: false with the reason.
bool change_kept_file(const std::string& path, size_t max_bytes,
                      const std::function<std::string(const std::string&)>& change, std::string& error);

// ---- TrueType text -------------------------------------------------------------------------

struct GlyphCacheEntry {
  unsigned char cached;
  int mono_width, mono_height;
  int aa_width, aa_height;
  int mono_left, mono_top;
  int aa_left, aa_top;
  int advance_x, advance_y;
  int has_mono, has_aa;
  unsigned char* mono_pixels;
  unsigned char* aa_pixels;
};

struct TtfSizeTable;  // the font's sizes, one per height asked for, each with its own glyph cache

// A font keeps one FreeType size and one glyph cache per height it has been set to, so a screen
// that switches heights every frame renders each glyph once per height, not once per switch.
// glyphs, pixel_size and ascender are those of the current height.
struct TtfFont {
  FT_FaceRec_* face;
  int height;
  int pixel_size;
  int ascender;
  int spacing;
  int fixed_size_count;
  GlyphCacheEntry* glyphs;
  int glyph_count;
  int* fixed_sizes;
  TtfSizeTable* sizes;
  long cache_bytes;  // bytes of glyph images held over all heights
};

// Bounds that keep a hostile font from taking the machine's memory: no glyph image wider or taller
// than this many pixels at a pixel size, no more glyph-image bytes per font than the cap (the
// cache starts again when it would pass it), and no more sizes per font than the cap (the one
// used longest ago goes).
constexpr int ttf_glyph_image_limit(int pixel_size) { return 4 * pixel_size + 16; }
constexpr long TTF_CACHE_MAX_BYTES = 8L * 1024 * 1024;
constexpr int TTF_MAX_SIZES = 32;
// A scalable font is refused at load when its design unit is outside what TrueType allows or its
// bounding box or line metrics span more than this many em: such glyphs would be enormous.
constexpr int TTF_MAX_EM_SPAN = 16;

// Default background of the calls that take none: 0 at program start, -1 (translucent) once the
// shell has started up.
extern int text_background;

// The game's two fonts, loaded by the shell at start-up.
extern TtfFont* heading_font;  // gamedata/Mordane.ttf: titles, headings, names
extern TtfFont* body_font;     // gamedata/GenR1.ttf: body text, buttons, numbers

int ttf_engine_init();
// Null for a missing file, a file FreeType cannot open, and a font with absurd metrics (which also
// gets one report_load_problem line naming the file).
TtfFont* ttf_load(const char* path);
// Why the last ttf_load gave null ("missing", "a FIFO, not a regular file", "not a TrueType font
// the game can read"), or "".
const std::string& ttf_load_problem();
// The one test of a font that both the game and the data checker make: it must draw letters at
// every height the screens use (a font may open and measure, yet draw nothing: a character map of
// digits only, empty glyphs, a hinting program FreeType aborts). "" for a usable font, else what
// is wrong; for null, why ttf_load refused it.
std::string ttf_font_problem(TtfFont* font);
int ttf_set_height(TtfFont* font, int height);
int ttf_height(const TtfFont* font);
void ttf_set_spacing(TtfFont* font, int spacing);
int ttf_set_background(int colour);
int ttf_text_width(TtfFont* font, const char* text);
void ttf_draw(BITMAP* bitmap, TtfFont* font, const char* text, int x, int y, int colour);
void ttf_draw_bg(BITMAP* bitmap, TtfFont* font, const char* text, int x, int y, int colour, int background);
void ttf_draw_centred(BITMAP* bitmap, TtfFont* font, const char* text, int x, int y, int colour);
void ttf_draw_centred_bg(BITMAP* bitmap, TtfFont* font, const char* text, int x, int y, int colour,
                         int background);
void ttf_draw_mono_bg(BITMAP* bitmap, TtfFont* font, const char* text, int x, int y, int colour,
                      int background);
void ttf_draw_mono_centred(BITMAP* bitmap, TtfFont* font, const char* text, int x, int y, int colour);
void ttf_draw_mono_centred_bg(BITMAP* bitmap, TtfFont* font, const char* text, int x, int y, int colour,
                              int background);
void ttf_cache_glyph(TtfFont* font, int glyph_index);
// Frees every cached glyph image of every height.
void ttf_clear_cache(TtfFont* font);
// Releases a font and everything it holds. The game keeps its fonts for the whole run; tools and
// the fuzzer, which load many, free them.
void ttf_free(TtfFont* font);

// Allegro's translucent blend at 32 bits, as putpixel does it after set_trans_blender(0, 0, 0,
// alpha): colour over destination, in the same integer arithmetic, so text written straight into
// a memory bitmap's rows is the very picture putpixel would make.
uint32_t ttf_blend_trans32(uint32_t colour, uint32_t destination, int alpha);

// Glyph index of a character code: the face's character map, or the code itself for a face
// without one. -1 for control characters (below 32, and 127: line feeds end some sentences) and
// when the index has no cache entry (at or beyond glyph_count): such a character draws nothing
// and advances nothing.
int ttf_glyph_index(const TtfFont* font, int code);
// The cached glyph for an index (rendered on first use), or null for an index out of range.
const GlyphCacheEntry* ttf_glyph(TtfFont* font, int glyph_index);

// Most pixel sizes ttf_set_height tries for a height before giving up.
constexpr long long ttf_height_search_limit(int height) { return 4LL * height + 64; }
// The pixel-size search of ttf_set_height: real_height_at(n) sets size n and gives its real height
// (ascender + descender), or -1 when the size is refused. Returns the chosen size, or -1.
int ttf_find_pixel_size(int height, const std::function<int(int)>& real_height_at);

// ---- Wrapped text box ----------------------------------------------------------------------

// Longest text the box takes; longer texts are cut at this many bytes.
constexpr int TEXT_BOX_MAX_TEXT = 1022;

// The longest name (of a fighter or a place) and the longest biography or description the loaders
// keep, in bytes; longer ones are cut there, never inside a UTF-8 sequence, with a warning naming
// the record. No screen has room for more: a name is drawn on one line, a text in one box.
constexpr size_t MAX_NAME_BYTES = 100;
constexpr size_t MAX_TEXT_BYTES = TEXT_BOX_MAX_TEXT;
// The text cut to at most max_bytes at a character boundary; `cut` tells whether it was.
std::string bounded_text(const std::string& text, size_t max_bytes, bool& cut);

void draw_text_box(BITMAP* bitmap, TtfFont* font, const char* text, int left, int top, int right,
                   int bottom, int colour);
// The lines draw_text_box draws, each with its trailing space, for a box width at the font's
// current height. A text longer than TEXT_BOX_MAX_TEXT bytes is first cut there (never inside a
// UTF-8 sequence).
// Text drawn at the height it names, whatever height the font was left at; nothing without a font.
void draw_text_at(BITMAP* bitmap, TtfFont* font, int height, const char* text, int x, int y, int colour);
void draw_text_centred_at(BITMAP* bitmap, TtfFont* font, int height, const char* text, int x, int y, int colour);
void draw_text_box_at(BITMAP* bitmap, TtfFont* font, int height, const char* text, int left, int top, int right,
                      int colour);
int text_width_at(TtfFont* font, int height, const char* text);
std::vector<std::string> wrap_text_lines(TtfFont* font, const char* text, int width);

// ---- Pictures ------------------------------------------------------------------------------

// Reads a file with fopen/fread; a failed open leaves no file and every read returns -1.
class FileByteSource : public ByteSource {
 public:
  FileByteSource() = default;
  explicit FileByteSource(const char* path) { open(path); }
  ~FileByteSource() override;
  void open(const char* path);
  int read(unsigned char* buffer, int max_bytes, bool& eof) override;
  bool is_open() const { return file != nullptr; }
  // Why the last open failed ("missing", "a FIFO, not a regular file"), or "".
  const std::string& why_not_open() const { return open_problem; }

 private:
  FILE* file = nullptr;
  std::string open_problem;
  bool at_eof = false;
  bool failed = false;
};

// Always returns a bitmap (0×0 when nothing could be read); pixels close to magenta within
// tolerance become the mask colour. Grey pictures come out with equal red, green and blue.
// Damaged data is drawn as far as it decodes. A picture that has a size but is damaged or could
// not be drawn gets one load-problem line naming the file; a 0×0 one is left to the caller, who
// knows what the game does without it (last_picture_problem says why).
BITMAP* load_jpeg_masked(const char* path, int tolerance);
BITMAP* load_jpeg_masked_from(ByteSource& source, int tolerance);
// Pictures decoded ahead, on a thread of their own, while the game loads other things: asked for
// by file, tolerance and use, then decoded in that order by decode_pictures_ahead. load_jpeg_for of
// the same file, tolerance and use takes the decoded picture (waiting while it is being decoded) and
// reports its problems then, in the caller's order; one whose decoding has not begun it decodes
// itself. Each is handed out once. Make them after the window is open, in its channel order.
struct PictureUse;
struct PictureAhead {
  std::string path;
  int tolerance;
  const PictureUse* use;  // the bounds it is decoded within (null: any picture)
};
void ask_for_pictures_ahead(const std::vector<PictureAhead>& pictures);
void decode_pictures_ahead();  // returns once every picture asked for has been decoded or taken

// What a picture is for: the largest side its file may declare (a progressive file keeps its whole
// picture in memory, about 6 bytes a pixel, whatever part is drawn) and the part of it, from the
// top-left corner, that the game draws (0: all of it). Nothing past that part is decoded.
struct PictureUse {
  const char* name;  // for the refusal: "JPEG 8192×8192 is larger than 2048 for a portrait"
  int max_side;
  int drawn_width, drawn_height;
  // Refused once the picture budget is spent: the pictures a mod may have any number of. The
  // game's fixed set of other pictures is bounded by their sides alone, and never starved.
  bool budgeted;
};
constexpr PictureUse ANY_PICTURE{nullptr, JPEG_MAX_SIDE, 0, 0, false};
constexpr PictureUse PORTRAIT_PICTURE{"a portrait", 2048, 200, 200, true};
constexpr PictureUse CARD_FRAME_PICTURE{"a card frame", 2048, 0, 0, false};
constexpr PictureUse SCREEN_PICTURE{"a screen picture", 4096, 0, 0, false};
constexpr PictureUse DICE_PICTURE{"a dice picture", 1024, 0, 0, false};
// load_jpeg_masked within a use's bounds and the start-up's picture budget.
BITMAP* load_jpeg_for(const char* path, int tolerance, const PictureUse& use);
// The same, decoding each file once: a file met again (the same file, unchanged, at the same
// tolerance and use) is copied from the first decoding, and a refusal is given again without
// reading. Until clear_shared_pictures().
BITMAP* load_jpeg_shared(const char* path, int tolerance, const PictureUse& use);
void clear_shared_pictures();
// Names the file as it is on disk (device, inode, size and change time): two paths with the same
// identity read the same bytes. Empty for a path that is not a regular file.
std::string file_identity(const char* path);

// The decoding work the portraits may take together, in decoded pixels (a progressive picture's
// area once per scan): a portrait that would pass it is refused with a message naming it. The
// shipped data takes about 13 million, and 4,000 million take a few seconds.
constexpr long long PICTURE_BUDGET_PIXELS = 4000LL * 1000 * 1000;
// Unbounded (-1) until a start-up or the data checker sets it.
void reset_picture_budget(long long pixels = PICTURE_BUDGET_PIXELS);
long long picture_work_done();

// ---- Stopping start-up ---------------------------------------------------------------------

// Asked for by a signal handler (async-signal-safe) or the window's close button: every loader,
// on whichever thread it runs, stops at its next check (between files, between records, and
// while a picture decodes).
void cancel_start_up();
bool start_up_cancelled();
void clear_start_up_cancel();  // for the tests, which stop many start-ups in one process
// The colour key: strictly above 255 - tolerance in red and blue, strictly below tolerance in green.
bool is_keyed_colour(int red, int green, int blue, int tolerance);

// load_bitmap for BMP files, after checking the header that Allegro's reader trusts blindly.
// Returns null (and prints nothing) for a missing or refused file; last_picture_problem says why.
bool bmp_header_ok(const char* path);
BITMAP* load_bmp_checked(const char* path);
// Why a BMP file is refused ("BMP compressed with RLE8 is not supported"), or "" when it is fine.
std::string bmp_problem(const char* path);

// Why the last load_jpeg_masked, load_jpeg_masked_from or load_bmp_checked gave an empty, damaged
// or refused picture ("JPEG 9000×200 is larger than 8192"); "" after an intact one. For the
// caller's line about a picture it has to do without.
const std::string& last_picture_problem();
void set_last_picture_problem(const std::string& reason);

// ---- XML -----------------------------------------------------------------------------------

// Largest XML file the game reads, deepest element nesting and most attributes of one element it
// accepts (TinyXML's check for repeated attributes takes time that grows with their square).
constexpr long XML_MAX_BYTES = 4 * 1024 * 1024;
constexpr int XML_MAX_DEPTH = 32;
constexpr int XML_MAX_ATTRIBUTES = 256;

// Why an XML file was refused: the 1-based line (0 when no line applies) and what is wrong.
struct XmlRefusal {
  int line = 0;
  std::string what;
};

// A repair made to a file's text before parsing (Latin-1 converted), reported once it has loaded.
struct XmlConversion {
  int line = 0;
  std::string what;
  std::string consequence;
};

// Reads and parses an XML file after checking its size, bytes and nesting, which TinyXML would
// otherwise trust. A UTF-8 byte-order mark is dropped; text that is not UTF-8 (or declares
// ISO-8859-1) is read as Windows-1252 and converted, with one warning naming the file. False when
// the file is missing, refused or malformed, with the reason in `refusal`; the document then holds
// nothing.
bool load_xml_file(const char* path, TiXmlDocument& document, XmlRefusal* refusal = nullptr);
// The same gate and parse with nothing reported, for a look at a file that will be loaded properly.
// With `unreported`, what load_xml_file would have reported on success (a text converted to
// UTF-8) is put there instead (`what` stays empty when there was nothing).
bool read_xml_file_quietly(const char* path, TiXmlDocument& document, LoadProblem* unreported = nullptr);
// The same for bytes already in memory; `name` is the file name the warnings give.
bool parse_xml_bytes(const std::string& bytes, const char* name, TiXmlDocument& document,
                     XmlRefusal* refusal = nullptr);

// The steps of the gate, for the fuzz targets and tests. The text TinyXML is given for a file's
// bytes (byte-order mark dropped, converted to UTF-8, line ends LF), or false for bytes refused
// before any parsing (UTF-16, NUL):
bool xml_text_from_bytes(const std::string& bytes, std::string& text, XmlRefusal* refusal,
                         XmlConversion* conversion);
// Whether that text may reach TinyXML: character references sound, nesting within XML_MAX_DEPTH.
bool xml_text_passes_gate(const std::string& text, XmlRefusal* refusal);
// The deepest element nesting the gate counts in the text (never less than TinyXML builds from
// it), or -1 when the gate refuses the text whatever its depth.
int xml_nesting_bound(const std::string& text);
