// main_loop_test.cpp -- start-up from the real gamedata and the frame loop's fixed steps, run headless.
#include <allegro.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "media/media.h"
#include "screens/screens.h"
#include "support/headless.h"

namespace {

// What start-up left behind, noted before other tests in the same process change the shell.
struct AfterStartUp {
  size_t heroes, enemies, parade;
  BITMAP* cursor_image;
  MapSite* current_site;
};
// Filled once, right after loading. StartUpLoadsEveryResource must read this copy, because SetUp
// has by then overwritten shell.cursor_image.
AfterStartUp after_start_up;

class MainLoop : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!back_buffer) back_buffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    static const bool loaded = [] {
      bool ok = load_game_resources();
      after_start_up = {hero_roster.size(), enemy_roster.size(), title.parade.size(), shell.cursor_image,
                        shell.current_site};
      return ok;
    }();
    ASSERT_TRUE(loaded);
  }
  void SetUp() override {
    shell.cursor_image = cursor_arrow;
    clear_keys();
    set_mouse(400, 300, 0);
    shell.current_screen = TitleScreen;
    shell.clock = 0;
    retrace_count = 0;
    reset_frame_input();
  }
};

TEST_F(MainLoop, StartUpLoadsEveryResource) {
  EXPECT_GT(after_start_up.heroes, 0u);
  EXPECT_GT(after_start_up.enemies, 0u);
  // The parade holds one entry for each hero and each enemy.
  EXPECT_EQ(after_start_up.parade, after_start_up.heroes + after_start_up.enemies);
  ASSERT_NE(cursor_arrow, nullptr);
  ASSERT_NE(cursor_blocked, nullptr);
  EXPECT_EQ(cursor_arrow->w, 16);
  EXPECT_EQ(cursor_blocked->h, 16);
  EXPECT_EQ(backdrop->w, 800);
  EXPECT_EQ(backdrop->h, 600);
  EXPECT_EQ(marker->w, 50);
  EXPECT_EQ(after_start_up.cursor_image, cursor_arrow);
  EXPECT_EQ(after_start_up.current_site, &world_map.sites[0]);
  EXPECT_TRUE(battle.images_loaded);
  EXPECT_EQ(ttf_set_background(-1), -1);  // all text is drawn without a background
}

