// input_latch_test.cpp -- presses shorter than a frame: a click that comes and goes between two
// frames counts once on every screen, an Escape seen only in the key queue ends the game, and
// Ctrl-C and SIGTERM end it with 130 and 143.
#include <allegro.h>

#include <csignal>

#include "shell/shell_fixture.h"

namespace {

class InputLatch : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    install_input_latches();
    use_rosters(2, 1);
    shell.party = {heroes[0], heroes[1]};
    done_x = (done_button->left + done_button->right) / 2;
    done_y = (done_button->top + done_button->bottom) / 2;
  }
  int done_x = 0, done_y = 0;  // the middle of the Done button
  void TearDown() override {
    remove_input_latches();
    ShellTest::TearDown();
  }

  // What Allegro's input thread does for a press and a release that both fall between frames:
  // mouse_b is up again before the next frame reads it.
  static void tap_between_frames() {
    press_and_hold();
    release();
  }
  static void press_and_hold() {
    mouse_b = 1;
    if (mouse_callback) mouse_callback(MOUSE_FLAG_LEFT_DOWN);
  }
  static void release() {
    mouse_b = 0;
    if (mouse_callback) mouse_callback(MOUSE_FLAG_LEFT_UP);
  }
  void latched_frame(int x, int y) {
    mouse_x = x;
    mouse_y = y;
    run_frame();
  }
  void enter_hero_screen() {
    shell.current_screen = HeroScreen;
    shell.hero_screen_mode = Choose;
    battle.hero = heroes[0];
    battle.enemy = enemies[0];
  }
  // A battle just begun, on the player's or the opponent's turn.
  void enter_battle(bool player_turn) {
    enter_hero_screen();
    start_battle(battle);
    battle.player_turn = player_turn;
    shell.current_screen = BattleScreen;
    retrace_count = 1000;
  }
};

TEST_F(InputLatch, TapBetweenFramesOnDoneCountsOnce) {
  enter_hero_screen();
  latched_frame(done_x, done_y);  // the button sees the pointer
  tap_between_frames();
  latched_frame(done_x, done_y);
  EXPECT_EQ(shell.hero_screen_mode, Equip);
  for (int i = 0; i < 3; ++i) latched_frame(done_x, done_y);
  EXPECT_EQ(shell.current_screen, HeroScreen) << "one tap is one click, not one per frame";
}

TEST_F(InputLatch, HeldButtonIsOneClickAndTwoTapsAreTwo) {
  enter_hero_screen();
  latched_frame(done_x, done_y);
  press_and_hold();
  for (int i = 0; i < 4; ++i) latched_frame(done_x, done_y);
  EXPECT_EQ(shell.hero_screen_mode, Equip);
  EXPECT_EQ(shell.current_screen, HeroScreen);
  release();
  latched_frame(done_x, done_y);
  tap_between_frames();
  latched_frame(done_x, done_y);
  EXPECT_EQ(shell.current_screen, BattleScreen);
}

TEST_F(InputLatch, WithoutTheLatchATapBetweenFramesIsLost) {
  remove_input_latches();
  enter_hero_screen();
  frame(done_x, done_y, 0);
  tap_between_frames();  // no callback runs: only the state is seen, and it is up
  frame(done_x, done_y, 0);
  EXPECT_EQ(shell.hero_screen_mode, Choose);
}

TEST_F(InputLatch, TapOnAReachableSiteStartsAnEncounter) {
  shell.current_screen = MapScreen;
  make_map({{300, 300}, {400, 300}}, {{0, 1}});
  shell.current_site = &world_map.sites[0];
  latched_frame(400, 300);
  EXPECT_EQ(shell.current_screen, MapScreen);
  tap_between_frames();
  latched_frame(400, 300);
  EXPECT_EQ(shell.current_screen, HeroScreen);
  EXPECT_EQ(shell.target_site, &world_map.sites[1]);
}

TEST_F(InputLatch, HeldButtonOnTheMapStillCountsEveryFrame) {
  shell.current_screen = MapScreen;
  make_map({{300, 300}, {400, 300}}, {{0, 1}});
  shell.current_site = &world_map.sites[0];
  latched_frame(700, 500);
  press_and_hold();
  latched_frame(700, 500);                // pressed on open ground
  latched_frame(400, 300);                // dragged onto the site, still held
  EXPECT_EQ(shell.current_screen, HeroScreen);
}

TEST_F(InputLatch, TapInBattlePicksADieOnce) {
  enter_battle(true);
  const int x = 300 + 40, y = 420 + 40;  // hero die 0
  latched_frame(x, y);                    // draws the dice, so their boxes are known
  ASSERT_EQ(shell.current_screen, BattleScreen);
  tap_between_frames();
  latched_frame(x, y);
  EXPECT_EQ(battle.hero->dice[0].selected, 1);
  latched_frame(x, y + 10);  // the picked die is lifted; the pointer is still inside it
  latched_frame(x, y + 10);
  EXPECT_EQ(battle.hero->dice[0].selected, 1) << "no second click from one tap";
  tap_between_frames();
  latched_frame(x, y - 10);
  EXPECT_EQ(battle.hero->dice[0].selected, 0);
}

TEST_F(InputLatch, PressDuringTheOpponentsTurnIsNoClickLater) {
  enter_battle(false);
  const int x = 300 + 40, y = 420 + 40;
  latched_frame(x, y);
  press_and_hold();
  latched_frame(x, y);
  battle.player_turn = true;  // held into the player's turn
  latched_frame(x, y);
  latched_frame(x, y);
  EXPECT_EQ(battle.hero->dice[0].selected, 0);
}

using InputLatchDeathTest = InputLatch;

TEST_F(InputLatchDeathTest, EscapeOnlyInTheKeyQueueEndsTheGame) {
  shell.current_screen = TitleScreen;
  EXPECT_EXIT(
      {
        queue_key(KEY_ESC, 27);  // key[KEY_ESC] stays clear: the tap is over
        run_frame();
        exit(3);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(InputLatchDeathTest, EscapeReadByTheScreenStillEndsTheGame) {
  shell.current_screen = MapScreen;  // the map reads one key itself
  make_map({{300, 300}, {400, 300}}, {{0, 1}});
  EXPECT_EXIT(
      {
        queue_key(KEY_ESC, 27);
        run_frame();
        exit(3);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(InputLatchDeathTest, SignalsEndTheGameAtTheFrameWithTheConventionalStatus) {
  struct Row {
    int signo, status;
  } rows[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGQUIT, 131}};
  for (const Row& row : rows) {
    EXPECT_EXIT(
        {
          install_exit_signals();
          raise(row.signo);  // only noted: the process lives on until the frame ends
          run_frame();
          exit(3);
        },
        testing::ExitedWithCode(row.status), "")
        << row.signo;
  }
}

// A crash keeps the process's own action (a core, or a sanitizer's report), not Allegro's handler
// that shuts the library down and swallows it.
TEST_F(InputLatchDeathTest, CrashSignalsKeepTheirDefaultAction) {
  for (int signo : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    EXPECT_EXIT(
        {
          signal(signo, [](int) { _exit(3); });  // as Allegro's handler would take it
          install_exit_signals();
          struct sigaction now = {};
          sigaction(signo, nullptr, &now);
          _exit(now.sa_handler == SIG_DFL || (now.sa_flags & SA_SIGINFO) ? 0 : 4);
        },
        testing::ExitedWithCode(0), "")
        << signo;
  }
}

}  // namespace
