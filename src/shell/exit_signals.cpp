// exit_signals.cpp -- Ctrl-C and SIGTERM end the game at the end of the frame, with the
// conventional status 128 + the signal number.
#include <csignal>

#include "shell/shell.h"

namespace {

volatile std::sig_atomic_t exit_signal = 0;

// Only a flag: the frame loop ends the process, where exit() may run Allegro's exit handler.
void note_exit_signal(int signo) { exit_signal = signo; }

}  // namespace

// Allegro's own handlers for these shut the library down inside the handler, from whichever
// thread the signal lands on, and the game then dies by SIGSEGV; ours replace them.
void install_exit_signals() {
  struct sigaction action = {};
  action.sa_handler = note_exit_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int pending_exit_signal() { return exit_signal; }
