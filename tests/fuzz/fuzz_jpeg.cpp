// fuzz_jpeg.cpp -- any bytes as a JPEG picture through the game's loader, read from memory.
#include <allegro.h>

#include <cstdint>

#include "media/media.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  init_fuzz_allegro();
  FuzzSource source(data, size);
  // Tolerance 70, as for the portraits, so the colour key runs on every pixel.
  BITMAP* bitmap = load_jpeg_masked_from(source, 70);
  if (!bitmap) __builtin_trap();  // the loader always returns a picture
  destroy_bitmap(bitmap);
  return 0;
}
