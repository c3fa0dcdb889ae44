// bench_main.cpp -- runs the benchmarks with headless Allegro, beside the game's gamedata.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cerrno>

#include "media/media.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
  change_to_executable_directory();
  install_allegro(SYSTEM_NONE, &errno, atexit);
  set_color_depth(32);
  ttf_engine_init();
  ttf_set_background(-1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
