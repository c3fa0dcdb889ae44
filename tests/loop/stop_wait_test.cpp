// stop_wait_test.cpp -- every wait of the frame loop ends for a stop: a replay's frame of ten
// hours, a paced frame and the start-up failure window's pause wake at once for Ctrl-C, SIGTERM
// (also one that lands on another thread) and the close button; and a paced replay waits at most
// a second for one recorded frame however long it lasted. Each runs in a child process of its
// own, since a stop once asked stays asked.
#include <allegro.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "replay/replay.h"
#include "shell/shell_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

long long ms_since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

enum class Stop { SigintToTheProcess, SigtermToAnotherThread, CloseButton };
enum class Wait { RecordedFrame, PacedFrame, FailureWindowPause };

// A thread that asks for the stop 100 ms after it starts; the stop's own thread stays alive (and
// does not block the exit signals) so that a signal sent to it is handled there.
void ask_for_stop(Stop stop, Clock::time_point& asked) {
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  asked = Clock::now();
  switch (stop) {
    case Stop::SigintToTheProcess: kill(getpid(), SIGINT); break;
    case Stop::SigtermToAnotherThread: pthread_kill(pthread_self(), SIGTERM); break;
    case Stop::CloseButton: note_window_close(); break;
  }
  std::this_thread::sleep_for(std::chrono::seconds(30));
}

// In a child: the wait asked for, with the stop asked 100 ms in; prints how long the wait went on
// after the stop and ends 0 when it ended for the stop within 2 s (the wait is ten hours).
[[noreturn]] void wait_and_stop(Wait wait, Stop stop) {
  install_exit_signals();
  start_frame_clock();
  Clock::time_point asked{};
  std::thread stopper(ask_for_stop, stop, std::ref(asked));
  stopper.detach();
  bool stopped = false;
  switch (wait) {
    case Wait::RecordedFrame: stopped = !wait_until_tick(RECORDED_MAX_TICKS); break;
    case Wait::PacedFrame:
      for (int frame = 0; frame < 70 * 60 * 60 && !stop_pending(); ++frame) wait_for_retrace();
      stopped = stop_pending();
      break;
    case Wait::FailureWindowPause: {
      timespec until;
      clock_gettime(CLOCK_MONOTONIC, &until);
      until.tv_sec += 10 * 60 * 60;
      stopped = !sleep_unless_stopped(until);
      break;
    }
  }
  const long long late = ms_since(asked);
  fprintf(stderr, "woke %lld ms after the stop\n", late);
  _exit(stopped && late < 2000 ? 0 : 1);
}

TEST(StopWaitDeathTest, EveryWaitEndsAtOnceForASignalOrTheCloseButton) {
  const Wait waits[] = {Wait::RecordedFrame, Wait::PacedFrame, Wait::FailureWindowPause};
  const Stop stops[] = {Stop::SigintToTheProcess, Stop::SigtermToAnotherThread, Stop::CloseButton};
  for (Wait wait : waits) {
    for (Stop stop : stops) {
      EXPECT_EXIT(wait_and_stop(wait, stop), testing::ExitedWithCode(0), "woke [0-9]+ ms after the stop")
          << "wait " << static_cast<int>(wait) << ", stop " << static_cast<int>(stop);
    }
  }
}

// A stop asked before the wait began ends it before it sleeps.
TEST(StopWaitDeathTest, AStopAskedBeforeTheWaitEndsItAtOnce) {
  EXPECT_EXIT(
      {
        install_exit_signals();
        raise(SIGTERM);
        const Clock::time_point start = Clock::now();
        const bool slept = wait_until_tick(RECORDED_MAX_TICKS);
        _exit(!slept && ms_since(start) < 2000 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

class PacedReplayDeathTest : public ShellTest {};

// In a child: replays "a frame of ten hours, then one tick" paced; prints how long the first
// frame's wait took, and ends 0 when the frame still brings the game all ten hours.
[[noreturn]] void replay_ten_hour_frame() {
  static Recording recording;
  std::string why;
  const std::string text = format_recording_header({RECORDING_FORMAT, "1.0.0", 1, 0.0, false}) +
                           "t" + std::to_string(RECORDED_MAX_TICKS) + "\nt1\n";
  if (!parse_recording(text, "1.0.0", recording, why)) _exit(2);
  start_frame_clock();
  start_replay(recording, true, current_screen_number);
  const Clock::time_point start = Clock::now();
  if (!take_frame_input()) _exit(3);
  const long long waited = ms_since(start);
  fprintf(stderr, "the ten-hour frame waited %lld ms\n", waited);
  _exit(frame_input().ticks == RECORDED_MAX_TICKS && waited < 10000 ? 0 : 1);
}

TEST_F(PacedReplayDeathTest, ARecordedFrameWaitsAtMostASecond) {
  EXPECT_EXIT(replay_ten_hour_frame(), testing::ExitedWithCode(0), "the ten-hour frame waited (9[0-9][0-9]|1[0-9][0-9][0-9]) ms");
}

}  // namespace
