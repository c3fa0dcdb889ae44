// background_thread.cpp -- the game's own runner for Allegro's background functions (the X events).
//
// Allegro's unix port runs its background functions (the X11 event handler that feeds the keyboard
// and mouse) on a thread that wakes every millisecond, which alone cost ≈ 1.3 % of a core on
// screens where nothing moves. This runner sleeps until the X connection has something to read
// and otherwise runs the functions every IDLE_PERIOD_MS, so an idle game wakes a few hundred
// times a second instead of a thousand, and a key or click still reaches Allegro at once.
// allegro_init points `_unix_bg_man` at `_bg_man_pthreads` and starts it, so that record is
// filled with this runner's functions before allegro_init, by the real programs only; should the
// thread not start, Allegro's own manager is put back and started instead.
#include <allegro.h>
#include <xalleg.h>

#include <pthread.h>
#include <signal.h>
#include <sys/select.h>
#include <time.h>

#include "shell/shell.h"

namespace {

// Events another X call already read into Xlib's queue do not wake the select; this bounds how
// long they wait (a frame is ≈ 14 ms).
constexpr long IDLE_PERIOD_MS = 10;
// After a wake by the X connection, at least this long before the next run, so a connection that
// stays readable (the handler waiting for the display lock) never makes the thread spin.
constexpr long MIN_GAP_NS = 1000000;
constexpr int MAX_FUNCS = 16;

pthread_mutex_t interrupts_mutex;  // recursive: Allegro disables interrupts inside disabled ones
volatile int disabled_depth = 0;
pthread_t runner;
volatile bool running = false;
bg_func funcs[MAX_FUNCS];
int func_count = 0;
bg_manager allegros_own;  // _bg_man_pthreads as the library filled it
bool in_use = false;

// The X connection's descriptor, or -1 before the display is open or after it closed.
int x_connection() {
  int fd = -1;
  XLOCK();
  if (_xwin.display) fd = ConnectionNumber(_xwin.display);
  XUNLOCK();
  return fd;
}

// Whether the X connection became readable within the idle period.
bool wait_for_x(int fd) {
  fd_set readable;
  FD_ZERO(&readable);
  if (fd >= 0) FD_SET(fd, &readable);
  timeval period = {0, IDLE_PERIOD_MS * 1000};
  return select(fd + 1, fd >= 0 ? &readable : nullptr, nullptr, nullptr, &period) > 0;
}

void run_funcs() {
  pthread_mutex_lock(&interrupts_mutex);
  for (int i = 0; i < func_count; ++i) funcs[i](1);
  pthread_mutex_unlock(&interrupts_mutex);
}

void* run_background(void*) {
  while (running) {
    bool woken = wait_for_x(x_connection());
    if (!running) break;
    run_funcs();
    if (woken) {
      timespec gap = {0, MIN_GAP_NS};
      nanosleep(&gap, nullptr);
    }
  }
  return nullptr;
}

int start_runner() {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&interrupts_mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
  func_count = 0;
  running = true;
  // Signals go to the game's own thread, which the exit handlers expect.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  int failed = pthread_create(&runner, nullptr, run_background, nullptr);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (failed) {
    running = false;
    pthread_mutex_destroy(&interrupts_mutex);
    _bg_man_pthreads = allegros_own;
    return _bg_man_pthreads.init();
  }
  in_use = true;
  return 0;
}

void stop_runner() {
  if (!running) return;
  running = false;
  in_use = false;
  pthread_join(runner, nullptr);
  pthread_mutex_destroy(&interrupts_mutex);
}

void disable_interrupts() {
  pthread_mutex_lock(&interrupts_mutex);
  ++disabled_depth;
}

void enable_interrupts() {
  --disabled_depth;
  pthread_mutex_unlock(&interrupts_mutex);
}

int register_func(bg_func f) {
  disable_interrupts();
  int result = -1;
  if (func_count < MAX_FUNCS) {
    funcs[func_count++] = f;
    result = 0;
  }
  enable_interrupts();
  return result;
}

int unregister_func(bg_func f) {
  disable_interrupts();
  int result = -1;
  for (int i = 0; i < func_count; ++i) {
    if (funcs[i] != f) continue;
    for (int j = i + 1; j < func_count; ++j) funcs[j - 1] = funcs[j];
    --func_count;
    result = 0;
    break;
  }
  enable_interrupts();
  return result;
}

int interrupts_disabled() { return disabled_depth > 0; }

bg_manager quiet_manager = {1,
                            start_runner,
                            stop_runner,
                            register_func,
                            unregister_func,
                            enable_interrupts,
                            disable_interrupts,
                            interrupts_disabled};

}  // namespace

void install_quiet_background() {
  if (_bg_man_pthreads.init == start_runner) return;
  allegros_own = _bg_man_pthreads;
  _bg_man_pthreads = quiet_manager;
}

bool quiet_background_in_use() { return in_use; }
