// exit_signals.cpp -- Ctrl-C, SIGTERM, SIGHUP and Ctrl-\ end the game at the end of the frame (or stop
// start-up at its next check), with the conventional status 128 + the signal number; the crash
// signals keep the handlers the process started with.
#include <csignal>

#include "media/media.h"
#include "platform/platform.h"

namespace {

constexpr int EXIT_SIGNALS[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP};  // SIGHUP: the desktop logs out
// Allegro takes these at allegro_init and shuts itself down inside its handler; the process's own
// action (a core, or a sanitizer's report) is what a crash should give.
constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};
constexpr int CRASH_COUNT = sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0];

volatile std::sig_atomic_t exit_signal = 0;

// Only flags: the frame loop ends the process, where exit() may run Allegro's exit handler, and a
// loader stops at its next check.
void note_exit_signal(int signo) {
  exit_signal = signo;
  cancel_start_up();
}

// The handlers in place when the program started, before Allegro took them.
struct CrashHandlers {
  struct sigaction saved[CRASH_COUNT];
  CrashHandlers() {
    for (int i = 0; i < CRASH_COUNT; ++i) sigaction(CRASH_SIGNALS[i], nullptr, &saved[i]);
  }
  void restore() const {
    for (int i = 0; i < CRASH_COUNT; ++i) sigaction(CRASH_SIGNALS[i], &saved[i], nullptr);
  }
};
const CrashHandlers start_handlers;

}  // namespace

// Allegro's own handlers for these shut the library down inside the handler, from whichever
// thread the signal lands on, and the game then dies by SIGSEGV; ours replace them.
void install_exit_signals() {
  struct sigaction action = {};
  action.sa_handler = note_exit_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signo : EXIT_SIGNALS) sigaction(signo, &action, nullptr);
  start_handlers.restore();
}

int pending_exit_signal() { return exit_signal; }
