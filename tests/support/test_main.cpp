// test_main.cpp -- runs every test with headless Allegro, beside the game's gamedata.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "platform/platform.h"
#include "screens/screens.h"
#include "support/headless.h"

namespace {

pid_t test_process = 0;
bool tests_done = false;

// The game's exit() (Escape, the title's "Quit") inside a test would end the run with status 0
// and hide every failure so far: such an end fails. Death tests' children may exit as they like.
void ended_inside_a_test() {
  if (tests_done || getpid() != test_process) return;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  fprintf(stderr, "The process was ended inside test %s.%s\n", test ? test->test_suite_name() : "?",
          test ? test->name() : "?");
  _exit(1);
}

// Each test starts with no press held back by the screen entered in the test before it, and with
// no note or rules page left over that test's game keys.
class FreshInput : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    reset_frame_input();
    hide_note();
    close_rules_page();
  }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  init_headless_allegro();
  // The game keys write the settings file: never the tester's own.
  char config[] = "/tmp/pipwold_tests_config_XXXXXX";
  if (mkdtemp(config)) setenv("XDG_CONFIG_HOME", config, 1);
  // Nor the player's saved run.
  char data[] = "/tmp/pipwold_tests_data_XXXXXX";
  if (mkdtemp(data)) setenv("XDG_DATA_HOME", data, 1);
  testing::UnitTest::GetInstance()->listeners().Append(new FreshInput);
  test_process = getpid();
  atexit(ended_inside_a_test);
  int result = RUN_ALL_TESTS();
  tests_done = true;
  return result;
}
