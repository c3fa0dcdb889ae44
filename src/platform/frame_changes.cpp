// frame_changes.cpp -- what each frame changed in back_buffer (the whole frame, or the rectangles a
// screen reports) and the patch of picture under the cursor, so that present_frame sends the
// display only what changed, and nothing at all when nothing did; and the frame clock that sends
// it on to the X server and paces the loop.
#include <allegro.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/platform.h"

BITMAP* back_buffer = nullptr;

namespace {

constexpr int MAX_CHANGED_RECTS = 8;
constexpr long long RETRACES_PER_SECOND = TICKS_PER_SECOND;
constexpr long long NS_PER_SECOND = 1000000000;
constexpr int CURSOR_SIZE = 16;

// A changed rectangle, and the parts that hold its changed pixels (none: all of it). The parts
// keep their memory between frames, so a frame allocates nothing.
struct Change {
  FrameRect rect;
  std::vector<FrameRect> parts;
};

struct FrameChanges {
  bool whole = true;
  int count = 0;
  Change rects[MAX_CHANGED_RECTS];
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
// Written by the input callbacks: a sleeping frame clock wakes for it.
int input_wake_fd = -1;
int early_frame_tick = -1;  // the tick whose early frame has run
unsigned long early_frame_count = 0;
unsigned long brought_forward_count = 0;
long long brought_forward_tick = -1;  // the tick whose frame a move brought forward last
// A key or a button wrote the wake (else the pointer moved).
std::atomic<bool> key_woke{false};
// Whether the pointer's next move may wake the clock: only while it sleeps towards a frame that
// motion may bring forward, and only once, so a moving pointer costs the frame thread one wake a tick.
std::atomic<bool> motion_may_wake{false};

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

FrameRect cursor_rect(const CursorPatch& patch) { return {patch.x, patch.y, CURSOR_SIZE, CURSOR_SIZE}; }

// The rectangles of one present, kept between frames so a frame allocates nothing.
std::vector<FrameRect> outgoing, unjoined;

void add_rect(const FrameRect& r) { outgoing.push_back(clipped_to_frame(r)); }

// The parts of the reported rectangle that became outgoing rectangle r, when it has them and
// nothing else joined it (a cursor, another rectangle: their pixels lie outside the parts).
const Change* parted_change(const FrameRect& r) {
  const Change* found = nullptr;
  int overlapping = 0;
  for (const FrameRect& sent : unjoined) overlapping += rects_overlap(sent, r);
  if (overlapping != 1) return nullptr;
  for (int i = 0; i < changes.count; ++i)
    if (!changes.rects[i].parts.empty() && clipped_to_frame(changes.rects[i].rect) == r) found = &changes.rects[i];
  return found;
}

void send_rect(const FrameRect& r) {
  const Change* change = parted_change(r);
  if (!change) {
    display_rectangle(back_buffer, r.x, r.y, r.w, r.h);
    return;
  }
  display_parts(back_buffer, r, change->parts);
}

// The cursor the last frame put on back_buffer comes off, so back_buffer holds the screen's picture.
void take_cursor_off() {
  if (cursor.on && cursor.frame + 1 == frame_serial && cursor.under && back_buffer)
    blit(cursor.under, back_buffer, 0, 0, cursor.x, cursor.y, CURSOR_SIZE, CURSOR_SIZE);
  cursor.on = false;
}

// A copy of the still picture the last frame drew or kept, without the cursor or a note: every
// still picture that draws into back_buffer brings it up to date, whole after a first draw and
// only its changed boxes after drawing again, so the next frame can tell what it changed.
BITMAP* shown_picture = nullptr;

void copy_whole_picture() {
  if (shown_picture && (shown_picture->w != back_buffer->w || shown_picture->h != back_buffer->h ||
                        bitmap_color_depth(shown_picture) != bitmap_color_depth(back_buffer))) {
    destroy_bitmap(shown_picture);
    shown_picture = nullptr;
  }
  if (!shown_picture) shown_picture = create_bitmap_ex(bitmap_color_depth(back_buffer), back_buffer->w, back_buffer->h);
  if (shown_picture) blit(back_buffer, shown_picture, 0, 0, 0, 0, back_buffer->w, back_buffer->h);
}

}  // namespace

void begin_frame_changes() {
  ++frame_serial;
  changes.whole = true;
  changes.count = 0;
}

unsigned long frame_number() { return frame_serial; }

// A rectangle reported before the screen said it keeps its picture (the note taken off) stays.
void frame_changes_only() {
  changes.whole = false;
  take_cursor_off();
}

void frame_changed(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  if (changes.count == MAX_CHANGED_RECTS) {
    changes.whole = true;
    return;
  }
  Change& change = changes.rects[changes.count++];
  change.rect = {x, y, w, h};
  change.parts.clear();
}

void frame_changed_in_parts(const FrameRect& bounds, const std::vector<FrameRect>& parts) {
  const int before = changes.count;
  frame_changed(bounds.x, bounds.y, bounds.w, bounds.h);
  if (changes.count == before) return;
  Change& change = changes.rects[before];
  const FrameRect within = clipped_to_frame(bounds);
  for (const FrameRect& part : parts) {
    const int x0 = std::max(part.x, within.x), y0 = std::max(part.y, within.y);
    const int x1 = std::min(part.x + part.w, within.x + within.w), y1 = std::min(part.y + part.h, within.y + within.h);
    if (x0 < x1 && y0 < y1) change.parts.push_back({x0, y0, x1 - x0, y1 - y0});
  }
  // No part: nothing changed in it after all, but no parts would mean the whole rectangle.
  if (change.parts.empty()) --changes.count;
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
  outgoing.clear();
  if (!display_filled || changes.whole) {
    add_rect({0, 0, SCREEN_WIDTH, SCREEN_HEIGHT});
  } else {
    for (int i = 0; i < changes.count; ++i) add_rect(changes.rects[i].rect);
    // A cursor that stayed is on the display already, and a changed rectangle under it carries it.
    if (cursor_moved) {
      if (shown_cursor.on) add_rect(cursor_rect(shown_cursor));
      if (cursor.on) add_rect(cursor_rect(cursor));
    }
  }
  unjoined = outgoing;
  join_overlapping(outgoing);
  for (const FrameRect& r : outgoing) send_rect(r);
  display_filled = true;
  display_unsent = true;
  shown_cursor = cursor;
}

void prepare_still_pictures() {
  if (!shown_picture) shown_picture = create_bitmap_ex(COLOUR_DEPTH, SCREEN_WIDTH, SCREEN_HEIGHT);
  if (shown_picture) clear_bitmap(shown_picture);  // the kernel gives its pages as they are first written
}

// A still picture drawn again over the one the last frame showed (a message fading, a prompt
// changing) sends only the boxes where the two differ, not the whole frame. Once a second a kept
// picture is drawn again all the same and compared with what shows: a value its key forgot then
// shows within a second, and costs one drawing a second, not one a frame.
void draw_still_picture(StillPicture& still, PictureKey key, BITMAP* buffer, void (*draw)(BITMAP*)) {
  const bool follows = buffer == back_buffer && still.drawn && still.drawn_frame + 1 == frame_serial;
  const bool check_due = frame_serial - still.compared_frame >= STILL_PICTURE_CHECK_FRAMES;
  if (follows && key == still.key && !(check_due && shown_picture)) {
    frame_changes_only();
  } else if (follows && shown_picture) {
    take_cursor_off();
    draw(buffer);
    frame_changes_only();
    for (const FrameRect& r : changed_boxes(shown_picture, buffer, MAX_CHANGED_RECTS - changes.count)) {
      blit(buffer, shown_picture, r.x, r.y, r.x, r.y, r.w, r.h);
      frame_changed(r.x, r.y, r.w, r.h);
    }
  } else {
    draw(buffer);
    if (buffer == back_buffer) copy_whole_picture();
  }
  if (buffer != back_buffer) return;
  if (!follows || !(key == still.key) || check_due) still.compared_frame = frame_serial;
  still.key = std::move(key);
  still.drawn_frame = frame_serial;
  still.drawn = true;
}

// The game keeps retrace_count itself: TICKS_PER_SECOND ticks a second of the monotonic clock, counted from
// start_frame_clock and moved only here. Allegro's timer thread would wake 70 times a second to
// move it and then wake the frame loop; this way an idle screen costs one sleep a frame.
void start_frame_clock() {
  clock_gettime(CLOCK_MONOTONIC, &clock_start);
  clock_started = true;
  early_frame_tick = -1;
  brought_forward_tick = -1;
  if (input_wake_fd < 0) input_wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

namespace {

void write_input_wake() {
  if (input_wake_fd < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t written = write(input_wake_fd, &one, sizeof one);
}

}  // namespace

void wake_frame_clock() {
  key_woke = true;
  write_input_wake();
}

void wake_frame_clock_for_motion() {
  if (motion_may_wake.exchange(false)) write_input_wake();
}

bool motion_wakes_frame_clock() { return motion_may_wake; }

unsigned long early_frames() { return early_frame_count; }
unsigned long frames_brought_forward() { return brought_forward_count; }

namespace {

void forget_input_wakes() {
  if (input_wake_fd < 0) return;
  uint64_t count;
  [[maybe_unused]] ssize_t got = read(input_wake_fd, &count, sizeof count);
}

timespec time_until(const timespec& wake) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  long long ns = (wake.tv_sec - now.tv_sec) * NS_PER_SECOND + (wake.tv_nsec - now.tv_nsec);
  if (ns < 0) ns = 0;
  return {static_cast<time_t>(ns / NS_PER_SECOND), static_cast<long>(ns % NS_PER_SECOND)};
}

// How often a long sleep looks at the X events Xlib already read (the close button among them):
// those wake no poll, and Allegro's runner would see them only at its own next period.
constexpr long long X_EVENTS_EVERY_NS = 40 * 1000 * 1000;

enum class WakeReason { Time, Input, Stop };

// Sleeps until the moment, until input arrives when it may, or until a stop is asked (an exit
// signal or the close button, on any thread): the stop's eventfd is polled beside the input's.
WakeReason sleep_until(const timespec& wake, bool input_may_wake) {
  for (;;) {
    if (stop_pending()) return WakeReason::Stop;
    pollfd fds[2] = {{stop_wake_fd(), POLLIN, 0}, {input_may_wake ? input_wake_fd : -1, POLLIN, 0}};
    const timespec left = time_until(wake);
    const bool last_slice = left.tv_sec == 0 && left.tv_nsec <= X_EVENTS_EVERY_NS;
    const timespec slice = last_slice ? left : timespec{0, static_cast<long>(X_EVENTS_EVERY_NS)};
    const int ready = ppoll(fds, 2, &slice, nullptr);
    if (ready > 0 && (fds[1].revents & POLLIN)) return WakeReason::Input;
    if (ready > 0 && (fds[0].revents & POLLIN)) forget_stop_wakes();  // the flags say which stop
    if (ready == 0 && last_slice) return WakeReason::Time;
    if (ready == 0) run_queued_x_events();
    if (ready < 0 && errno != EINTR) return WakeReason::Time;  // no poll: never a spin
  }
}

}  // namespace

// What went to the display lies in Xlib's buffer until a flush. vsync() under X sends it with an
// XSync, a round trip that keeps the game and the X server waiting on each other every frame; a
// flush just before the frame loop sleeps sends it without waiting for an answer.
// A key or a click that arrives while the loop sleeps starts a frame at once, without moving the
// counter: at most one such early frame a tick, so the animation keeps its pace. A moving pointer
// instead brings the next tick's frame forward to its first move: frame k runs no earlier than
// tick k - 1 begins, so a pointer that never rests costs one frame (and one present) a tick, and
// the cursor still follows the first move at once.
void wait_for_retrace() {
  if (display_unsent) flush_x_requests();
  display_unsent = false;
  if (!clock_started) start_frame_clock();
  if (input_replayed()) return;  // the recording moves the counter and sets the pace
  // After a frame brought forward, the next is the tick after its own; a counter moved by anything
  // else (a test, a replay before) never holds the clock back.
  const long long ticks = ticks_since_start();
  const bool ran_ahead = brought_forward_tick == ticks + 1 && retrace_count == brought_forward_tick;
  const long long next_tick = ticks + (ran_ahead ? 2 : 1);
  const bool key_may_wake = early_frame_tick != retrace_count;
  WakeReason woken = WakeReason::Time;
  // The last frame was brought forward: until its own tick begins, only a key starts another.
  while (woken == WakeReason::Time && ticks_since_start() < next_tick - 1) {
    woken = sleep_until(time_of_tick(next_tick - 1), key_may_wake);
    if (woken == WakeReason::Input && !key_woke) {
      forget_input_wakes();  // a move that slipped in as the last sleep ended
      woken = WakeReason::Time;
    }
  }
  if (woken == WakeReason::Time) {
    motion_may_wake = true;
    woken = sleep_until(time_of_tick(next_tick), true);
    motion_may_wake = false;
  }
  const bool by_key = key_woke.exchange(false);
  forget_input_wakes();  // the frame about to run reads all of it
  if (woken == WakeReason::Stop) return;  // the frame loop ends the game before its input
  const long long now = ticks_since_start();
  if (woken == WakeReason::Input && now < next_tick) {
    if (by_key && key_may_wake) {
      early_frame_tick = retrace_count;
      ++early_frame_count;
      return;
    }
    retrace_count = static_cast<int>(next_tick);
    brought_forward_tick = next_tick;
    ++brought_forward_count;
    return;
  }
  retrace_count = static_cast<int>(std::max(now, next_tick));
}

bool wait_until_tick(long long tick) {
  if (!clock_started) start_frame_clock();
  return sleep_unless_stopped(time_of_tick(tick));
}

bool sleep_unless_stopped(const timespec& until) { return sleep_until(until, false) != WakeReason::Stop; }
