// startup_probe.cpp -- the game's real start-up followed by its first frame, then exit: timed from
// exec to exit by tools/bench.sh beside pipwold_floor 1, which only opens the window and shows one
// frame.
// Usage: pipwold_startup_probe
#include <allegro.h>

#include <cstdio>

#include "app/app.h"
#include "screens/screens.h"

int main() {
  if (!change_to_executable_directory() || !start_up(false)) return 1;
  run_frame();
  return 0;
}
END_OF_MAIN()
