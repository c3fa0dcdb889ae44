// bench_text.cpp -- cost of drawing a 40-character line of translucent text, with the glyph cache
// warm at one height and with the height changing every line (every glyph re-rendered).
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>

#include "media/media.h"

namespace {

constexpr const char* kLine = "The party rests by the road at Greyford.";  // 40 characters

// Headless Allegro at 32 bits, the FreeType engine, and the body font from gamedata (the bench
// runs from the build directory, beside gamedata).
TtfFont* bench_font() {
  static TtfFont* font = [] {
    if (!system_driver) {
      install_allegro(SYSTEM_NONE, &errno, atexit);
      set_color_depth(32);
    }
    ttf_engine_init();
    return ttf_load("gamedata/GenR1.ttf");
  }();
  return font;
}

BITMAP* bench_canvas() {
  static BITMAP* canvas = [] {
    bench_font();
    BITMAP* b = create_bitmap(800, 600);
    clear_to_color(b, makecol(20, 30, 60));
    return b;
  }();
  return canvas;
}

void draw_line(TtfFont* font, BITMAP* canvas) {
  ttf_draw_bg(canvas, font, kLine, 10, 100, makecol(255, 255, 255), -1);
  benchmark::ClobberMemory();
}

void BM_TextLineCached(benchmark::State& state) {
  TtfFont* font = bench_font();
  if (!font) {
    state.SkipWithError("gamedata/GenR1.ttf not found");
    return;
  }
  BITMAP* canvas = bench_canvas();
  ttf_set_height(font, static_cast<int>(state.range(0)));
  for (auto _ : state) draw_line(font, canvas);
  state.SetItemsProcessed(state.iterations() * 40);
}

// The battle screen's pattern: two heights in turn, so the one-size cache is emptied each time.
void BM_TextLineHeightToggled(benchmark::State& state) {
  TtfFont* font = bench_font();
  if (!font) {
    state.SkipWithError("gamedata/GenR1.ttf not found");
    return;
  }
  BITMAP* canvas = bench_canvas();
  const int heights[2] = {static_cast<int>(state.range(0)), static_cast<int>(state.range(0)) + 1};
  int turn = 0;
  for (auto _ : state) {
    ttf_set_height(font, heights[turn ^= 1]);
    draw_line(font, canvas);
  }
  state.SetItemsProcessed(state.iterations() * 40);
}

}  // namespace

BENCHMARK(BM_TextLineCached)->Arg(30)->Arg(80)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextLineHeightToggled)->Arg(30)->Arg(80)->Unit(benchmark::kMicrosecond);
