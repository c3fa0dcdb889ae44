// allegro_signals.cpp -- Allegro's start-up with the process's own signal handlers put back.
#include "support/allegro_signals.h"

#include <allegro.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace {
// Allegro takes these at install_allegro and, on a crash, shuts down quietly in its own handler.
constexpr int TAKEN_SIGNALS[] = {SIGABRT, SIGFPE, SIGILL, SIGSEGV, SIGBUS, SIGTERM, SIGINT, SIGQUIT, SIGTRAP};
constexpr int TAKEN_COUNT = sizeof TAKEN_SIGNALS / sizeof TAKEN_SIGNALS[0];
}  // namespace

int install_allegro_keeping_signals() {
  struct sigaction saved[TAKEN_COUNT];
  for (int i = 0; i < TAKEN_COUNT; ++i) sigaction(TAKEN_SIGNALS[i], nullptr, &saved[i]);
  int result = install_allegro(SYSTEM_NONE, &errno, atexit);
  for (int i = 0; i < TAKEN_COUNT; ++i) sigaction(TAKEN_SIGNALS[i], &saved[i], nullptr);
  return result;
}
