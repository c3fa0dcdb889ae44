// frame_clock_test.cpp -- the game's own retrace counter, without a display: every wait moves it,
// it counts 70 ticks a second of real time, a long frame is caught up rather than slowed down,
// input wakes a sleeping clock at once, once a tick, and a pointer that never rests keeps the
// frames at one a tick.
#include <allegro.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/app.h"
#include "screens/screens.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(FrameClock, EveryWaitMovesTheCounterAndItKeepsToSeventyTicksASecond) {
  const Clock::time_point before_start = Clock::now();
  start_frame_clock();
  const Clock::time_point after_start = Clock::now();
  int previous = 0;
  for (int frame = 1; frame <= 35; ++frame) {
    wait_for_retrace();
    EXPECT_GT(retrace_count, previous) << "frame " << frame;
    previous = retrace_count;
  }
  // Tick 35 begins half a second after the start, and the counter never runs ahead of the clock.
  EXPECT_GE(seconds_since(after_start), 0.5 - 0.001);
  EXPECT_LE(retrace_count, 70 * seconds_since(before_start) + 1);
}

TEST(FrameClock, ALongFrameIsCaughtUpAtTheNextWait) {
  start_frame_clock();
  wait_for_retrace();
  const int before = retrace_count;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // seven ticks' worth of drawing
  wait_for_retrace();
  EXPECT_GE(retrace_count, before + 8) << "the seven ticks it missed and the one it waited for";
}

// Input arriving while the clock sleeps starts the frame at once without moving the counter; more
// input within the same tick waits for the next tick. Counted in ticks and early frames, not time:
// a wait that a busy machine delays past its tick is an ordinary frame, and the next try counts.
TEST(FrameClock, InputStartsOneEarlyFrameATick) {
  start_frame_clock();
  int early_frames_seen = 0;
  for (int attempt = 0; attempt < 20 && early_frames_seen < 3; ++attempt) {
    wait_for_retrace();
    const int tick = retrace_count;
    const unsigned long early_before = early_frames();
    wake_frame_clock();
    wait_for_retrace();
    if (early_frames() == early_before) {
      EXPECT_GT(retrace_count, tick) << "a wait that was not early moves the counter";
      continue;
    }
    ++early_frames_seen;
    EXPECT_EQ(early_frames(), early_before + 1);
    EXPECT_EQ(retrace_count, tick) << "an early frame leaves the animation clock where it was";
    wake_frame_clock();  // more input within the same tick
    wait_for_retrace();
    EXPECT_EQ(early_frames(), early_before + 1) << "a second early frame in one tick";
    EXPECT_GT(retrace_count, tick);
  }
  EXPECT_GE(early_frames_seen, 3);
}

TEST(FrameClock, InputThatAFrameAlreadyReadWakesNoLaterSleep) {
  start_frame_clock();
  wake_frame_clock();
  wait_for_retrace();  // early: the frame it starts reads that input
  const unsigned long early_before = early_frames();
  for (int frame = 0; frame < 5; ++frame) wait_for_retrace();
  EXPECT_EQ(early_frames(), early_before);
}

// A pointer moved every millisecond brings frames forward to its moves, but a frame still runs no
// earlier than the tick before its own: 35 frames take at least 34 ticks, and the counter is
// never more than one tick ahead of the clock.
TEST(FrameClock, AMovingPointerBringsFramesForwardButKeepsThemToOneATick) {
  std::atomic<bool> moving{true};
  std::thread hand([&] {
    while (moving) {
      wake_frame_clock_for_motion();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const Clock::time_point before_start = Clock::now();
  start_frame_clock();
  const unsigned long forward_before = frames_brought_forward(), early_before = early_frames();
  int previous = 0;
  for (int frame = 1; frame <= 35; ++frame) {
    wait_for_retrace();
    EXPECT_GT(retrace_count, previous) << "frame " << frame;
    EXPECT_LE(retrace_count, 70 * seconds_since(before_start) + 1) << "frame " << frame;
    previous = retrace_count;
  }
  const double elapsed = seconds_since(before_start);
  moving = false;
  hand.join();
  EXPECT_GE(elapsed, 34 / 70.0 - 0.001);
  EXPECT_GT(frames_brought_forward(), forward_before);
  EXPECT_EQ(early_frames(), early_before) << "a move is not a key: no early frame beside the tick's";
}

}  // namespace

namespace {

// Every duration the game waits is written in milliseconds; these are the tick counts the game
// has always used for them, so a change of the conversion shows here first.
TEST(FrameClock, DurationsInMillisecondsBecomeTheTicksTheGameUses) {
  struct Row {
    const char* what;
    long long ms;
    int ticks;
  } rows[] = {
      {"the note", 1500, 105},        {"a double click", 250, 18},   {"the tumble", 300, 21},
      {"a tumble face", 43, 3},       {"the end hold", 1000, 70},     {"a battle message", 2000, 140},
      {"nothing", 0, 0},              {"ten hours", 36000000, 2520000},
  };
  for (const Row& row : rows) EXPECT_EQ(ticks_from_ms(row.ms), row.ticks) << row.what;
  EXPECT_EQ(ticks_from_ms(1000), TICKS_PER_SECOND);
  EXPECT_EQ(DOUBLE_CLICK_TICKS, 18);
}

}  // namespace
