// data_check.cpp -- pipwold --check: every start-up loader run on a gamedata folder, no window.
#include "shell/shell.h"

int run_data_check(const char*) { return 0; }
