// bmp_check.cpp -- checks a BMP file's header before Allegro's reader, which trusts every field
// (RLE data, huge or overflowing sizes, truncated files), is allowed to see it.
#include <allegro.h>

#include <cstdint>
#include <cstdio>

#include "media/media.h"

namespace {

constexpr int BMP_HEADERS_SIZE = 14 + 40;  // file header and the 40-byte info header
constexpr int BMP_MAX_DIMENSION = 4096;
constexpr int BMP_MAX_PALETTE = 256;
constexpr int BMP_BIT_COUNTS[] = {1, 4, 8, 24, 32};

uint32_t u16_at(const unsigned char* p) { return p[0] | (p[1] << 8); }
uint32_t u32_at(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
int32_t s32_at(const unsigned char* p) { return static_cast<int32_t>(u32_at(p)); }

bool bit_count_ok(uint32_t bits) {
  for (int b : BMP_BIT_COUNTS)
    if (bits == static_cast<uint32_t>(b)) return true;
  return false;
}

bool dimension_ok(int32_t d) { return d >= 1 && d <= BMP_MAX_DIMENSION; }

// A negative height (top-down rows) is refused: the game's BMP files are all bottom-up.
bool header_ok(const unsigned char* h, long file_size) {
  if (h[0] != 'B' || h[1] != 'M') return false;
  if (u32_at(h + 14) != 40) return false;
  int32_t width = s32_at(h + 18), height = s32_at(h + 22);
  uint32_t bits = u16_at(h + 28);
  if (!dimension_ok(width) || !dimension_ok(height)) return false;
  if (u16_at(h + 26) != 1 || !bit_count_ok(bits) || u32_at(h + 30) != 0) return false;
  if (u32_at(h + 46) > BMP_MAX_PALETTE) return false;
  // Allegro reads a palette entry for every 4 bytes between the headers and the pixels.
  uint64_t offset = u32_at(h + 10);
  if (offset < BMP_HEADERS_SIZE || offset > BMP_HEADERS_SIZE + 4 * BMP_MAX_PALETTE) return false;
  uint64_t row_bytes = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  return offset + row_bytes * static_cast<uint64_t>(height) <= static_cast<uint64_t>(file_size);
}

}  // namespace

bool bmp_header_ok(const char* path) {
  if (!path) return false;
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  unsigned char header[BMP_HEADERS_SIZE];
  bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
  long file_size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
  std::fclose(file);
  return read && file_size > 0 && header_ok(header, file_size);
}

BITMAP* load_bmp_checked(const char* path) {
  if (!bmp_header_ok(path)) return nullptr;
  return load_bitmap(path, nullptr);
}
