// image_loader.cpp -- JPEG files into Allegro bitmaps with a magenta colour key, read through
// a FileByteSource.
#include <allegro.h>

#include <cstdint>

#include "media/media.h"

FileByteSource::~FileByteSource() {
  if (file) std::fclose(file);
  file = nullptr;
  at_eof = false;
  failed = false;
}

void FileByteSource::open(const char* path) {
  if (file) std::fclose(file);
  at_eof = false;
  failed = false;
  file = path ? std::fopen(path, "rb") : nullptr;
}

int FileByteSource::read(unsigned char* buffer, int max_bytes, bool& eof) {
  if (!file) return -1;
  if (at_eof) {
    eof = true;
    return 0;
  }
  if (failed) return -1;
  if (max_bytes <= 0) return 0;
  size_t n = std::fread(buffer, 1, static_cast<size_t>(max_bytes), file);
  if (n >= static_cast<size_t>(max_bytes)) return static_cast<int>(n);
  if (std::ferror(file)) {
    failed = true;
    return -1;
  }
  at_eof = true;
  eof = true;
  return static_cast<int>(n);
}

bool is_keyed_colour(int red, int green, int blue, int tolerance) {
  return red > 255 - tolerance && green < tolerance && blue > 255 - tolerance;
}

namespace {

// Walks one decoded row; grey rows hold one byte per pixel, standing for red, green and blue alike.
template <typename WritePixel>
void copy_row(const unsigned char* row, int width, int stride, int tolerance, WritePixel write) {
  const int green_at = stride >= 3 ? 1 : 0;
  const int blue_at = stride >= 3 ? 2 : 0;
  for (int x = 0; x < width; ++x) {
    const unsigned char* p = row + x * stride;
    int red = p[0], green = p[green_at], blue = p[blue_at];
    write(x, is_keyed_colour(red, green, blue, tolerance), red, green, blue);
  }
}

void copy_row_to(BITMAP* bitmap, int y, const unsigned char* row, int width, int stride, int tolerance) {
  const int mask = makecol(255, 0, 255);
  if (bitmap_color_depth(bitmap) == 32 && is_memory_bitmap(bitmap)) {
    // The game's own bitmaps take the same colours written straight into the row: several times
    // faster than a putpixel per pixel, which matters for the map picture of every new game.
    uint32_t* line = reinterpret_cast<uint32_t*>(bitmap->line[y]);
    copy_row(row, width, stride, tolerance, [line, mask](int x, bool keyed, int r, int g, int b) {
      line[x] = keyed ? mask : makecol32(r, g, b);
    });
  } else {
    copy_row(row, width, stride, tolerance, [bitmap, y, mask](int x, bool keyed, int r, int g, int b) {
      putpixel(bitmap, x, y, keyed ? mask : makecol(r, g, b));
    });
  }
}

}  // namespace

BITMAP* load_jpeg_masked_from(ByteSource& source, int tolerance, int* rows_written) {
  JpegDecoder decoder(source, false);
  const int width = decoder.image_width();
  const int height = decoder.image_height();
  BITMAP* bitmap = create_bitmap(width, height);
  // Without memory for the picture the caller gets an empty one, as for a file that failed.
  if (!bitmap) return create_bitmap(0, 0);
  clear_bitmap(bitmap);  // rows the decoder never delivers stay black
  decoder.start_decoding();
  const unsigned char* row = nullptr;
  int row_bytes = 0;
  int y = 0;
  for (; y < height && decoder.next_row(row, row_bytes) == 0; ++y)
    copy_row_to(bitmap, y, row, width, decoder.pixel_stride(), tolerance);
  if (rows_written) *rows_written = y;
  return bitmap;
}

BITMAP* load_jpeg_masked(const char* path, int tolerance) {
  FileByteSource source(path);
  int rows = 0;
  BITMAP* picture = load_jpeg_masked_from(source, tolerance, &rows);
  if (picture && picture->h > 0 && rows < picture->h)
    report_load_problem(path, 0, "cut short or damaged after " + std::to_string(rows) + " of " +
                        std::to_string(picture->h) + " rows", "the rest of the picture is black");
  return picture;
}
