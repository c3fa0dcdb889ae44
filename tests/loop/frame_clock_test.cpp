// frame_clock_test.cpp -- the game's own retrace counter, without a display: every wait moves it,
// it counts 70 ticks a second of real time, and a long frame is caught up rather than slowed down.
#include <allegro.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "shell/shell.h"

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

}  // namespace
