// bench_main.cpp -- runs the benchmarks with headless Allegro, beside the game's gamedata.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "app/app.h"
#include "bench_roster.h"
#include "media/media.h"
#include "screens/screens.h"

namespace {
KEYBOARD_DRIVER silent_keyboard;  // zeroed: keypressed() and readkey() work without a keyboard

std::string getcwd_or_empty() {
  char here[4096];
  return getcwd(here, sizeof here) ? here : "";
}
}

// pipwold_bench --write-roster DIR COPIES writes a large roster's gamedata folder (bench_roster.h)
// and exits; any other arguments are Google Benchmark's.
int main(int argc, char** argv) {
  const std::string here = getcwd_or_empty();
  if (argc == 4 && strcmp(argv[1], "--write-roster") == 0) {
    const std::string out = argv[2][0] == '/' || here.empty() ? argv[2] : here + "/" + argv[2];
    change_to_executable_directory();
    return write_large_gamedata("gamedata", out, atoi(argv[3])) ? 0 : 1;
  }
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
