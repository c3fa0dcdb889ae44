// fuzz_font.cpp -- any bytes as a TrueType font: loaded, set to several heights, a line drawn at each.
#include <allegro.h>

#include <cstdint>
#include <cstdlib>

#include "media/media.h"
#include "support/fuzz_support.h"

namespace {

constexpr int HEIGHTS[] = {8, 14, 24, 40, 80};
const char* const LINE = "Pipwold: \xc3\x86lfric takes the d6! 0123456789 \xe2\x80\x94 ~";


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  init_fuzz_allegro();
  static bool engine = ttf_engine_init() == 0;
  if (!engine) std::abort();
  static BITMAP* canvas = create_bitmap(320, 120);
  const char* path = write_scratch_file(data, size, ".ttf");
  TtfFont* font = ttf_load(path);
  if (!font) return 0;
  for (int height : HEIGHTS) {
    if (ttf_set_height(font, height) != 0) continue;
    clear_bitmap(canvas);
    ttf_draw_bg(canvas, font, LINE, 4, 4, makecol(250, 240, 200), -1);
    ttf_draw_mono_centred_bg(canvas, font, LINE, 160, 60, makecol(20, 30, 40), makecol(200, 200, 200));
    ttf_text_width(font, LINE);
  }
  ttf_free(font);  // the game keeps its fonts; the fuzzer loads one per input
  return 0;
}
