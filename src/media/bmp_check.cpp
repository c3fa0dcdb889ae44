// bmp_check.cpp -- checks a BMP file before Allegro's reader, which trusts every field (RLE data,
// huge or overflowing sizes, truncated files, pixels that index past the palette), may see it,
// and says why a file is refused.
#include <allegro.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "media/media.h"

namespace {

constexpr int BMP_FILE_HEADER = 14;
constexpr int BMP_WINDOWS_INFO = 40;  // BITMAPINFOHEADER
constexpr int BMP_OS2_INFO = 12;      // OS/2 1.x BITMAPCOREHEADER
constexpr int BMP_MASKS_SIZE = 12;    // three bit-field masks after a 40-byte header
constexpr int BMP_HEAD_READ = BMP_FILE_HEADER + BMP_WINDOWS_INFO + BMP_MASKS_SIZE;
constexpr int BMP_MAX_DIMENSION = 4096;
constexpr int BMP_MAX_PALETTE = 256;

enum BmpCompression : uint32_t { BmpRgb = 0, BmpRle8 = 1, BmpRle4 = 2, BmpBitfields = 3 };

// The bit-field layouts every editor writes; Allegro reads them as 15-, 16- and 32-bit pictures.
struct BitfieldLayout {
  uint32_t bits, red, green, blue;
};
constexpr BitfieldLayout BITFIELD_LAYOUTS[] = {
    {16, 0x7C00, 0x03E0, 0x001F},
    {16, 0xF800, 0x07E0, 0x001F},
    {32, 0xFF0000, 0x00FF00, 0x0000FF},
};

// Headers newer than the 40-byte one, which Allegro does not read.
struct HeaderName {
  uint32_t size;
  const char* name;
};
constexpr HeaderName UNREAD_HEADERS[] = {
    {16, "an OS/2 2.x header"}, {64, "an OS/2 2.x header"},   {52, "a version 2 header"},
    {56, "a version 3 header"}, {108, "a version 4 header"}, {124, "a version 5 header"},
};

uint32_t u16_at(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t u32_at(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
int32_t s32_at(const unsigned char* p) { return static_cast<int32_t>(u32_at(p)); }

// What the header says, in the terms Allegro's reader uses.
struct BmpHeader {
  bool os2;
  int64_t width, height;
  uint32_t planes, bits, compression;
  uint64_t offset;       // where the pixels start, from the file header
  uint64_t header_end;   // end of the info header (and of the masks, for bit fields)
  int entry_size;        // bytes per palette entry
  uint32_t masks[3];
};

std::string text_of(const char* format, uint64_t a, uint64_t b = 0, uint64_t c = 0) {
  char line[200];
  std::snprintf(line, sizeof line, format, static_cast<unsigned long long>(a), static_cast<unsigned long long>(b),
                static_cast<unsigned long long>(c));
  return line;
}

std::string read_header(const unsigned char* h, long have, BmpHeader& b) {
  if (have < BMP_FILE_HEADER + 4 || h[0] != 'B' || h[1] != 'M') return "not a BMP picture (no \"BM\" at its start)";
  uint32_t info = u32_at(h + 14);
  for (const HeaderName& n : UNREAD_HEADERS)
    if (info == n.size) return std::string("BMP with ") + n.name + " is not supported";
  if (info != BMP_WINDOWS_INFO && info != BMP_OS2_INFO)
    return text_of("BMP header of %llu bytes is not supported", info);
  b.os2 = info == BMP_OS2_INFO;
  if (have < BMP_FILE_HEADER + static_cast<long>(info)) return "BMP file is cut short inside its header";
  b.offset = u32_at(h + 10);
  if (b.os2) {
    b.width = u16_at(h + 18), b.height = u16_at(h + 20);
    b.planes = u16_at(h + 22), b.bits = u16_at(h + 24), b.compression = BmpRgb;
    b.header_end = BMP_FILE_HEADER + BMP_OS2_INFO, b.entry_size = 3;
  } else {
    b.width = s32_at(h + 18), b.height = s32_at(h + 22);
    b.planes = u16_at(h + 26), b.bits = u16_at(h + 28), b.compression = u32_at(h + 30);
    b.header_end = BMP_FILE_HEADER + BMP_WINDOWS_INFO, b.entry_size = 4;
  }
  if (b.compression == BmpBitfields) {
    if (have < BMP_HEAD_READ) return "BMP file is cut short inside its bit-field masks";
    for (int i = 0; i < 3; ++i) b.masks[i] = u32_at(h + 54 + 4 * i);
    b.header_end += BMP_MASKS_SIZE;
  }
  return "";
}

std::string kind_problem(const BmpHeader& b) {
  if (b.planes != 1) return text_of("BMP with %llu colour planes is not supported", b.planes);
  if (b.compression == BmpRle8) return "BMP compressed with RLE8 is not supported";
  if (b.compression == BmpRle4) return "BMP compressed with RLE4 is not supported";
  if (b.compression == BmpBitfields) {
    for (const BitfieldLayout& l : BITFIELD_LAYOUTS)
      if (b.bits == l.bits && b.masks[0] == l.red && b.masks[1] == l.green && b.masks[2] == l.blue) return "";
    return text_of("BMP with %llu-bit colour masks ", b.bits) +
           text_of("%llX/%llX/%llX is not supported", b.masks[0], b.masks[1], b.masks[2]);
  }
  if (b.compression != BmpRgb) return text_of("BMP compression %llu is not supported", b.compression);
  if (b.bits == 16) return "BMP with 16 bits per pixel and no colour masks is not supported";
  if (b.bits != 1 && b.bits != 4 && b.bits != 8 && b.bits != 24 && !(b.bits == 32 && !b.os2))
    return text_of("BMP with %llu bits per pixel is not supported", b.bits);
  return "";
}

std::string size_problem(const BmpHeader& b) {
  if (b.height < 0) return "top-down BMP (negative height) is not supported";
  if (b.width > BMP_MAX_DIMENSION || b.height > BMP_MAX_DIMENSION)
    return text_of("BMP %llu\xc3\x97%llu is larger than %llu", b.width, b.height, BMP_MAX_DIMENSION);
  if (b.width < 1 || b.height < 1) {
    char line[80];
    std::snprintf(line, sizeof line, "BMP %lld\xc3\x97%lld has no pixels", static_cast<long long>(b.width),
                  static_cast<long long>(b.height));
    return line;
  }
  return "";
}

uint64_t row_bytes(const BmpHeader& b) { return (static_cast<uint64_t>(b.width) * b.bits + 31) / 32 * 4; }

// Palette entries Allegro reads: one for every entry-sized step between the header and the pixels.
uint64_t palette_entries(const BmpHeader& b) {
  return b.offset > b.header_end ? (b.offset - b.header_end) / b.entry_size : 0;
}

std::string layout_problem(const BmpHeader& b, long file_size) {
  if (b.compression == BmpBitfields && b.offset != b.header_end)
    return "BMP pixels do not follow its colour masks";
  if (b.offset < b.header_end) return "BMP pixels start inside its header";
  if (palette_entries(b) > BMP_MAX_PALETTE)
    return text_of("BMP palette of %llu colours is larger than %llu", palette_entries(b), BMP_MAX_PALETTE);
  uint64_t needed = b.offset + row_bytes(b) * static_cast<uint64_t>(b.height);
  if (needed > static_cast<uint64_t>(file_size))
    return text_of("BMP file is cut short (its pixels need %llu bytes, the file has %llu)", needed,
                   static_cast<uint64_t>(file_size));
  return "";
}

// Allegro takes the colour of an index past the palette from memory the file never filled.
std::string palette_problem(const BmpHeader& b, FILE* file) {
  if (b.bits > 8) return "";
  uint64_t entries = palette_entries(b);
  if (entries == 0) return text_of("BMP with %llu bits per pixel has no palette", b.bits);
  if (entries >= (1u << b.bits)) return "";
  std::vector<unsigned char> row(row_bytes(b));
  if (std::fseek(file, static_cast<long>(b.offset), SEEK_SET) != 0) return "BMP file cannot be read";
  const unsigned per_byte = 8 / b.bits, mask = (1u << b.bits) - 1;
  for (int64_t y = 0; y < b.height; ++y) {
    if (std::fread(row.data(), 1, row.size(), file) != row.size()) return "BMP file cannot be read";
    for (int64_t x = 0; x < b.width; ++x) {
      unsigned shift = 8 - b.bits * (1 + static_cast<unsigned>(x % per_byte));
      unsigned index = (row[static_cast<size_t>(x / per_byte)] >> shift) & mask;
      if (index >= entries)
        return text_of("BMP pixel index %llu is past its palette of %llu colours", index, entries);
    }
  }
  return "";
}

}  // namespace

std::string bmp_problem(const char* path) {
  std::string why;
  FILE* file = open_regular_stream(path, &why);
  if (!file) return unreadable_picture(why);
  unsigned char head[BMP_HEAD_READ] = {};
  long have = static_cast<long>(std::fread(head, 1, sizeof head, file));
  long file_size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
  BmpHeader header{};
  std::string problem = read_header(head, have, header);
  if (problem.empty()) problem = kind_problem(header);
  if (problem.empty()) problem = size_problem(header);
  if (problem.empty()) problem = layout_problem(header, file_size);
  if (problem.empty()) problem = palette_problem(header, file);
  std::fclose(file);
  return problem;
}

bool bmp_header_ok(const char* path) { return bmp_problem(path).empty(); }

BITMAP* load_bmp_checked(const char* path) {
  std::string problem = bmp_problem(path);
  set_last_picture_problem(problem);
  if (!problem.empty()) return nullptr;
  // Allegro converts a paletted picture through all 256 entries, also those the file leaves out:
  // without a palette of ours they would come from uninitialised memory, and index its tables.
  PALETTE palette;
  std::memset(palette, 0, sizeof palette);
  return load_bitmap(path, palette);
}
