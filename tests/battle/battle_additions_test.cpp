// battle_additions_test.cpp -- what a battle sounds like, the tumble of a roll, the held end, the
// fast pace and the reason a click captures nothing, on the real rules and screen, headless.
#include <allegro.h>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

#include "battle/battle.h"
#include "battle_fixtures.h"
#include "map/random.h"
#include "media/media.h"
#include "media/sound.h"
#include "screens/screens.h"
#include "platform/platform.h"
#include "support/headless.h"

namespace {

// Fixture for one battle between a hero and an enemy, played through the real battle functions on
// an 800 × 600 memory bitmap. The battle holds only pointers to the two fighters, so a test
// changes their dice directly. Images, text background, mouse, keys and sound player are global,
// so SetUp puts them in a known state and TearDown clears or restores them.
class BattleAdditions : public ::testing::Test {
 public:
  void SetUp() override {
    fonts = load_test_fonts();
    previous_background = ttf_set_background(-1);
    saved = battle_images;
    battle_images = BattleImages{};
    battle.images_loaded = true;
    buffer = create_bitmap(800, 600);
    battle.hero = &hero;
    battle.enemy = &enemy;
    // The counter starts from a fixed value because rolls, steps and messages are timed from it; a
    // test moves it by hand to reach an exact tick.
    retrace_count = 1000;
    clear_keys();
    set_mouse(0, 0, 0);
    set_sound_player(recording_sound_player());
    set_sound_switch(true, 200);
    // The record outlives a single test, so sounds left by an earlier one are dropped here.
    recorded_sounds().clear();
  }
  void TearDown() override {
    set_sound_player(nullptr);
    destroy_bitmap(buffer);
    battle_images = saved;
    ttf_set_background(previous_background);
    set_mouse(0, 0, 0);
    clear_keys();
  }
  BattleResult frame(int ticks = 2) {
    return battle_frame(battle, buffer, ticks);
  }
  // The press and the release each get a frame of their own, so a second click on the same spot
  // counts as a new press.
  void click(int x, int y) {
    set_mouse(x, y, 1);
    frame();
    set_mouse(x, y, 0);
    frame();
  }

