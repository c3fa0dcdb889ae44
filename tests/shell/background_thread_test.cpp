// background_thread_test.cpp -- the game's runner for Allegro's background functions, without X.
#include <gtest/gtest.h>  // before X11's macros (None, Bool) that the private header brings
#include <allegro.h>

#include "platform/allegro_private.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "app/app.h"
#include "screens/screens.h"

namespace {

std::atomic<int> runs{0};
std::atomic<int> threaded_runs{0};
void count_run(int threaded) {
  ++runs;
  if (threaded) ++threaded_runs;
}

// Waits up to a second for the runner to call count_run again.
bool runs_again() {
  int before = runs;
  for (int i = 0; i < 200 && runs == before; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return runs != before;
}

TEST(QuietBackground, RunsRegisteredFunctionsUntilUnregisteredAndHoldsThemWhileDisabled) {
  install_quiet_background();  // each test runs in a process of its own: no allegro_init here
  bg_manager& manager = _bg_man_pthreads;
  ASSERT_EQ(manager.init(), 0);
  EXPECT_TRUE(quiet_background_in_use());
  EXPECT_TRUE(manager.multi_threaded);

  ASSERT_EQ(manager.register_func(count_run), 0);
  EXPECT_TRUE(runs_again());  // no X connection: the idle period alone wakes it
  EXPECT_GT(threaded_runs.load(), 0);

  manager.disable_interrupts();
  manager.disable_interrupts();  // Allegro nests them
  EXPECT_TRUE(manager.interrupts_disabled());
  int held = runs;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(runs.load(), held);
  manager.enable_interrupts();
  EXPECT_TRUE(manager.interrupts_disabled());
  manager.enable_interrupts();
  EXPECT_FALSE(manager.interrupts_disabled());
  EXPECT_TRUE(runs_again());

  EXPECT_EQ(manager.unregister_func(count_run), 0);
  EXPECT_EQ(manager.unregister_func(count_run), -1);
  int stopped = runs;  // runs hold the same lock as unregister: none is under way
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(runs.load(), stopped);

  manager.exit();
  EXPECT_FALSE(quiet_background_in_use());
}

}  // namespace
