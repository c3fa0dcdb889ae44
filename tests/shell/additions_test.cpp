// additions_test.cpp -- the game keys' effects through the real frame loop: the rules page over
// every screen, sound and pace toggled and remembered with a note, the map's progress line, and
// the sounds of the screens around the battle.
#include <allegro.h>

#include <cstdlib>
#include <string>

#include "game/game.h"
#include "media/sound.h"
#include "shell/shell_fixture.h"

namespace {

// Each test starts from the same small game: a party of two, three sites with one road between the
// first two, default settings and a player that records sounds instead of playing them. Settings
// and the sound player are shared by the whole program, so what SetUp changes TearDown has to put
// back.
class AdditionsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    use_rosters(2, 2);
    // The heroes exist only once the rosters above are made, and the current site only after
    // make_map.
    shell.party = {heroes[0], heroes[1]};
    make_map({{300, 300}, {400, 300}, {600, 200}}, {{0, 1}});
    shell.current_site = &world_map.sites[0];
    config_dir = testing::TempDir() + "pipwold_additions";
    // The toggle keys write the settings to disk; this sends them to the test's own directory
    // instead of the user's. It must come before any key is handled.
    setenv("XDG_CONFIG_HOME", config_dir.c_str(), 1);
    saved_settings = settings;
    settings = Settings{};
    set_sound_player(recording_sound_player());
    apply_sound_settings();
    // Cleared last, so that a test sees no sound from the set-up.
    recorded_sounds().clear();
  }
  void TearDown() override {
    // A failed ASSERT leaves a test early, perhaps with the page still open over the next one.
    close_rules_page();
    set_sound_player(nullptr);
    settings = saved_settings;
    unsetenv("XDG_CONFIG_HOME");
    ShellTest::TearDown();
  }
  // Hands the key straight to the handler without running a frame, so its effect is on the back
  // buffer only after the next frame().
  void game_key(GameKey key) {
    FrameInput input;
    input.game_keys = {key};
    handle_game_keys(input);
  }
  // The right and bottom edges are outside the area, and the colour must match exactly; one pixel
  // is enough.
  bool shows_colour_in(const Rgb& colour, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (pixel_at(back_buffer, x, y) == colour) return true;
    return false;
  }
  std::string config_dir;
  Settings saved_settings;
};

constexpr Rgb DIM_GOLD{200, 150, 50};

TEST_F(AdditionsTest, RulesPageOpensOverEveryScreenAndAnyKeyOrClickReturnsToIt) {
  struct Case {
    GameScreen screen;
    bool close_with_key;
  };
  for (const Case& c : {Case{TitleScreen, true}, Case{MapScreen, false}, Case{HeroScreen, true},
                        Case{BattleScreen, false}, Case{OutcomeScreen, true}}) {
    SCOPED_TRACE(c.screen);
    if (c.screen == HeroScreen || c.screen == BattleScreen) {
      set_battle_enemy(battle, enemies[0]);
      set_battle_hero(battle, heroes[0]);
      start_battle(battle);
      battle.player_turn = false;
      plan_opponent_move(battle);
    }
    shell.current_screen = c.screen;
    shell.battle_result = Draw;
    frame(790, 590, 0);
    frame(790, 590, 0);
    game_key(GameKey::Rules);
    ASSERT_TRUE(rules_page_open());
    const int step_ticks = battle.step_ticks;
    for (int k = 0; k < 4; ++k) {
      retrace_count += 30;  // two seconds pass: the screen below holds still
      frame(790, 590, 0);
    }
    EXPECT_TRUE(rules_page_open());
    EXPECT_EQ(shell.current_screen, c.screen) << "the screen's input step did not run";
    if (c.screen == BattleScreen) {
      EXPECT_EQ(battle.step_ticks, step_ticks);
    }
    EXPECT_TRUE(shows_colour_in(DIM_GOLD, 200, 560, 600, 600)) << "the page's closing hint";
    if (c.close_with_key) queue_key(KEY_A, 'a');
    frame(790, 590, c.close_with_key ? 0 : 1);
    EXPECT_FALSE(rules_page_open());
    EXPECT_EQ(shell.current_screen, c.screen) << "the closing key or click is used up";
    frame(790, 590, 0);
    EXPECT_EQ(shell.current_screen, c.screen);
  }
}

