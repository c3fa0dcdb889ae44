// main.cpp -- the program: start up, then run the frame loop until Escape or "Quit".
#include <allegro.h>

#include "shell/shell.h"

#ifndef PIPWOLD_FULLSCREEN
#define PIPWOLD_FULLSCREEN 0
#endif

int main() {
  if (!change_to_executable_directory()) {
    fprintf(stderr, "Pipwold can't find the folder it was started from.\n");
    return 1;
  }
  if (!start_up(PIPWOLD_FULLSCREEN)) return 1;
  run_main_loop();
}
END_OF_MAIN()