// A copy of gamedata (links to the real files) with one file removed or replaced by a bad one.
std::string broken_gamedata(const std::string& file, const char* contents) {
  namespace fs = std::filesystem;
  // The links need an absolute target, as they are followed from another directory. The tests must
  // therefore run where gamedata can be found.
  fs::path real = fs::canonical("gamedata");
  // The process id keeps test processes running side by side out of each other's directory.
  fs::path root = fs::temp_directory_path() / ("pipwold-broken-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "gamedata");
  for (const fs::directory_entry& entry : fs::directory_iterator(real))
    if (entry.path().filename() != file) fs::create_symlink(entry.path(), root / "gamedata" / entry.path().filename());
  // An empty string still creates a file, of zero length, while null leaves it missing. The named
  // file was not linked above, and that matters here: opening a link for writing would empty the
  // real file.
  if (contents) {
    FILE* bad = fopen((root / "gamedata" / file).c_str(), "wb");
    fputs(contents, bad);
    fclose(bad);
  }
  return root.string();
}

// Start-up stops with one line naming the file when an essential resource is missing or bad.
TEST_F(MainLoop, AMissingOrBadResourceStopsStartUpNamingTheFile) {
  struct Row {
    const char* file;
    const char* contents;  // null: the file is missing
  } rows[] = {
      {"Mordane.ttf", nullptr}, {"GenR1.ttf", nullptr},   {"GenR1.ttf", "not a font"},
      {"heros.xml", nullptr},   {"enemy.xml", nullptr},   {"cursor.bmp", nullptr},
      {"cursorX.bmp", "BM?"},   {"blank.jpg", nullptr},   {"blank.jpg", ""},
  };
  for (const Row& row : rows) {
    std::string root = broken_gamedata(row.file, row.contents);
    std::string name = std::string("gamedata/") + row.file;
    std::string escaped = name;
    // The dot is escaped so that the pattern matches only a real dot in the file name.
    escaped.replace(escaped.find('.'), 1, "\\.");
    // Anchored at both ends with no newline allowed before the last, so a second line of error
    // output fails the test.
    std::string one_line_naming_it = "^[^\n]*" + escaped + "[^\n]*\n$";
    // The block runs in a child process, so neither the changed directory nor the exit reaches the
    // other tests. Code 2 keeps a failed chdir from passing as the expected 1.
    EXPECT_EXIT(
        {
          if (chdir(root.c_str()) != 0) exit(2);
          exit(load_game_resources() ? 0 : 1);
        },
        testing::ExitedWithCode(1), one_line_naming_it)
        << name << (row.contents ? " (bad)" : " (missing)");
    std::filesystem::remove_all(root);
  }
}

TEST_F(MainLoop, TwoKeysOnTheTitleActOnTheFirstAndDiscardTheSecond) {
  title.menu_index = 0;
  queue_key(KEY_DOWN);
  queue_key(KEY_DOWN);
  run_frame();
  EXPECT_EQ(title.menu_index, 1);
  EXPECT_TRUE(keys_left_for_next_frame().empty());
}

TEST_F(MainLoop, TwoKeysOnTheOutcomeScreenLeaveOneForTheNextScreen) {
  static Fighter someone;
  shell.party = {&someone};
  shell.map_explored = false;
  shell.battle_result = Draw;
  shell.current_screen = OutcomeScreen;
  queue_key(KEY_A, 'a');
  queue_key(KEY_B, 'b');
  run_frame();
  EXPECT_EQ(shell.current_screen, MapScreen);
  ASSERT_EQ(keys_left_for_next_frame().size(), 1u);
  EXPECT_EQ(keys_left_for_next_frame()[0] >> 8, KEY_B);
  EXPECT_FALSE(keypressed()) << "no key waits in Allegro's queue";
}

TEST_F(MainLoop, EscapeEndsTheProgramOnEveryScreen) {
  const GameScreen screens[] = {TitleScreen, MapScreen, BattleScreen, HeroScreen, OutcomeScreen};
  // Each screen gets its own child process. run_frame itself has to exit with 0, since reaching
  // the end of the block without exiting fails the test.
  for (GameScreen screen_value : screens) {
    EXPECT_EXIT(
        {
          shell.current_screen = screen_value;
          key[KEY_ESC] = 1;
          if (screen_value != TitleScreen) start_new_game(8, 150.0f);
          shell.current_screen = screen_value;
          if (screen_value == BattleScreen || screen_value == HeroScreen) {
            // Both fighters are set before start_battle, so these two screens have a battle to
            // work with when the frame runs.
            set_battle_enemy(battle, enemy_roster[0]);
            set_battle_hero(battle, hero_roster[0]);
            start_battle(battle);
          }
          run_frame();
        },
        testing::ExitedWithCode(0), "")
        << "screen " << screen_value;
  }
}

TEST_F(MainLoop, RemembersTheMouseButtonsForFreshClicks) {
  set_mouse(10, 10, 1);
  run_frame();
  EXPECT_EQ(previous_frame_buttons(), 1);
  set_mouse(10, 10, 0);
  run_frame();
  EXPECT_EQ(previous_frame_buttons(), 0);
}

TEST_F(MainLoop, TheFirstFrameMovesNothingAndLaterFramesFollowTheRetraceCounter) {
  title.strip_offset = 0.0f;
  retrace_count = 100;
  run_frame();
  EXPECT_FLOAT_EQ(title.strip_offset, 0.0f);
  EXPECT_EQ(shell.clock, 100);
  retrace_count = 110;
  run_frame();
  EXPECT_NEAR(title.strip_offset, 6.0f, 1e-4);
  EXPECT_FLOAT_EQ(shell.float_sin, static_cast<float>(std::sin(110 * 0.05)));
  EXPECT_FLOAT_EQ(shell.float_cos, static_cast<float>(std::cos(110 * 0.05)));
}

TEST_F(MainLoop, AStoppedRetraceCounterAnimatesNothing) {
  title.strip_offset = 10.0f;
  for (int i = 0; i < 5; ++i) run_frame();  // retrace_count stays 0: no frame has ticks
  EXPECT_FLOAT_EQ(title.strip_offset, 10.0f);
}

TEST_F(MainLoop, AScreenValueOutsideTheTableDrawsNothing) {
  clear_to_color(back_buffer, makecol(1, 2, 3));
  shell.current_screen = static_cast<GameScreen>(7);
  draw_screen();
  EXPECT_EQ(pixel_at(back_buffer, 400, 300), (Rgb{1, 2, 3}));
  handle_input(frame_input());  // and handles no input
}

TEST_F(MainLoop, TheCursorIsDrawnWithItsHotSpotAtTheMouse) {
  shell.current_screen = TitleScreen;
  set_mouse(300, 200, 0);
  draw_screen();
  // The cursor goes onto back_buffer here, so the pixels are compared after this call.
  present_frame();
  int matching = 0, opaque = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Masked pixels are not drawn and show the title behind them, so they cannot be compared.
      if (is_mask_colour(cursor_arrow, x, y)) continue;
      ++opaque;
      matching += getpixel(back_buffer, 300 + x, 200 + y) == getpixel(cursor_arrow, x, y);
    }
  // Without this, a fully masked cursor would pass with 0 matches out of 0.
  EXPECT_GT(opaque, 0);
  EXPECT_EQ(matching, opaque);
}

}  // namespace
