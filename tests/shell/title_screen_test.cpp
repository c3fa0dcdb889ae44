// title_screen_test.cpp -- the title menu and its keys, the parade shuffle, the scrolling strip
// and the start of a new game.
#include <allegro.h>

#include <cstdio>

#include "map/random.h"
#include "shell/shell_fixture.h"

namespace {

using TitleTest = ShellTest;

TEST_F(TitleTest, MenuWrapsBothWays) {
  struct Row {
    const char* what;
    int from, scancode, to;
  } rows[] = {
      {"down", 0, KEY_DOWN, 1},          {"down onto Quit", 2, KEY_DOWN, 3},
      {"down on Quit wraps", 3, KEY_DOWN, 0}, {"up", 2, KEY_UP, 1},
      {"up on Small Map wraps", 0, KEY_UP, 3}, {"another key", 1, KEY_N, 1},
      {"keypad Enter does nothing", 1, KEY_ENTER_PAD, 1},
  };
  for (const Row& row : rows) {
    title.menu_index = row.from;
    queue_key(row.scancode);
    frame(0, 0, 0);
    EXPECT_EQ(title.menu_index, row.to) << row.what;
    EXPECT_EQ(shell.current_screen, TitleScreen) << row.what;
    EXPECT_TRUE(keys_left_for_next_frame().empty()) << row.what;
  }
}

// Two keys in one frame: the first is acted on, the second discarded by the loop.
TEST_F(TitleTest, SecondKeyOfAFrameIsDiscarded) {
  queue_key(KEY_DOWN);
  queue_key(KEY_DOWN);
  frame(0, 0, 0);
  EXPECT_EQ(title.menu_index, 1);
  frame(0, 0, 0);
  EXPECT_EQ(title.menu_index, 1);
}

TEST_F(TitleTest, EnterAndSpaceStartTheHighlightedSize) {
  use_rosters(2, 2);
  struct Row {
    int scancode, menu_index, sites;
  } rows[] = {{KEY_ENTER, 0, 8}, {KEY_SPACE, 1, 15}, {KEY_ENTER, 2, 20}};
  for (const Row& row : rows) {
    shell.current_screen = TitleScreen;
    title.menu_index = row.menu_index;
    queue_key(row.scancode);
    frame(0, 0, 0);
    EXPECT_EQ(shell.current_screen, MapScreen);
    EXPECT_EQ(world_map.site_count, row.sites);
    EXPECT_EQ(title.menu_index, row.menu_index);  // the menu reopens on the row chosen last
  }
}

TEST_F(TitleTest, QuitRowEndsTheProgram) {
  title.menu_index = 3;
  queue_key(KEY_SPACE);
  take_frame_input();
  gather_waiting_keys();
  EXPECT_EXIT(handle_title_input(frame_input()), testing::ExitedWithCode(0), "");
}

// The menu's rows as the mouse finds them: centred on x 400, 30 high from y 200.
TEST_F(TitleTest, PointingAtARowHighlightsItAndAStillPointerKeepsTheKeysChoice) {
  struct Row {
    const char* what;
    int x, y, highlighted;
  } rows[] = {
      {"Small Map, top edge", 400, 200, 0}, {"Large Map", 330, 240, 1},    {"Huge Map", 470, 275, 2},
      {"Quit, bottom edge", 400, 319, 3},   {"above the menu", 400, 199, 3}, {"left of it", 289, 210, 3},
      {"right of it", 511, 210, 3},         {"below the menu", 400, 320, 3},
  };
  title.menu_index = 3;
  title.pointer_x = title.pointer_y = -1;  // as the game opens
  frame(400, 240, 0);  // where the pointer stands as the game opens changes nothing
  EXPECT_EQ(title.menu_index, 3);
  enter_screen(TitleScreen);  // coming back, the row under a resting pointer is highlighted
  EXPECT_EQ(title.menu_index, 1);
  set_mouse(400, 330, 0);
  title.menu_index = 3;
  enter_screen(TitleScreen);  // and keeps the row chosen last when the pointer is on none
  EXPECT_EQ(title.menu_index, 3);
  for (const Row& row : rows) {
    frame(row.x, row.y, 0);
    EXPECT_EQ(title.menu_index, row.highlighted) << row.what;
    EXPECT_EQ(shell.current_screen, TitleScreen) << row.what;
  }
  // The pointer rests on "Large Map"; Down moves the highlight on and the pointer does not undo it.
  frame(400, 235, 0);
  EXPECT_EQ(title.menu_index, 1);
  queue_key(KEY_DOWN);
  frame(400, 235, 0);
  frame(400, 235, 0);
  EXPECT_EQ(title.menu_index, 2);
}

// A fresh click on a row does what Enter on that row does; a held button does nothing.
TEST_F(TitleTest, AClickOnARowDoesWhatEnterDoes) {
  use_rosters(2, 2);
  struct Row {
    int row, sites;
  } rows[] = {{0, 8}, {1, 15}, {2, 20}};
  for (const Row& row : rows) {
    for (bool by_click : {false, true}) {
      shell.current_screen = TitleScreen;
      advance_retrace(DOUBLE_CLICK_TICKS);  // past a double click of the row that entered the map
      const MenuRowBox box = menu_row_box(row.row);
      const int x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
      seed_random(5);
      if (by_click) {
        frame(0, 0, 1);
        frame(x, y, 1);  // held down onto the row: nothing
        EXPECT_EQ(shell.current_screen, TitleScreen);
        frame(x, y, 0);
        frame(x, y, 1);
      } else {
        frame(x, y, 0);
        title.menu_index = row.row;
        queue_key(KEY_ENTER);
        frame(x, y, 0);
      }
      EXPECT_EQ(shell.current_screen, MapScreen) << row.row;
      EXPECT_EQ(world_map.site_count, row.sites) << row.row;
      EXPECT_EQ(title.menu_index, row.row);
      EXPECT_EQ(shell.party.size(), 1u);
      frame(0, 0, 0);  // let go of the button on the map
    }
  }
}

TEST_F(TitleTest, AClickOnQuitEndsTheProgram) {
  const MenuRowBox box = menu_row_box(3);
  title.menu_index = 0;
  title.pointer_x = box.left + 5;
  title.pointer_y = box.top + 5;
  set_previous_frame_buttons(0);
  set_mouse(box.left + 5, box.top + 5, 1);
  EXPECT_EXIT(handle_title_input(frame_input()), testing::ExitedWithCode(0), "");
}

TEST_F(TitleTest, NewGameHasOneRandomHeroOnAnExploredFirstSite) {
  use_rosters(3, 1);
  shell.party = {heroes[0], heroes[0], heroes[1]};
  shell.party_index = 2;
  shell.map_explored = true;
  shell.outcome_message = "kept";
  // The hero draw is the last random number of a new game; generate takes what it needs first.
  ASSERT_TRUE(start_new_game(8, 150.0f));
  EXPECT_EQ(shell.current_screen, MapScreen);
  EXPECT_FALSE(shell.map_explored);
  EXPECT_EQ(shell.current_site, &world_map.sites[0]);
  EXPECT_EQ(world_map.sites[0].explored, 1);
  for (int i = 1; i < world_map.site_count; ++i) EXPECT_EQ(world_map.sites[i].explored, 0);
  ASSERT_EQ(shell.party.size(), 1u);
  EXPECT_EQ(shell.party_index, 0);
  EXPECT_EQ(shell.outcome_message, "kept");
  // The token is the first hero's portrait, shrunk.
  Rgb portrait = pixel_at(shell.party[0]->portrait, 100, 100);
  EXPECT_EQ(pixel_at(marker, 25, 25), portrait);
  EXPECT_EQ(pixel_at(marker, 0, 0), portrait);
  EXPECT_EQ(pixel_at(marker, 49, 49), portrait);
}

TEST_F(TitleTest, HeroIsDrawnFromTheWholeRoster) {
  use_rosters(3, 1);
  for (int k = 0; k < 3; ++k) {
    // Replay the map's own random numbers, then choose the hero draw that follows them.
    long long before = random_draw_count();
    seed_random(99);
    ASSERT_TRUE(world_map.generate(8, 150.0f));
    long long map_draws = random_draw_count() - before;
    seed_random(99);
    std::vector<int> values;
    for (long long i = 0; i < map_draws; ++i) values.push_back(random_r());
    seed_random(99);
    values.push_back(r_for_index(k, 3));
    feed_random(values);
    ASSERT_TRUE(start_new_game(8, 150.0f));
    ASSERT_EQ(shell.party.size(), 1u);
    EXPECT_EQ(shell.party[0], heroes[k]) << "draw " << k;
  }
}

TEST_F(TitleTest, NoGameStartsFromAnEmptyRoster) {
  struct Row {
    const char* what;
    int heroes, enemies;
  } rows[] = {{"no heroes", 0, 2}, {"no enemies", 2, 0}};
  for (const Row& row : rows) {
    hero_roster.clear();
    enemy_roster.clear();
    use_rosters(row.heroes, row.enemies);
    shell.current_screen = TitleScreen;
    testing::internal::CaptureStdout();
    title.menu_index = 0;
    queue_key(KEY_ENTER);
    frame(0, 0, 0);
    fflush(stdout);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(shell.current_screen, TitleScreen) << row.what;
    EXPECT_TRUE(shell.party.empty()) << row.what;
    EXPECT_NE(printed.find("Can't start a game"), std::string::npos) << row.what;
  }
}

TEST_F(TitleTest, NoGameStartsWithoutAMap) {
  use_rosters(1, 1);
  EXPECT_FALSE(start_new_game(0, 150.0f));
  EXPECT_EQ(shell.current_screen, TitleScreen);
  EXPECT_TRUE(shell.party.empty());
}

TEST_F(TitleTest, ParadeIsHeroesThenEnemiesSwappedWithAnyPosition) {
  use_rosters(3, 2);
  // Position j swaps with k: 4, 0, 2, 2, 1.
  feed_random({r_for_index(4, 5), r_for_index(0, 5), r_for_index(2, 5), r_for_index(2, 5),
               r_for_index(1, 5)});
  testing::internal::CaptureStdout();
  build_parade();
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "scrollpip 5\n");
  std::vector<Fighter*> expected = {heroes[1], heroes[0], enemies[0], heroes[2], enemies[1]};
  EXPECT_EQ(title.parade, expected);
}

