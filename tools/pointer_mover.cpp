// pointer_mover.cpp -- a hand that never rests: moves the pointer with XTest every few milliseconds
// around a point of the game's window, for a number of seconds, so that tools/live-cpu.sh can
// measure what a moving pointer costs the game and the X server.
// Usage: pipwold_pointer_mover WINDOW_ID GAME_X GAME_Y [PERIOD_MS] [SECONDS] [sharp]   (5 ms, 5 s by
// default; the point is in game pixels, the window at any scale or full screen; sharp: a full
// screen showing the largest whole scale)
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int GAME_WIDTH = 800, GAME_HEIGHT = 600;
constexpr double RADIUS = 12.0;      // game pixels: a small circle, so the pointer stays over one place
constexpr double TURN_STEPS = 40.0;  // moves a turn

struct Place {
  int left = 0, top = 0;          // the window on the root window
  double x0 = 0, y0 = 0, s = 1;   // the 4:3 picture's corner in the window and its scale
};

bool find_place(Display* display, Window window, bool sharp, Place& place) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  place.s = std::fmin(static_cast<double>(attributes.width) / GAME_WIDTH, static_cast<double>(attributes.height) / GAME_HEIGHT);
  if (sharp) place.s = std::fmax(1.0, std::floor(place.s));
  place.x0 = (attributes.width - GAME_WIDTH * place.s) / 2;
  place.y0 = (attributes.height - GAME_HEIGHT * place.s) / 2;
  Window child;
  return XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &place.left, &place.top, &child);
}

timespec after(timespec t, long ns) {
  t.tv_nsec += ns;
  t.tv_sec += t.tv_nsec / 1000000000;
  t.tv_nsec %= 1000000000;
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s WINDOW_ID GAME_X GAME_Y [PERIOD_MS] [SECONDS]\n", argv[0]);
    return 2;
  }
  const Window window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  const double cx = std::atof(argv[2]), cy = std::atof(argv[3]);
  const double period_ms = argc > 4 ? std::atof(argv[4]) : 5.0;
  const double seconds = argc > 5 ? std::atof(argv[5]) : 5.0;
  Display* display = XOpenDisplay(nullptr);
  int event_base, error_base, major, minor;
  if (!display || !XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    std::fprintf(stderr, "pointer mover: no X display with the XTest extension\n");
    return 1;
  }
  Place place;
  if (!find_place(display, window, argc > 6 && std::string(argv[6]) == "sharp", place)) {
    std::fprintf(stderr, "pointer mover: no window 0x%lx\n", window);
    return 1;
  }
  const long period_ns = static_cast<long>(period_ms * 1e6);
  const long moves = period_ns > 0 ? static_cast<long>(seconds * 1e9 / period_ns) : 0;
  timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (long i = 0; i < moves; ++i) {
    const double angle = 2 * M_PI * static_cast<double>(i % static_cast<long>(TURN_STEPS)) / TURN_STEPS;
    const double gx = cx + RADIUS * std::cos(angle), gy = cy + RADIUS * std::sin(angle);
    XTestFakeMotionEvent(display, -1, place.left + static_cast<int>(place.x0 + gx * place.s),
                         place.top + static_cast<int>(place.y0 + gy * place.s), CurrentTime);
    XFlush(display);
    next = after(next, period_ns);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) != 0) {
    }
  }
  XCloseDisplay(display);
  return 0;
}
