// event_sounds_test.cpp -- the sounds of the screens around the battle, through the real frame
// loop with the tests' sound recorder: setting out for a site, a site out of reach, leaving the
// outcome, and the win that explores the whole map.
#include <allegro.h>

#include <functional>
#include <vector>

#include "game/game.h"
#include "media/sound.h"
#include "shell/shell_fixture.h"

namespace {

class EventSoundsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    use_rosters(2, 2);
    shell.party = {heroes[0], heroes[1]};
    make_map({{300, 300}, {400, 300}, {600, 200}}, {{0, 1}});
    world_map.sites[0].explored = 1;
    shell.current_site = &world_map.sites[0];
    set_sound_player(recording_sound_player());
    set_sound_switch(true, 200);
    recorded_sounds().clear();
  }
  void TearDown() override {
    set_sound_player(nullptr);
    ShellTest::TearDown();
  }

 public:
  using ShellTest::frame;
  // On screen, as the player would come to it, with the moment a new screen ignores presses past.
  void shell_on(GameScreen screen) {
    enter_screen(screen);
    retrace_count += 70;
    frame(790, 590, 0);
    recorded_sounds().clear();
  }
  // A battle already under way against the first enemy, to be won in the next frame.
  void battle_about_to_be_won(MapSite* target) {
    shell.current_screen = BattleScreen;
    shell.target_site = target;
    set_battle_hero(battle, heroes[0]);
    set_battle_enemy(battle, enemies[0]);
    for (DieSpec& die : enemies[0]->dice) die.captured = false;
    battle.end_ticks = 0;
    battle.player_turn = true;
    battle.ending = InProgress;
    battle.timers_running = false;
    frame(790, 590, 0);
    for (DieSpec& die : enemies[0]->dice) die.captured = true;
  }
};

TEST_F(EventSoundsTest, EveryEventAroundTheBattleHasItsOwnSound) {
  struct Row {
    const char* what;
    std::function<void(EventSoundsTest&)> act;
    std::vector<SoundId> heard;
  } rows[] = {
      {"a click on a site joined by a road sets out",
       [](EventSoundsTest& t) {
         t.shell_on(MapScreen);
         t.frame(400, 300, 1);
       },
       {SoundId::Encounter}},
      {"a click on a site with no road to it is refused once, however long it is held",
       [](EventSoundsTest& t) {
         t.shell_on(MapScreen);
         for (int held = 0; held < 4; ++held) t.frame(600, 200, 1);
       },
       {SoundId::Refused}},
      {"a click on the party's own site is refused",
       [](EventSoundsTest& t) {
         t.shell_on(MapScreen);
         t.frame(300, 300, 1);
       },
       {SoundId::Refused}},
      {"a click on the bare map is no event",
       [](EventSoundsTest& t) {
         t.shell_on(MapScreen);
         t.frame(700, 500, 1);
       },
       {}},
      {"a key leaves the outcome",
       [](EventSoundsTest& t) {
         t.shell_on(OutcomeScreen);
         queue_key(KEY_A);
         t.frame(400, 300, 0);
       },
       {SoundId::LeaveOutcome}},
      {"a click leaves the outcome",
       [](EventSoundsTest& t) {
         t.shell_on(OutcomeScreen);
         t.frame(400, 300, 1);
       },
       {SoundId::LeaveOutcome}},
      {"a win with sites left sounds as a battle's",
       [](EventSoundsTest& t) {
         t.battle_about_to_be_won(&world_map.sites[1]);
         recorded_sounds().clear();
         t.frame(790, 590, 0);
       },
       {SoundId::Won}},
      {"the win that explores the last site sounds as the whole map's",
       [](EventSoundsTest& t) {
         world_map.sites[2].explored = 1;
         t.battle_about_to_be_won(&world_map.sites[1]);
         recorded_sounds().clear();
         t.frame(790, 590, 0);
       },
       {SoundId::MapWon}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    world_map.sites[1].explored = world_map.sites[2].explored = 0;
    recorded_sounds().clear();
    row.act(*this);
    EXPECT_EQ(recorded_sounds(), row.heard);
  }
}

}  // namespace