  bool fonts = false;
  int previous_background = 0;
  BattleImages saved;
  BITMAP* buffer = nullptr;
  Fighter hero = make_fighter("Hero");
  Fighter enemy = make_fighter("Goblin");
  Battle battle;
};

using Sounds = std::vector<SoundId>;

// Each game event against the sounds it asks for, in order.
TEST_F(BattleAdditions, EveryEventAsksForItsSound) {
  struct Case {
    const char* what;
    std::function<void(BattleAdditions&)> act;
    Sounds expected;
  };
  const std::vector<Case> cases = {
      {"a battle starts: every die rolls", [](BattleAdditions& t) { start_battle(t.battle); }, {SoundId::Roll}},
      {"the player picks a die, then puts it back",
       [](BattleAdditions& t) {
         t.click(hero_die_x(0), HERO_DIE_Y);
         t.click(hero_die_x(0), HERO_DIE_Y);
       },
       {SoundId::Pick, SoundId::PutBack}},
      {"one plain die captures: strength, then the attacker rolls",
       [](BattleAdditions& t) {
         t.hero.dice[0].selected = 1;
         player_capture(t.battle, 0);
       },
       {SoundId::StrengthCapture, SoundId::Roll}},
      {"one shadow die captures",
       [](BattleAdditions& t) {
         t.hero.dice[2].selected = 1;
         player_capture(t.battle, 0);
       },
       {SoundId::ShadowCapture, SoundId::Roll}},
      {"two dice capture by speed",
       [](BattleAdditions& t) {
         t.hero.dice[0].selected = t.hero.dice[2].selected = 1;
         player_capture(t.battle, 0);
       },
       {SoundId::SpeedCapture, SoundId::Roll}},
      {"the player passes with nothing picked", [](BattleAdditions& t) { player_pass(t.battle); }, {SoundId::Pass}},
      {"the opponent picks an attacker, aims, captures by strength",
       [](BattleAdditions& t) {
         set_dice(t.hero, {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
         set_dice(t.enemy, {{6, 6}, {6, 1}, {6, 1}, {6, 1}, {6, 1}});  // only the 6 can take a 6
         opponent_to_move(t.battle, t.hero, t.enemy);
         for (int step = 0; step < 3; ++step) opponent_step(t.battle);
       },
       {SoundId::OpponentStep, SoundId::OpponentStep, SoundId::StrengthCapture, SoundId::Roll}},
      {"the opponent passes",
       [](BattleAdditions& t) {
         set_dice(t.hero, {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
         set_dice(t.enemy, {{6, 1}, {6, 1}, {6, 1}, {6, 1}, {6, 1}});
         opponent_to_move(t.battle, t.hero, t.enemy);
         opponent_step(t.battle);
       },
       {SoundId::Pass}},
      {"the last enemy die falls: won",
       [](BattleAdditions& t) {
         for (DieSpec& die : t.enemy.dice) die.captured = true;
         t.frame();
       },
       {SoundId::Won}},
      {"the last hero die falls: lost",
       [](BattleAdditions& t) {
         for (DieSpec& die : t.hero.dice) die.captured = true;
         t.frame();
       },
       {SoundId::Lost}},
      {"a pass answers a pass: draw",
       [](BattleAdditions& t) {
         t.battle.pass_pending = true;
         queue_key(KEY_SPACE, ' ');
         t.frame();
       },
       {SoundId::Draw}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_dice(hero, {{6, 5}, {6, 6}, {6, 2, true}, {6, 6}, {6, 6}});
    set_dice(enemy, {{8, 4}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
    battle.ending = InProgress;
    battle.pass_pending = false;
    battle.player_turn = true;
    battle.timers_running = false;
    frame();
    recorded_sounds().clear();
    c.act(*this);
    play_battle_events(battle);  // the rules alone only note what happened
    EXPECT_EQ(recorded_sounds(), c.expected);
    EXPECT_TRUE(battle.events.empty());
  }
}

using Events = std::vector<BattleEvent>;

// The rules and the opponent note what they did, and play nothing themselves.
TEST_F(BattleAdditions, TheRulesNoteWhatHappenedAndPlayNothing) {
  struct Case {
    const char* what;
    std::function<void(BattleAdditions&)> act;
    Events expected;
  };
  const std::vector<Case> cases = {
      {"a battle starts", [](BattleAdditions& t) { start_battle(t.battle); }, {BattleEvent::Roll}},
      {"a shadow die captures, then rolls",
       [](BattleAdditions& t) {
         t.hero.dice[2].selected = 1;
         player_capture(t.battle, 0);
       },
       {BattleEvent::ShadowCapture, BattleEvent::Roll}},
      {"a pass with a die picked re-rolls it",
       [](BattleAdditions& t) {
         t.hero.dice[1].selected = 1;
         player_pass(t.battle);
       },
       {BattleEvent::Pass, BattleEvent::Roll}},
      {"the opponent's whole speed attack",
       [](BattleAdditions& t) {
         set_dice(t.hero, {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
         set_dice(t.enemy, {{6, 3}, {6, 3}, {6, 5}, {6, 5}, {6, 5}});  // only 3 + 3 takes a 6
         opponent_to_move(t.battle, t.hero, t.enemy);
         for (int step = 0; step < 4; ++step) opponent_step(t.battle);
       },
       {BattleEvent::OpponentStep, BattleEvent::OpponentStep, BattleEvent::OpponentStep, BattleEvent::SpeedCapture,
        BattleEvent::Roll}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_dice(hero, {{6, 5}, {6, 6}, {6, 2, true}, {6, 6}, {6, 6}});
    set_dice(enemy, {{8, 4}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
    battle.events.clear();
    recorded_sounds().clear();
    c.act(*this);
    EXPECT_EQ(battle.events, c.expected);
    EXPECT_TRUE(recorded_sounds().empty());
  }
}

TEST(BattleEventSounds, EveryEventHasItsOwnSound) {
  const struct {
    BattleEvent event;
    SoundId sound;
  } table[] = {
      {BattleEvent::Roll, SoundId::Roll},
      {BattleEvent::Pick, SoundId::Pick},
      {BattleEvent::PutBack, SoundId::PutBack},
      {BattleEvent::StrengthCapture, SoundId::StrengthCapture},
      {BattleEvent::ShadowCapture, SoundId::ShadowCapture},
      {BattleEvent::SpeedCapture, SoundId::SpeedCapture},
      {BattleEvent::Pass, SoundId::Pass},
      {BattleEvent::OpponentStep, SoundId::OpponentStep},
      {BattleEvent::Won, SoundId::Won},
      {BattleEvent::Lost, SoundId::Lost},
      {BattleEvent::Draw, SoundId::Draw},
  };
  static_assert(sizeof table / sizeof table[0] == BATTLE_EVENT_COUNT);
  for (const auto& row : table) EXPECT_EQ(battle_event_sound(row.event), row.sound) << static_cast<int>(row.event);
  for (const auto& [count, shadow, event] : {std::tuple{1, false, BattleEvent::StrengthCapture},
                                             std::tuple{1, true, BattleEvent::ShadowCapture},
                                             std::tuple{2, true, BattleEvent::SpeedCapture},
                                             std::tuple{5, false, BattleEvent::SpeedCapture}})
    EXPECT_EQ(capture_event(count, shadow), event) << count << shadow;
}

TEST_F(BattleAdditions, NothingPlaysWhileSoundIsOff) {
  set_sound_switch(false, 200);
  start_battle(battle);
  player_pass(battle);
  play_battle_events(battle);
  EXPECT_TRUE(recorded_sounds().empty());
}

// What a seeded battle does: every die's value and capture after each frame, the random draws
// taken, and the result. The player picks the lowest die each turn and attacks where it can.
struct BattleTrace {
  std::vector<int> states;
  long long draws = 0;
  BattleResult result = InProgress;
  int tumbling_faces_seen = 0;
};

BattleTrace play_seeded_battle(BattleAdditions& t, Battle& battle, Fighter& hero, Fighter& enemy, bool draw_frames,
                               const std::function<BattleResult(int)>& frame) {
  BattleTrace trace;
  seed_random(4242);
  set_dice(hero, {{6, 1}, {8, 1}, {10, 1}, {12, 1}, {20, 1}});
  set_dice(enemy, {{6, 1}, {6, 1}, {8, 1}, {10, 1}, {12, 1}});
  hero.dice[1].shadow = true;
  battle.ending = InProgress;
  const long long before = random_draw_count();
  start_battle(battle);
  for (int f = 0; f < 4000 && trace.result == InProgress; ++f) {
    if (battle.player_turn && f % 7 == 0) {
      queue_key(KEY_SPACE, ' ');  // the player only ever passes: the opponent plays the battle
    }
    if (draw_frames) {
      for (const Fighter* fighter : {&hero, &enemy})
        for (const DieSpec& die : fighter->dice) trace.tumbling_faces_seen += shown_face(die) != die.value;
    }
    trace.result = draw_frames ? frame(1) : update_battle(battle, battle_input());
    if (!draw_frames) advance_retrace(1);
    for (const Fighter* fighter : {&hero, &enemy})
      for (const DieSpec& die : fighter->dice) trace.states.push_back(die.value * 2 + die.captured);
  }
  (void)t;
  trace.draws = random_draw_count() - before;
  return trace;
}

TEST_F(BattleAdditions, TheTumbleTakesNothingFromTheGamesRandomSource) {
  auto draw_and_update = [this](int ticks) { return frame(ticks); };
  const BattleTrace drawn = play_seeded_battle(*this, battle, hero, enemy, true, draw_and_update);
  retrace_count = 1000;
  const BattleTrace undrawn = play_seeded_battle(*this, battle, hero, enemy, false, draw_and_update);
  // Two battles cut off at the frame limit could also match, so the battle must have really ended.
  EXPECT_NE(drawn.result, InProgress);
  EXPECT_GT(drawn.tumbling_faces_seen, 0);  // the faces did tumble while the battle was drawn
  EXPECT_EQ(drawn.states, undrawn.states);
  EXPECT_EQ(drawn.draws, undrawn.draws);
  EXPECT_EQ(drawn.result, undrawn.result);
}

TEST_F(BattleAdditions, ARolledDieTumblesForAboutAThirdOfASecondThenShowsItsValue) {
  DieSpec& die = hero.dice[0];
  die = DieSpec{20, 0, false, 20, 1, false, 0, 0, 0, 0};
  feed_random({r_for(13, 20)});
  roll_battle_die(die);
  EXPECT_EQ(die.value, 13);
  int differing = 0;
  for (int t = 0; t < TUMBLE_TICKS; ++t, advance_battle_clock(1)) {
    const int face = shown_face(die);
    EXPECT_GE(face, 1);
    EXPECT_LE(face, 20);
    differing += face != 13;
  }
  EXPECT_GT(differing, TUMBLE_TICKS / 2);
  EXPECT_EQ(shown_face(die), 13);
  feed_random({r_for(7, 20)});
  roll_battle_die(die);
  die.captured = true;
  EXPECT_EQ(shown_face(die), 7);  // a captured die shows no tumble
}

// The opponent's wait before a step and a message's life, from the ticks the battle is given.
TEST_F(BattleAdditions, FastPaceRunsTheOpponentAndTheMessagesAtAQuarter) {
  struct Case {
    bool fast;
    int step_after;     // ticks until the opponent's first step
    int message_after;  // ticks until a fresh message is gone
  };
  for (const Case& c : {Case{false, STEP_TICKS, MESSAGE_TICKS},
                        Case{true, (STEP_TICKS + FAST_PACE_FACTOR - 1) / FAST_PACE_FACTOR,
                             MESSAGE_TICKS / FAST_PACE_FACTOR}}) {
    SCOPED_TRACE(c.fast ? "fast" : "default");
    set_dice(hero, {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
    set_dice(enemy, {{6, 6}, {6, 1}, {6, 1}, {6, 1}, {6, 1}});
    battle.ending = InProgress;
    battle.fast_pace = c.fast;
    opponent_to_move(battle, hero, enemy);
    flash_battle_message(battle, "Ready to fight!\n");
    battle.timers_running = true;
    update_battle_ticks(battle, c.step_after - 1);
    EXPECT_EQ(enemy.dice[0].selected, 0) << "no step a tick early";
    update_battle_ticks(battle, 1);
    EXPECT_EQ(enemy.dice[0].selected, 1);
    const int message_left = MESSAGE_TICKS - c.step_after * (c.fast ? FAST_PACE_FACTOR : 1);
    EXPECT_EQ(battle.message_ticks, message_left);
    update_battle_ticks(battle, c.message_after - c.step_after);
    EXPECT_EQ(battle.message_ticks, 0);
  }
}

TEST_F(BattleAdditions, AClickOnADieThePickCannotCaptureSaysWhy) {
  if (!fonts) GTEST_SKIP() << "no fonts";
  set_dice(hero, {{6, 2}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
  set_dice(enemy, {{6, 5}, {6, 1}, {6, 6}, {6, 6}, {6, 6}});
  battle.player_turn = true;
  frame();
  click(enemy_die_x(0), ENEMY_DIE_Y);  // nothing picked: no reason to give
  EXPECT_STREQ(battle.refusal, "");
  click(hero_die_x(0), HERO_DIE_Y);
  click(enemy_die_x(0), ENEMY_DIE_Y);  // a 2 cannot take a 5 by strength
  EXPECT_STREQ(battle.refusal, "Your 2 takes only dice of 2 or less");
  EXPECT_FALSE(enemy.dice[0].captured);
  draw_battle(battle, buffer);
  const Rgb reason{255, 170, 90};
  int inside = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      if (pixel_at(buffer, x, y) == reason) {
        ++inside;
        // the open field right of the hero's name, between the announcement and the hero's dice
        EXPECT_TRUE(x > 260 && y >= 320 && y < 390) << x << "," << y;
      }
  EXPECT_GT(inside, 50);
  advance_retrace(10 * MESSAGE_TICKS);
  frame();
  EXPECT_STREQ(battle.refusal, "Your 2 takes only dice of 2 or less") << "the reason stays until the next click";
  click(400, 300);  // the next click, on no die
  EXPECT_STREQ(battle.refusal, "");
}


// The player's prompt waits for the first roll's tumble to end: until then the dice cannot be read.
TEST_F(BattleAdditions, ThePlayersPromptWaitsUntilTheDiceStopTumbling) {
  set_dice(hero, {{6, 1}, {6, 1}, {6, 1}, {6, 1}, {6, 1}});
  set_dice(enemy, {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
  frame();  // the frames' ticks count from here
  feed_random({0, 0, 0, 0, 0, 32767, 32767, 32767, 32767, 32767});  // the hero's low dice move first
  start_battle(battle);
  ASSERT_TRUE(battle.player_turn);
  int frames_without_prompt = 0;
  for (int f = 0; f * 2 < TUMBLE_TICKS + 4; ++f) {
    frame(2);
    if (battle.prompt[0] == '\0') {
      ++frames_without_prompt;
    } else {
      EXPECT_STREQ(battle.prompt, "Select dice to attack with (or SPACE to pass).");
      EXPECT_GE((f + 1) * 2, TUMBLE_TICKS) << "the prompt came while the dice still tumbled";
    }
  }
  EXPECT_EQ(frames_without_prompt, TUMBLE_TICKS / 2);  // 2 ticks a frame
  EXPECT_STRNE(battle.prompt, "");
}

// While the decided battle holds, the prompt says who won, in the colour of the result.
TEST_F(BattleAdditions, TheHeldEndSaysWhoWon) {
  struct Case {
    const char* what;
    std::function<void(BattleAdditions&)> decide;
    const char* prompt;
    Rgb colour;
  };
  const Case cases[] = {
      {"won", [](BattleAdditions& t) { for (DieSpec& die : t.enemy.dice) die.captured = true; },
       "Hero wins the battle!", {0, 255, 0}},
      {"lost", [](BattleAdditions& t) { for (DieSpec& die : t.hero.dice) die.captured = true; },
       "Goblin wins the battle!", {255, 0, 0}},
      {"drawn",
       [](BattleAdditions& t) {
         t.battle.pass_pending = true;
         queue_key(KEY_SPACE, ' ');
       },
       "A pass answers a pass: the battle is a draw.", {252, 224, 62}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_dice(hero, {{6, 5}, {6, 6}, {6, 2}, {6, 6}, {6, 6}});
    set_dice(enemy, {{8, 4}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
    battle.ending = InProgress;
    battle.pass_pending = false;
    battle.player_turn = true;
    frame();
    c.decide(*this);
    frame();
    ASSERT_NE(battle.ending, InProgress);
    EXPECT_STREQ(battle.prompt, c.prompt);
    if (fonts) {
      clear_to_color(buffer, makecol(0, 0, 0));  // no background picture here
      draw_battle(battle, buffer);
      int in_colour = 0, green = 0;
      for (int y = 550; y < 590; ++y)
        for (int x = 0; x < 800; ++x) {
          in_colour += pixel_at(buffer, x, y) == c.colour;
          green += pixel_at(buffer, x, y) == (Rgb{0, 255, 0});
        }
      EXPECT_GT(in_colour, 100);
      if (c.colour.g != 255) {
        EXPECT_EQ(green, 0) << "no stale player's prompt";
      }
    }
    for (int f = 0; f < END_HOLD_TICKS && battle.ending != InProgress; ++f)
      if (frame(2) != InProgress) break;
  }
}

}  // namespace
