// bench_main.cpp -- runs the benchmarks with headless Allegro, beside the game's gamedata.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstring>

#include "app/app.h"
#include "media/media.h"
#include "screens/screens.h"

namespace {
KEYBOARD_DRIVER silent_keyboard;  // zeroed: keypressed() and readkey() work without a keyboard
}

int main(int argc, char** argv) {
  change_to_executable_directory();
  install_allegro(SYSTEM_NONE, &errno, atexit);
  set_color_depth(32);
  // The X11 window's channel order, as in the game.
  _rgb_r_shift_32 = 16;
  _rgb_g_shift_32 = 8;
  _rgb_b_shift_32 = 0;
  memset(&silent_keyboard, 0, sizeof silent_keyboard);
  keyboard_driver = &silent_keyboard;
  ttf_engine_init();
  ttf_set_background(-1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