TEST_F(TitleTest, StripStepsBackOnePortraitEach250Pixels) {
  title.parade.assign(3, nullptr);
  struct Row {
    const char* what;
    float offset;
    int first, elapsed;
    float new_offset;
    int new_first;
  } rows[] = {
      {"moves 0.6 a tick", 10.0f, 1, 5, 13.0f, 1},
      // 3 × 0.6 in double precision is 1.79999995 as a float; in single precision it would be 1.80000007.
      {"the step is worked out in double precision", 0.0f, 1, 3, static_cast<float>(3 * 0.6), 1},
      {"exactly 250 stays", 250.0f, 1, 0, 250.0f, 1},
      {"past 250 drops the rest", 249.5f, 1, 1, 0.0f, 0},
      {"first entry wraps to the last", 249.5f, 0, 10, 0.0f, 2},
  };
  for (const Row& row : rows) {
    title.strip_offset = row.offset;
    title.strip_first = row.first;
    advance_title_strip(row.elapsed);
    EXPECT_EQ(title.strip_offset, row.new_offset) << row.what;
    EXPECT_EQ(title.strip_first, row.new_first) << row.what;
  }
  title.parade.assign(1, nullptr);
  title.strip_first = 0;
  title.strip_offset = 250.5f;
  advance_title_strip(1);
  EXPECT_EQ(title.strip_first, 0) << "one entry";
  title.parade.clear();
  title.strip_first = 0;
  title.strip_offset = 250.5f;
  advance_title_strip(1);
  EXPECT_EQ(title.strip_first, 0) << "no entries";
}

