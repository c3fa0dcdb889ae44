// background_thread.cpp -- the game's own runner for Allegro's background functions (the X events).
//
// Allegro's unix port runs its background functions (the X11 event handler that feeds the keyboard
// and mouse) on a thread that wakes every millisecond, which alone cost ≈ 1.3 % of a core on
// screens where nothing moves. This runner sleeps until the X connection has something to read,
// so an idle game wakes it four times a second, and a key or click still reaches Allegro at once.
// Events that one of the game's own X calls already read into Xlib's queue leave the connection
// quiet: the frame loop hands those over with run_queued_x_events.
// allegro_init points `_unix_bg_man` at `_bg_man_pthreads` and starts it, so that record is
// filled with this runner's functions before allegro_init, by the real programs only; should the
// thread not start, Allegro's own manager is put back and started instead.
#include <allegro.h>
#include "platform/allegro_private.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "platform/platform.h"

namespace {

// Before the display opens there is no connection to wait on, and while Allegro's handler counts
// its calls towards warping the pointer back to the window's middle it must be called without
// events; otherwise the period is only a safety net, since the frame loop hands over what the
// connection itself does not show.
constexpr long SHORT_PERIOD_MS = 10;
constexpr long LONG_PERIOD_MS = 250;
// After a wake by the X connection that brought no event, this long before the next look, so a
// connection that stays readable (a reply another thread reads) never makes the thread spin.
constexpr long MIN_GAP_NS = 1000000;
constexpr int MAX_FUNCS = 16;
// While the sound driver is installed it mixes from here: often enough that its buffer never runs dry.
constexpr long SOUND_PERIOD_MS = 2;
// Shared by the threads: the sound thread hurries the runner, the frame loop starts and stops it and
// tells it when the X connection is open.
std::atomic<bool> hurried{false};

pthread_mutex_t interrupts_mutex;  // recursive: Allegro disables interrupts inside disabled ones
std::atomic<int> disabled_depth{0};
pthread_t runner;
std::atomic<bool> running{false};
// Set once the window is open: before, Allegro's X record and its lock are still being made on the
// frame loop's thread, and the runner reads nothing of them.
std::atomic<bool> x_open{false};
int stop_pipe[2] = {-1, -1};  // written once to wake the runner for its exit
bg_func funcs[MAX_FUNCS];
int func_count = 0;
bg_manager allegros_own;  // _bg_man_pthreads as the library filled it
bool in_use = false;

struct XConnection {
  int fd = -1;  // -1 before the display is open or after it closed
  bool warp_pending = false;
};

XConnection x_connection() {
  XConnection x;
  if (!x_open.load(std::memory_order_acquire)) return x;
  const XLock lock;
  if (_xwin.display) {
    x.fd = ConnectionNumber(_xwin.display);
    x.warp_pending = _xwin.mouse_warped != 0;
  }
  return x;
}

// Whether the X connection (or the stop pipe) became readable within the period.
bool wait_for_x(const XConnection& x) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(stop_pipe[0], &readable);
  if (x.fd >= 0) FD_SET(x.fd, &readable);
  const long period_ms = hurried ? SOUND_PERIOD_MS : x.fd < 0 || x.warp_pending ? SHORT_PERIOD_MS : LONG_PERIOD_MS;
  timeval period = {0, period_ms * 1000};
  const bool woken = select(std::max(x.fd, stop_pipe[0]) + 1, &readable, nullptr, nullptr, &period) > 0;
  if (woken && FD_ISSET(stop_pipe[0], &readable)) {
    char drained[16];  // a wake for the sound driver; the exit is told by `running`
    while (read(stop_pipe[0], drained, sizeof drained) > 0) {
    }
  }
  return woken;
}

// Whether events wait in Xlib's queue, after reading what the connection holds into it. Allegro's
// handler syncs with the server (a round trip) whenever it finds the queue empty: read here, a
// moving pointer's events cost no round trip each. The connection also turns readable for a reply
// that the X call waiting for it (a sync on the frame loop's thread) then reads itself.
bool x_has_input(int fd) {
  if (!x_open.load(std::memory_order_acquire)) return false;
  const XLock lock;
  bool waiting = _xwin.display && QLength(_xwin.display) > 0;
  if (!waiting && fd >= 0 && _xwin.display) {  // the display may have closed since fd was taken
    pollfd connection = {fd, POLLIN, 0};
    waiting = poll(&connection, 1, 0) > 0 && XEventsQueued(_xwin.display, QueuedAfterReading) > 0;
  }
  return waiting;
}

