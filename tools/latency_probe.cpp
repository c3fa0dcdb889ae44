// latency_probe.cpp -- how long the game takes to show input: an XTest event, then XGetImage of a
// small rectangle of the game's window polled until it changes (about 0.09 ms a poll), for a cursor
// move, a hover on the title menu, a key on the title menu and a click on the map's Quit button.
// Prints one line per trial, "KIND MILLISECONDS" (or "KIND timeout"); tools/latency.sh runs it
// against the real game in a private Xvfb and prints the medians and 90th percentiles.
// Usage: pipwold_latency_probe WINDOW_ID [TRIALS] [sharp|filled]   (the game showing its title, menu
// on its first rows, the pointer anywhere; sharp or filled: a full-screen window with that picture)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The title and the map at 1×, in game pixels; the window may be shown at any scale.
struct Rect {
  int x, y, w, h;
};
struct Point {
  int x, y;
};
constexpr int GAME_WIDTH = 800, GAME_HEIGHT = 600;
constexpr Point left_of_menu_a = {80, 250};  // plain backdrop: only the cursor changes there
constexpr Point left_of_menu_b = {180, 290};
constexpr Point menu_row_point[] = {{505, 215}, {505, 245}};  // the right ends of the first two rows
constexpr Rect menu_row_text[] = {{350, 204, 100, 20}, {350, 234, 100, 20}};
constexpr Rect whole_menu = {290, 200, 220, 120};
constexpr Point quit_button_point = {200, 32};  // the map's Quit button
constexpr Rect title_heading = {300, 60, 200, 80};  // the big "Pipwold": only the title shows it
constexpr Rect cursor_corner = {0, 0, 8, 8};       // the cursor's top-left, from its hot spot

constexpr double TIMEOUT_MS = 1000.0;
constexpr long SCREEN_QUIET_MS = 400;  // longer than a double click of the press that led to a screen

Display* display = nullptr;
Window window = 0;
int window_left = 0, window_top = 0;  // on the root window
double scale = 1.0;
double picture_x = 0, picture_y = 0;  // the picture's corner in the window (full screen)
const char* picture = "";             // "sharp" or "filled" for a full-screen window
std::mt19937 jitter_random(18);

double now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

void sleep_ms(double ms) {
  timespec t = {static_cast<time_t>(ms / 1000), static_cast<long>((ms - 1000.0 * static_cast<long>(ms / 1000)) * 1e6)};
  nanosleep(&t, nullptr);
}

// A pause of 40-70 ms: the next event falls anywhere within the game's 14.3 ms frame.
void pause_between_trials() { sleep_ms(std::uniform_real_distribution<double>(40.0, 70.0)(jitter_random)); }

std::vector<char> capture(const Rect& r) {
  const int x = static_cast<int>(picture_x + r.x * scale), y = static_cast<int>(picture_y + r.y * scale);
  const int w = std::max(1, static_cast<int>(r.w * scale)), h = std::max(1, static_cast<int>(r.h * scale));
  XImage* image = XGetImage(display, window, x, y, w, h, AllPlanes, ZPixmap);
  if (!image) return {};
  std::vector<char> pixels(image->data, image->data + static_cast<size_t>(image->bytes_per_line) * h);
  XDestroyImage(image);
  return pixels;
}

void move_pointer(Point p) {
  // The middle of the game pixel's block, on the root window.
  XTestFakeMotionEvent(display, -1, window_left + static_cast<int>(picture_x + (p.x + 0.5) * scale),
                       window_top + static_cast<int>(picture_y + (p.y + 0.5) * scale), CurrentTime);
  XFlush(display);
}

void press_key(KeySym symbol, bool down) {
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down, CurrentTime);
  XFlush(display);
}

void press_button(bool down) {
  XTestFakeButtonEvent(display, 1, down, CurrentTime);
  XFlush(display);
}

// Milliseconds from the event until the rectangle shows something other than before (or, with a
// wanted picture, exactly that); negative on a timeout.
template <typename Event>
double time_until_changed(const Rect& r, Event event, const std::vector<char>* wanted = nullptr) {
  const std::vector<char> before = capture(r);
  const double start = now_ms();
  event();
  for (;;) {
    const std::vector<char> seen = capture(r);
    const double elapsed = now_ms() - start;
    if (wanted ? seen == *wanted : seen != before) return elapsed;
    if (elapsed > TIMEOUT_MS) return -1.0;
  }
}

