// frame_changes.cpp -- what each frame changed in back_buffer (the whole frame, or the rectangles a
// screen reports) and the patch of picture under the cursor, so that present_frame sends the
// display only what changed, and nothing at all when nothing did; and the frame clock that sends
// it on to the X server and paces the loop.
#include <allegro.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "shell/shell.h"

namespace {

constexpr int MAX_CHANGED_RECTS = 8;
constexpr long long RETRACES_PER_SECOND = 70;
constexpr long long NS_PER_SECOND = 1000000000;
constexpr int CURSOR_SIZE = 16;

struct Rect {
  int x, y, w, h;
};

struct FrameChanges {
  bool whole = true;
  int count = 0;
  Rect rects[MAX_CHANGED_RECTS];
};

// Where the cursor was put on back_buffer, and the picture it covers there.
struct CursorPatch {
  BITMAP* under = nullptr;
  BITMAP* image = nullptr;
  int x = 0, y = 0;
  bool on = false;
  unsigned long frame = 0;  // the frame it was put on
};

FrameChanges changes;
unsigned long frame_serial = 0;
CursorPatch cursor;
// What the display shows: the cursor there, and whether a first whole frame has gone out.
CursorPatch shown_cursor;
bool display_filled = false;
bool display_unsent = false;  // pictures went to the display since the last flush

timespec clock_start;
bool clock_started = false;

long long ns_since_start() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - clock_start.tv_sec) * NS_PER_SECOND + (now.tv_nsec - clock_start.tv_nsec);
}

long long ticks_since_start() { return ns_since_start() * RETRACES_PER_SECOND / NS_PER_SECOND; }

// The moment tick n begins: the first nanosecond at which ticks_since_start() reaches n.
timespec time_of_tick(long long n) {
  const long long ns = clock_start.tv_nsec + (n * NS_PER_SECOND + RETRACES_PER_SECOND - 1) / RETRACES_PER_SECOND;
  return {clock_start.tv_sec + static_cast<time_t>(ns / NS_PER_SECOND), static_cast<long>(ns % NS_PER_SECOND)};
}

Rect cursor_rect(const CursorPatch& patch) { return {patch.x, patch.y, CURSOR_SIZE, CURSOR_SIZE}; }

void send_rect(const Rect& r) {
  int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  int x1 = std::min(r.x + r.w, SCREEN_WIDTH), y1 = std::min(r.y + r.h, SCREEN_HEIGHT);
  if (x1 > x0 && y1 > y0) display_rectangle(back_buffer, x0, y0, x1 - x0, y1 - y0);
}

}  // namespace

void begin_frame_changes() {
  ++frame_serial;
  changes.whole = true;
  changes.count = 0;
}

unsigned long frame_number() { return frame_serial; }

void frame_changes_only() {
  changes.whole = false;
  changes.count = 0;
  // The screen keeps the picture it left in back_buffer: the cursor the last frame put on it
  // comes off first.
  if (cursor.on && cursor.frame + 1 == frame_serial && cursor.under && back_buffer)
    blit(cursor.under, back_buffer, 0, 0, cursor.x, cursor.y, CURSOR_SIZE, CURSOR_SIZE);
  cursor.on = false;
}

void frame_changed(int x, int y, int w, int h) {
  if (changes.whole || w <= 0 || h <= 0) return;
  if (changes.count == MAX_CHANGED_RECTS) {
    changes.whole = true;
    return;
  }
  changes.rects[changes.count++] = {x, y, w, h};
}

bool frame_changed_whole() { return changes.whole; }

void put_cursor_on(BITMAP* buffer, BITMAP* image, int x, int y) {
  if (!image || !buffer) return;
  if (!cursor.under) cursor.under = create_bitmap(CURSOR_SIZE, CURSOR_SIZE);
  if (cursor.under && buffer == back_buffer) {
    blit(buffer, cursor.under, x, y, 0, 0, CURSOR_SIZE, CURSOR_SIZE);
    cursor = {cursor.under, image, x, y, true, frame_serial};
  }
  masked_blit(image, buffer, 0, 0, x, y, CURSOR_SIZE, CURSOR_SIZE);
}

void show_frame_changes() {
  if (!display_open() || !back_buffer) return;
  if (display_needs_whole_frame()) display_filled = false;
  const bool cursor_moved = cursor.on != shown_cursor.on || cursor.x != shown_cursor.x ||
                            cursor.y != shown_cursor.y || cursor.image != shown_cursor.image;
  if (display_filled && !changes.whole && changes.count == 0 && !cursor_moved) return;
  if (!display_filled || changes.whole) {
    send_rect({0, 0, SCREEN_WIDTH, SCREEN_HEIGHT});
  } else {
    for (int i = 0; i < changes.count; ++i) send_rect(changes.rects[i]);
    if (shown_cursor.on) send_rect(cursor_rect(shown_cursor));
    if (cursor.on) send_rect(cursor_rect(cursor));
  }
  display_filled = true;
  display_unsent = true;
  shown_cursor = cursor;
}

void draw_still_picture(StillPicture& still, PictureKey key, BITMAP* buffer, void (*draw)(BITMAP*)) {
  const bool kept = buffer == back_buffer && still.drawn && still.drawn_frame + 1 == frame_serial && key == still.key;
  if (kept)
    frame_changes_only();
  else
    draw(buffer);
  if (buffer != back_buffer) return;
  still.key = std::move(key);
  still.drawn_frame = frame_serial;
  still.drawn = true;
}

// The game keeps retrace_count itself: 70 ticks a second of the monotonic clock, counted from
// start_frame_clock and moved only here. Allegro's timer thread would wake 70 times a second to
// move it and then wake the frame loop; this way an idle screen costs one sleep a frame.
void start_frame_clock() {
  clock_gettime(CLOCK_MONOTONIC, &clock_start);
  clock_started = true;
}

// What went to the display lies in Xlib's buffer until a flush. vsync() under X sends it with an
// XSync, a round trip that keeps the game and the X server waiting on each other every frame; a
// flush just before the frame loop sleeps sends it without waiting for an answer.
void wait_for_retrace() {
  if (display_unsent) flush_x_requests();
  display_unsent = false;
  if (!clock_started) start_frame_clock();
  if (input_replayed()) return;  // the recording moves the counter and sets the pace
  const long long next_tick = ticks_since_start() + 1;
  wait_until_tick(next_tick);
  retrace_count = static_cast<int>(std::max(ticks_since_start(), next_tick));
}

void wait_until_tick(long long tick) {
  if (!clock_started) start_frame_clock();
  const timespec wake = time_of_tick(tick);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
  }
}