TEST_F(TitleTest, StripRepeatsAShortParadeAcrossTheWidth) {
  use_rosters(2, 1);
  title.parade = {heroes[0], heroes[1], enemies[0]};
  title.strip_first = 2;
  title.strip_offset = 10.0f;
  draw_title_screen(back_buffer);
  auto colour_of = [](Fighter* f) { return pixel_at(f->portrait, 0, 0); };
  // Portraits at x = -240 (entry 2, off screen), 10 (0), 260 (1), 510 (2), 760 (0), all at y 340.
  struct Row {
    int x;
    Fighter* fighter;  // null: the backdrop shows
  } rows[] = {{5, nullptr},    {10, heroes[0]},    {209, heroes[0]}, {235, nullptr}, {260, heroes[1]},
              {459, heroes[1]}, {515, enemies[0]}, {765, heroes[0]}, {799, heroes[0]}};
  for (const Row& row : rows)
    EXPECT_EQ(pixel_at(back_buffer, row.x, 535), row.fighter ? colour_of(row.fighter) : backdrop_colour())
        << row.x;
  EXPECT_EQ(pixel_at(back_buffer, 300, 339), backdrop_colour()) << "above the strip";
}

TEST_F(TitleTest, EmptyParadeDrawsNoStrip) {
  draw_title_screen(back_buffer);
  for (int x = 0; x < 800; x += 37) EXPECT_EQ(pixel_at(back_buffer, x, 535), backdrop_colour()) << x;
}

// Counts the pixels of one exact colour in a band of rows.
int count_colour(int y0, int y1, Rgb colour) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 250; x < 550; ++x) n += pixel_at(back_buffer, x, y) == colour;
  return n;
}

TEST_F(TitleTest, HighlightedRowIsBrightAndTheOthersDim) {
  Rgb bright{255, 200, 50}, dim{200, 150, 50};
  for (int highlighted = 0; highlighted < 4; ++highlighted) {
    title.menu_index = highlighted;
    draw_title_screen(back_buffer);
    for (int row = 0; row < 4; ++row) {
      int y0 = 200 + 30 * row + 4, y1 = 200 + 30 * row + 28;  // inside the row, away from its neighbours
      bool lit = row == highlighted;
      EXPECT_EQ(count_colour(y0, y1, lit ? dim : bright) > 0, false) << highlighted << "/" << row;
      EXPECT_GT(count_colour(y0, y1, lit ? bright : dim), 0) << highlighted << "/" << row;
      EXPECT_GT(count_colour(y0 + 2, y1 + 2, Rgb{30, 30, 60}), 0) << "shadow " << highlighted << "/" << row;
    }
  }
}

}  // namespace