TEST_F(AdditionsTest, SoundAndPaceKeysToggleShowANoteAndAreRemembered) {
  shell.current_screen = TitleScreen;
  EXPECT_TRUE(settings.sound_on);
  game_key(GameKey::ToggleSound);
  EXPECT_FALSE(settings.sound_on);
  ASSERT_NE(note_text(), nullptr);
  EXPECT_STREQ(note_text(), "Sound off (M)");
  // With the sound off the request must not even get as far as the player.
  play_sound(SoundId::Click);
  EXPECT_TRUE(recorded_sounds().empty());
  game_key(GameKey::TogglePace);
  EXPECT_STREQ(note_text(), "Fast pace (F)");
  EXPECT_TRUE(battle.fast_pace);
  // Read back from the file, because the settings in memory would show the change even if nothing
  // had been saved.
  const Settings remembered = load_settings(settings_path());
  EXPECT_FALSE(remembered.sound_on);
  EXPECT_TRUE(remembered.fast_pace);
  // The note stands in its corner for a moment; then the screen below it comes back whole.
  frame(790, 590, 0);
  const Rgb note_band{16, 12, 24};
  EXPECT_TRUE(shows_colour_in(note_band, 16, 14, 60, 20));
  // Moves the clock past the note's time without waiting; the next frame has to drop the text and
  // draw over its band.
  retrace_count += 200;
  frame(790, 590, 0);
  EXPECT_EQ(note_text(), nullptr);
  EXPECT_FALSE(shows_colour_in(note_band, 16, 14, 60, 20));
  game_key(GameKey::ToggleSound);
  game_key(GameKey::TogglePace);
  EXPECT_TRUE(settings.sound_on);
  EXPECT_FALSE(load_settings(settings_path()).fast_pace);
}

TEST_F(AdditionsTest, TheMapShowsHowManySitesAreExplored) {
  shell.current_screen = MapScreen;
  world_map.sites[0].explored = 1;
  frame(790, 590, 0);
  EXPECT_TRUE(shows_colour_in(DIM_GOLD, 16, 566, 190, 592));
  // The next frame draws into the same back buffer, so the picture with one site explored has to
  // be copied first.
  BITMAP* one = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  blit(back_buffer, one, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
  world_map.sites[2].explored = 1;
  frame(790, 590, 0);
  int differing = 0, outside = 0;
  for (int y = 0; y < SCREEN_HEIGHT; ++y)
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
      if (getpixel(one, x, y) == getpixel(back_buffer, x, y)) continue;
      ++differing;
      // Counts the changed pixels beyond the progress line's corner. There must be none, so
      // marking a site as explored may not alter how this map draws it.
      outside += !(x >= 16 && x < 190 && y >= 560 && y < 596);
    }
  destroy_bitmap(one);
  EXPECT_GT(differing, 0) << "\"Explored 1 of 3\" became \"Explored 2 of 3\"";
  EXPECT_EQ(outside, 0);
}

TEST_F(AdditionsTest, ScreensAroundTheBattleAskForTheirSounds) {
  shell.current_screen = TitleScreen;
  title.menu_index = 0;
  queue_key(KEY_ENTER, 13);
  frame(790, 590, 0);
  ASSERT_EQ(shell.current_screen, MapScreen);
  // Comparing the whole list also catches a sound asked for twice or a second one beside it.
  EXPECT_EQ(recorded_sounds(), std::vector<SoundId>{SoundId::NewGame});
  recorded_sounds().clear();
  queue_key(KEY_N, 'n');
  frame(790, 590, 0);
  EXPECT_EQ(recorded_sounds(), std::vector<SoundId>{SoundId::NewMap});
  recorded_sounds().clear();
  retrace_count += 70;  // past the moment a new screen ignores presses
  // The pointer first rests on the button with nothing pressed, so the next frame brings a fresh
  // press in the same place.
  frame(quit_button->left + 5, quit_button->top + 5, 0);
  frame(quit_button->left + 5, quit_button->top + 5, 1);
  EXPECT_EQ(shell.current_screen, TitleScreen);
  EXPECT_EQ(recorded_sounds(), std::vector<SoundId>{SoundId::Click});
}

}  // namespace

namespace {

// The click that closes the rules page is used up there, however long the button stays down:
// with the pointer resting on a site joined to the party's, the map below starts no encounter.
TEST_F(AdditionsTest, TheClickThatClosesTheRulesPageStartsNoEncounter) {
  const int site_x = world_map.sites[1].x, site_y = world_map.sites[1].y;
  for (int held_frames : {1, 2, 5, 30}) {
    SCOPED_TRACE(held_frames);
    shell.current_screen = MapScreen;
    frame(site_x, site_y, 0);
    retrace_count += 70;  // long past the moment the map ignores presses
    frame(site_x, site_y, 0);
    game_key(GameKey::Rules);
    ASSERT_TRUE(rules_page_open());
    retrace_count += 70;  // the page, too, ignores presses for a moment after it opens
    frame(site_x, site_y, 0);
    for (int k = 0; k < held_frames; ++k) {
      ++retrace_count;
      frame(site_x, site_y, 1);
    }
    EXPECT_FALSE(rules_page_open());
    for (int k = 0; k < 3; ++k) {
      ++retrace_count;
      frame(site_x, site_y, 0);
    }
    EXPECT_EQ(shell.current_screen, MapScreen) << "the closing click reached the map";
    EXPECT_EQ(shell.target_site, nullptr);
    // The map's next click is the player's own again.
    retrace_count += 70;
    frame(site_x, site_y, 1);
    EXPECT_EQ(shell.current_screen, HeroScreen);
    shell.target_site = nullptr;
  }
}

}  // namespace
