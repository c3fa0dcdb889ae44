// exit_signals.cpp -- Ctrl-C, SIGTERM, SIGHUP and Ctrl-\ end the game at the end of the frame (or
// stop start-up at its next check), with the conventional status 128 + the signal number; the
// window's close button asks the same way. Either wakes every wait of the frame loop at once. The crash
// signals keep the handlers the process started with.
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>

#include "media/media.h"
#include "platform/platform.h"

namespace {

constexpr int EXIT_SIGNALS[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP};  // SIGHUP: the desktop logs out
// Allegro takes these at allegro_init and shuts itself down inside its handler; the process's own
// action (a core, or a sanitizer's report) is what a crash should give.
constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};
constexpr int CRASH_COUNT = sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0];

// Lock-free, so a signal handler or Allegro's X thread may set them and any thread read them.
std::atomic<int> exit_signal{0};
std::atomic<int> close_pressed{0};
static_assert(std::atomic<int>::is_always_lock_free);
// Readable once a stop was asked since the last look: a sleeping wait polls it, so a signal that
// lands on another thread, or the close button heard on Allegro's, still wakes the frame loop.
int stop_fd = -1;

// Async-signal-safe: a write to an eventfd, errno kept for the code the signal interrupted.
void wake_waits() {
  if (stop_fd < 0) return;
  const int saved = errno;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t written = write(stop_fd, &one, sizeof one);
  errno = saved;
}

// Only flags: the frame loop ends the process, where exit() may run Allegro's exit handler, and a
// loader stops at its next check.
void note_exit_signal(int signo) {
  exit_signal = signo;
  cancel_start_up();
  wake_waits();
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

void open_stop_fd() {
  if (stop_fd < 0) stop_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

}  // namespace

// Allegro's own handlers for these shut the library down inside the handler, from whichever
// thread the signal lands on, and the game then dies by SIGSEGV; ours replace them.
void install_exit_signals() {
  open_stop_fd();  // before the handlers: a signal then always finds it
  struct sigaction action = {};
  action.sa_handler = note_exit_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signo : EXIT_SIGNALS) sigaction(signo, &action, nullptr);
  // Past a file-size limit a write then fails, as on a full disk, instead of ending the game.
  signal(SIGXFSZ, SIG_IGN);
  start_handlers.restore();
}

int pending_exit_signal() { return exit_signal; }

void note_window_close() {
  close_pressed = 1;
  cancel_start_up();
  wake_waits();
}

bool window_close_pressed() { return close_pressed != 0; }
void forget_window_close() { close_pressed = 0; }

bool stop_pending() { return exit_signal != 0 || close_pressed != 0; }

int stop_wake_fd() {
  open_stop_fd();
  return stop_fd;
}

void forget_stop_wakes() {
  if (stop_fd < 0) return;
  uint64_t count;
  [[maybe_unused]] ssize_t got = read(stop_fd, &count, sizeof count);
}
