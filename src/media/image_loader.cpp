// image_loader.cpp -- JPEG files into Allegro bitmaps with a magenta colour key, read through
// a FileByteSource.
#include <allegro.h>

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

// Grey rows hold one byte per pixel: it stands for red, green and blue alike.
void copy_row(BITMAP* bitmap, int y, const unsigned char* row, int width, int stride, int tolerance) {
  const int green_at = stride >= 3 ? 1 : 0;
  const int blue_at = stride >= 3 ? 2 : 0;
  const int mask = makecol(255, 0, 255);
  for (int x = 0; x < width; ++x) {
    const unsigned char* p = row + x * stride;
    int red = p[0], green = p[green_at], blue = p[blue_at];
    putpixel(bitmap, x, y, is_keyed_colour(red, green, blue, tolerance) ? mask : makecol(red, green, blue));
  }
}

}  // namespace

BITMAP* load_jpeg_masked_from(ByteSource& source, int tolerance) {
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
  for (int y = 0; y < height && decoder.next_row(row, row_bytes) == 0; ++y)
    copy_row(bitmap, y, row, width, decoder.pixel_stride(), tolerance);
  return bitmap;
}

BITMAP* load_jpeg_masked(const char* path, int tolerance) {
  FileByteSource source(path);
  return load_jpeg_masked_from(source, tolerance);
}