void report(const char* kind, double ms) {
  if (ms < 0)
    printf("%s timeout\n", kind);
  else
    printf("%s %.3f\n", kind, ms);
  fflush(stdout);
}

Rect cursor_at(Point p) { return {p.x + cursor_corner.x, p.y + cursor_corner.y, cursor_corner.w, cursor_corner.h}; }

void cursor_trials(int trials) {
  move_pointer(left_of_menu_a);
  sleep_ms(200);
  for (int i = 0; i < trials; ++i) {
    const Point to = i % 2 ? left_of_menu_a : left_of_menu_b;
    pause_between_trials();
    report("cursor", time_until_changed(cursor_at(to), [&] { move_pointer(to); }));
  }
}

// The highlight moves between the first two rows; the pointer stays at their right ends, away
// from the text whose colour is watched.
void hover_trials(int trials) {
  move_pointer(menu_row_point[0]);
  sleep_ms(200);
  for (int i = 0; i < trials; ++i) {
    const int row = (i + 1) % 2;
    pause_between_trials();
    report("hover", time_until_changed(menu_row_text[row], [&] { move_pointer(menu_row_point[row]); }));
  }
}

// Down, then Up: the menu ends on the row it started on.
void key_trials(int trials) {
  move_pointer(left_of_menu_a);
  sleep_ms(200);
  for (int i = 0; i < trials; ++i) {
    const KeySym symbol = i % 2 ? XK_Up : XK_Down;
    pause_between_trials();
    report("key", time_until_changed(whole_menu, [&] { press_key(symbol, true); }));
    press_key(symbol, false);
  }
  if (trials % 2) {
    press_key(XK_Up, true);
    press_key(XK_Up, false);
  }
}

// Enter starts a game on the map; a click on the map's Quit button brings back the title, whose
// heading is the picture waited for.
void click_trials(int trials, const std::vector<char>& heading) {
  for (int i = 0; i < trials; ++i) {
    press_key(XK_Return, true);
    press_key(XK_Return, false);
    sleep_ms(100);
    move_pointer(quit_button_point);
    sleep_ms(SCREEN_QUIET_MS);
    if (capture(title_heading) == heading) {
      report("click", -1.0);  // the map never came
      continue;
    }
    report("click", time_until_changed(title_heading, [] { press_button(true); }, &heading));
    sleep_ms(30);
    press_button(false);
    sleep_ms(SCREEN_QUIET_MS);
  }
}

bool find_window_place() {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  scale = static_cast<double>(attributes.width) / GAME_WIDTH;
  if (picture[0]) {  // full screen: the largest 4:3 picture, or its largest whole scale, centred
    scale = std::min(scale, static_cast<double>(attributes.height) / GAME_HEIGHT);
    if (std::string(picture) == "sharp") scale = std::max(1.0, std::floor(scale));
    picture_x = std::max(0.0, (attributes.width - GAME_WIDTH * scale) / 2);
    picture_y = std::max(0.0, (attributes.height - GAME_HEIGHT * scale) / 2);
  }
  Window child;
  return XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &window_left, &window_top,
                               &child);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s WINDOW_ID [TRIALS]\n", argv[0]);
    return 2;
  }
  window = static_cast<Window>(strtoul(argv[1], nullptr, 0));
  const int trials = argc > 2 ? atoi(argv[2]) : 40;
  if (argc > 3) picture = argv[3];
  display = XOpenDisplay(nullptr);
  int event_base, error_base, major, minor;
  if (!display || !XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    fprintf(stderr, "latency probe: no X display with the XTest extension\n");
    return 1;
  }
  if (!find_window_place()) {
    fprintf(stderr, "latency probe: no window 0x%lx\n", window);
    return 1;
  }
  move_pointer(left_of_menu_a);
  sleep_ms(300);
  const std::vector<char> heading = capture(title_heading);
  cursor_trials(trials);
  hover_trials(trials);
  key_trials(trials);
  click_trials(trials, heading);
  XCloseDisplay(display);
  return 0;
}