Bool note_other_than_motion(Display*, XEvent* event, XPointer other) {
  if (event->type != MotionNotify) *reinterpret_cast<bool*>(other) = true;
  return False;  // looks at every queued event, takes none
}

// Whether Xlib's queue holds nothing but pointer moves (X lock held).
bool only_motion_queued() {
  bool other = false;
  XEvent unused;
  XCheckIfEvent(_xwin.display, &unused, note_other_than_motion, reinterpret_cast<XPointer>(&other));
  return !other;
}

// Moves that arrive once the frame clock has taken this tick's move wait in Xlib's queue for the
// next frame, which hands them over itself (run_queued_x_events): Allegro's handler syncs with the
// server on every run, a round trip per move otherwise. Keys, clicks and the rest run at once.
bool moves_can_wait(const XConnection& x) {
  if (x.warp_pending || hurried || motion_wakes_frame_clock() || !x_open.load(std::memory_order_acquire)) return false;
  const XLock lock;
  return _xwin.display && QLength(_xwin.display) > 0 && only_motion_queued();
}

void run_funcs() {
  pthread_mutex_lock(&interrupts_mutex);
  for (int i = 0; i < func_count; ++i) funcs[i](1);
  pthread_mutex_unlock(&interrupts_mutex);
  // Requests the handler makes (the pointer warped back to the window's middle) would otherwise
  // wait in Xlib's buffer until something else flushes it.
  flush_x_requests();
}

}  // namespace

void flush_x_requests() {
  if (!x_open.load(std::memory_order_acquire)) return;
  const XLock lock;
  if (_xwin.display) XFlush(_xwin.display);
}

void watch_x_connection() { x_open.store(true, std::memory_order_release); }

namespace {

void* run_background(void*) {
  while (running) {
    const XConnection x = x_connection();
    const bool woken = wait_for_x(x);
    if (!running) break;
    if (woken && !x_has_input(x.fd)) {
      timespec gap = {0, MIN_GAP_NS};
      nanosleep(&gap, nullptr);
      continue;
    }
    if (woken && moves_can_wait(x)) continue;
    run_funcs();
  }
  return nullptr;
}

void close_stop_pipe() {
  for (int& end : stop_pipe) {
    if (end >= 0) close(end);
    end = -1;
  }
}

int start_runner() {
  if (pipe2(stop_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    _bg_man_pthreads = allegros_own;
    return _bg_man_pthreads.init();
  }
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
    close_stop_pipe();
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
  const char stop = 0;
  [[maybe_unused]] ssize_t written = write(stop_pipe[1], &stop, 1);  // else it sees it within a period
  pthread_join(runner, nullptr);
  pthread_mutex_destroy(&interrupts_mutex);
  close_stop_pipe();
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

namespace {

// Xlib calls this when the connection to the X server is lost, on whichever thread noticed, and
// exits if it returns. exit() there would run the exit handlers (Allegro's shuts the display down)
// while the other thread still draws: the process ends here at once, from this one thread.
void (*last_words_on_lost_display)() = nullptr;
std::atomic<bool> display_lost{false};

int end_on_lost_display(Display*) {
  static const char line[] = "Pipwold: the connection to the X display was lost; the game ends.\n";
  // The first thread to notice speaks; another waits for it to end the process.
  if (display_lost.exchange(true)) {
    for (;;) pause();
  }
  [[maybe_unused]] ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
  if (last_words_on_lost_display) last_words_on_lost_display();
  _exit(1);
}

}  // namespace

void install_lost_display_handler() { XSetIOErrorHandler(end_on_lost_display); }

void set_last_words(void (*last_words)()) { last_words_on_lost_display = last_words; }

void install_quiet_background() {
  if (_bg_man_pthreads.init == start_runner) return;
  allegros_own = _bg_man_pthreads;
  _bg_man_pthreads = quiet_manager;
}

bool quiet_background_in_use() { return in_use; }

void hurry_background(bool on) {
  hurried.store(on);
  if (on && running) {
    const char wake = 0;  // the runner may be in a long sleep
    [[maybe_unused]] ssize_t written = write(stop_pipe[1], &wake, 1);
  }
}

void run_queued_x_events() {
  if (!in_use || !x_open.load(std::memory_order_acquire)) return;
  bool queued;
  {
    const XLock lock;
    queued = _xwin.display && QLength(_xwin.display) > 0;  // what XEventsQueued(QueuedAlready) reads
  }
  if (queued) run_funcs();
}
