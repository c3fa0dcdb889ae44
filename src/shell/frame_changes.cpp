// frame_changes.cpp -- what each frame changed in back_buffer (the whole frame, or the rectangles a
// screen reports) and the patch of picture under the cursor, so that present_frame sends the
// display only what changed, and nothing at all when nothing did.
#include <allegro.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "shell/shell.h"

// Allegro's X11 port: XSync under its display lock, the first half of its vsync(). Weak, so a
// build against another port falls back to vsync().
extern "C" void _xwin_flush_buffers(void) __attribute__((weak));

namespace {

constexpr int MAX_CHANGED_RECTS = 8;
// retrace_count runs at 70 Hz (the frame timer); the long sleep ends this much before a tick.
constexpr std::chrono::microseconds RETRACE_PERIOD(1000000 / 70);
constexpr std::chrono::microseconds WAKE_EARLY(2000);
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
bool display_unsynced = false;  // pictures went to the display since the last sync

Rect cursor_rect(const CursorPatch& patch) { return {patch.x, patch.y, CURSOR_SIZE, CURSOR_SIZE}; }

void blit_rect(BITMAP* from, BITMAP* to, const Rect& r) {
  int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  int x1 = std::min(r.x + r.w, SCREEN_WIDTH), y1 = std::min(r.y + r.h, SCREEN_HEIGHT);
  if (x1 > x0 && y1 > y0) blit(from, to, x0, y0, x0, y0, x1 - x0, y1 - y0);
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

void show_frame_changes(BITMAP* display) {
  const bool cursor_moved = cursor.on != shown_cursor.on || cursor.x != shown_cursor.x ||
                            cursor.y != shown_cursor.y || cursor.image != shown_cursor.image;
  if (display_filled && !changes.whole && changes.count == 0 && !cursor_moved) return;
  acquire_bitmap(display);
  if (!display_filled || changes.whole) {
    blit(back_buffer, display, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
  } else {
    for (int i = 0; i < changes.count; ++i) blit_rect(back_buffer, display, changes.rects[i]);
    if (shown_cursor.on) blit_rect(back_buffer, display, cursor_rect(shown_cursor));
    if (cursor.on) blit_rect(back_buffer, display, cursor_rect(cursor));
  }
  release_bitmap(display);
  display_filled = true;
  display_unsynced = true;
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

// vsync() under X is XSync and then rest(1) until retrace_count moves: some fourteen wake-ups a
// frame, most of an idle screen's CPU. This syncs the same way (only when a picture went out since
// the last sync: a round trip to the X server for nothing costs both sides) and then sleeps in one
// go to just before the next tick, which comes one period after the last one it saw.
void wait_for_retrace() {
  using Clock = std::chrono::steady_clock;
  static Clock::time_point last_tick;
  static int last_count = 0;
  if (!_xwin_flush_buffers) {
    vsync();
    return;
  }
  if (display_unsynced) _xwin_flush_buffers();
  display_unsynced = false;
  const int start = retrace_count;
  if (start == last_count && last_tick != Clock::time_point{}) {
    const Clock::time_point wake = last_tick + RETRACE_PERIOD - WAKE_EARLY;
    if (wake > Clock::now()) std::this_thread::sleep_until(wake);
  }
  while (retrace_count == start) rest(1);
  last_tick = Clock::now();
  last_count = retrace_count;
}
