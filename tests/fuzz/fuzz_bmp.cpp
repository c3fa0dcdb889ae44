// fuzz_bmp.cpp -- any bytes as a BMP file: the header check, then Allegro's reader when it passes.
#include <allegro.h>

#include <cstdint>

#include "media/media.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  init_fuzz_allegro();
  const char* path = write_scratch_file(data, size, ".bmp");
  BITMAP* bitmap = load_bmp_checked(path);
  if (!bitmap) return 0;
  // Read every pixel back, as a masked blit of the picture would.
  volatile unsigned sum = 0;
  for (int y = 0; y < bitmap->h; ++y)
    for (int x = 0; x < bitmap->w; ++x) sum = sum + static_cast<unsigned>(getpixel(bitmap, x, y));
  destroy_bitmap(bitmap);
  return 0;
}
