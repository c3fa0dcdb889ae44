// battle_rules_test.cpp -- first mover, the capture rule, passes and draws, and the bounded texts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/battle.h"
#include "battle/battle_fixtures.h"
#include "map/random.h"

namespace {

// Feeds the ten rolls of start_battle (hero first, then enemy) for dice of size 6.
void feed_start(const std::vector<int>& hero_values, const std::vector<int>& enemy_values) {
  // Values become raw random numbers through r_for. For size 6, a 1 needs r = 0 and a 2 needs r =
  // 5462, the first r where r * 6 * 32769 reaches 2^30. The order matters, because the rolls are
  // used up as the dice are thrown.
  std::vector<int> rs;
  for (int v : hero_values) rs.push_back(r_for(v, 6));
  for (int v : enemy_values) rs.push_back(r_for(v, 6));
  feed_random(rs);
}

// The lists are in slot order, not sorted, so a case can check both the comparison and where each
// roll landed.
struct FirstMoverCase {
  const char* what;
  std::vector<int> hero, enemy;
  bool player_first;
};

TEST(BattleRules, FirstMoverComparesSortedValuesLowestFirst) {
  const FirstMoverCase cases[] = {
      {"lowest tie, second lowest decides for the enemy", {1, 4, 4, 6, 6}, {1, 3, 5, 5, 6}, false},
      {"the same five values: the player", {2, 5, 3, 3, 6}, {6, 3, 5, 2, 3}, true},
      {"hero lower at the first position", {6, 6, 6, 6, 1}, {2, 2, 2, 2, 2}, true},
      {"only the highest differs", {1, 2, 3, 4, 6}, {5, 4, 3, 2, 1}, false},
  };
  for (const FirstMoverCase& c : cases) {
    Fighter hero = make_fighter("Hero"), enemy = make_fighter("Enemy");
    Battle battle;
    battle.hero = &hero;
    battle.enemy = &enemy;
    feed_start(c.hero, c.enemy);
    start_battle(battle);
    EXPECT_EQ(battle.player_turn, c.player_first) << c.what;
    EXPECT_EQ(hero.dice[1].value, c.hero[1]) << c.what;
    EXPECT_STREQ(battle.message, "Ready to fight!\n");
    EXPECT_EQ(battle.message_ticks, MESSAGE_TICKS);
    EXPECT_FALSE(battle.timers_running);
    // The opponent plans at once when it moves first.
    EXPECT_EQ(battle.step_ticks, c.player_first ? 0 : STEP_TICKS) << c.what;
  }
}

TEST(BattleRules, StartResetsLastBattlesDiceState) {
  Fighter hero = make_fighter("Hero"), enemy = make_fighter("Enemy");
  hero.dice[2].captured = true;
  hero.dice[3].selected = 1;
  enemy.dice[0].targeted = 1;
  Battle battle;
  battle.hero = &hero;
  battle.enemy = &enemy;
  battle.pass_pending = true;
  battle.has_plan = true;
  battle.timers_running = true;
  seed_random(3);
  start_battle(battle);
  for (int k = 0; k < DICE_PER_FIGHTER; ++k) {
    for (const Fighter* f : {&hero, &enemy}) {
      EXPECT_FALSE(f->dice[k].captured);
      EXPECT_EQ(f->dice[k].targeted, 0);
      EXPECT_EQ(f->dice[k].selected, 0);
    }
  }
  EXPECT_FALSE(battle.pass_pending);
  EXPECT_FALSE(battle.timers_running);
}

// count is the number of attacking dice and total the sum of their values; target is the value of
// the die under attack.
struct CaptureCase {
  const char* what;
  int count, total;
  bool any_shadow;
  int target;
  bool allowed;
};

// One plain die takes a target up to its own value, one shadow die takes a target from its own
// value up, and two or more dice need the exact sum. The shadow flag therefore changes nothing
// once a second die joins: 2 + 3 takes 5 but not 6.
TEST(BattleRules, CaptureRuleTable) {
  const CaptureCase cases[] = {
      {"no attackers", 0, 0, false, 0, false},
      {"no attackers, even with total", 0, 5, false, 1, false},
      {"strength 4 on 1", 1, 4, false, 1, true},
      {"strength 4 on 4", 1, 4, false, 4, true},
      {"strength 4 on 5", 1, 4, false, 5, false},
      {"shadow 4 on 3", 1, 4, true, 3, false},
      {"shadow 4 on 4", 1, 4, true, 4, true},
      {"shadow 4 on 9", 1, 4, true, 9, true},
      {"speed 2+3 on 5", 2, 5, false, 5, true},
      {"speed 2+3 on 4", 2, 5, false, 4, false},
      {"speed 2+3 on 6", 2, 5, false, 6, false},
      {"speed with a shadow die on 5", 2, 5, true, 5, true},
      {"speed with a shadow die on 6", 2, 5, true, 6, false},
      {"speed of five dice", 5, 17, false, 17, true},
  };
  for (const CaptureCase& c : cases) {
    EXPECT_EQ(capture_allowed(c.count, c.total, c.any_shadow, c.target), c.allowed) << c.what;
  }
}

// The opponent surely has a capture: its 3 beats the hero's 2, and 3 + 1 + 1 + 1 makes a 6. That
// capture stands between the two passes, so they don't count as consecutive.
TEST(BattleRules, PassCapturePassDoesNotDraw) {
  Fighter hero = make_fighter("Hero"), enemy = make_fighter("Enemy");
  set_dice(hero, {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 2}});
  set_dice(enemy, {{6, 3}, {6, 1}, {6, 1}, {6, 1}, {6, 1}});
  Battle battle;
  battle.hero = &hero;
  battle.enemy = &enemy;
  battle.player_turn = true;
  ASSERT_EQ(player_pass(battle), InProgress);
  EXPECT_TRUE(battle.pass_pending);
  ASSERT_TRUE(battle.has_plan);
  // The bound of 10 turns an opponent that never hands the turn back into a failed assertion
  // instead of an endless loop.
  for (int step = 0; step < 10 && !battle.player_turn; ++step) opponent_step(battle);
  ASSERT_TRUE(battle.player_turn);
  int captured = 0;
  for (const DieSpec& die : hero.dice) captured += die.captured;
  EXPECT_EQ(captured, 1);
  EXPECT_FALSE(battle.pass_pending);
  EXPECT_EQ(player_pass(battle), InProgress);
}

TEST(BattleRules, OpponentStartsAndPassesThenPlayerPassIsDraw) {
  Fighter hero = make_fighter("Hero"), enemy = make_fighter("Goblin");
  Battle battle;
  battle.hero = &hero;
  battle.enemy = &enemy;
  // No single 1 reaches a 6 and no sum of ones makes 6.
  feed_start({6, 6, 6, 6, 6}, {1, 1, 1, 1, 1});
  // The enemy's lowest die, 1, is below the hero's 6, so the enemy moves first. Its five ones add
  // up to 5 at most, one short of any hero die.
  start_battle(battle);
  ASSERT_FALSE(battle.player_turn);
  // Having no plan is how a pass is expressed: the next opponent_step announces it and gives the
  // turn back.
  EXPECT_FALSE(battle.has_plan);
  EXPECT_EQ(opponent_step(battle), InProgress);
  EXPECT_STREQ(battle.message, "Goblin passes.\n");
  EXPECT_TRUE(battle.player_turn);
  EXPECT_TRUE(battle.pass_pending);
  EXPECT_EQ(player_pass(battle), Draw);

  // The next battle has no pass pending: its first pass goes on.
  feed_start({6, 6, 6, 6, 6}, {6, 6, 6, 6, 6});
  // Two equal hands give the player the first move, so the pass below tests the cleared flag from
  // the player's side.
  start_battle(battle);
  ASSERT_TRUE(battle.player_turn);
  EXPECT_FALSE(battle.pass_pending);
  EXPECT_EQ(player_pass(battle), InProgress);
}

TEST(BattleRules, PassRerollsPickedDiceBeforeOpponentPlans) {
  Fighter hero = make_fighter("Hero"), enemy = make_fighter("Enemy");
  set_dice(hero, {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
  set_dice(enemy, {{6, 2}, {6, 2}, {6, 2}, {6, 2}, {6, 2}});
  Battle battle;
  battle.hero = &hero;
  battle.enemy = &enemy;
  battle.player_turn = true;
  hero.dice[0].selected = 1;
  hero.dice[3].selected = 1;
  hero.dice[4].selected = 1;
  // Die 3 comes up 2, which an enemy 2 can take: the plan sees the new values.
  feed_random({r_for(5, 6), r_for(2, 6), r_for(4, 6)});
  // Picked dice are rolled again in slot order, so slots 0, 3 and 4 receive 5, 2 and 4. The picks
  // are dropped afterwards and don't carry into the next turn.
  EXPECT_EQ(player_pass(battle), InProgress);
  EXPECT_EQ(hero.dice[0].value, 5);
  EXPECT_EQ(hero.dice[3].value, 2);
  EXPECT_EQ(hero.dice[4].value, 4);
  for (const DieSpec& die : hero.dice) EXPECT_EQ(die.selected, 0);
  EXPECT_FALSE(battle.player_turn);
  EXPECT_TRUE(battle.has_plan);
}

// Enemy slot 4 is the last die in play, so a single capture takes the outcome from InProgress to
// Won.
TEST(BattleRules, CaptureAndOutcome) {
  Fighter hero = make_fighter("Hero"), enemy = make_fighter("Enemy");
  set_dice(hero, {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
  set_dice(enemy, {{6, 2, false, true}, {6, 2, false, true}, {6, 2, false, true}, {6, 2, false, true}, {6, 2}});
  Battle battle;
  battle.hero = &hero;
  battle.enemy = &enemy;
  battle.player_turn = true;
  battle.pass_pending = true;
  EXPECT_EQ(battle_outcome(battle), InProgress);
  hero.dice[1].selected = 1;
  feed_random({r_for(3, 6)});
  player_capture(battle, 4);
  EXPECT_TRUE(enemy.dice[4].captured);
  EXPECT_FALSE(battle.pass_pending);
  EXPECT_EQ(hero.dice[1].value, 3);  // the attacker is rolled again
  EXPECT_EQ(battle_outcome(battle), Won);
  for (DieSpec& die : hero.dice) die.captured = true;
  EXPECT_EQ(battle_outcome(battle), Lost);  // no hero die left counts first

  // A die already out of play, or a slot that does not exist, is no move.
  battle.player_turn = true;
  player_capture(battle, 4);
  player_capture(battle, 7);
  EXPECT_TRUE(battle.player_turn);
}

// The name is shortened rather than the end of the sentence, and one byte of the buffer stays for
// the terminator. The 9 and 24 below are the lengths of the fixed endings.
TEST(BattleText, LongNameIsCutAndTheSentenceKept) {
  std::string long_name(3000, 'a');
  char out[BATTLE_TEXT_BYTES];
  compose_battle_text(out, "%s passes.\n", long_name.c_str());
  EXPECT_EQ(strlen(out), size_t(BATTLE_TEXT_BYTES - 1));
  EXPECT_STREQ(out + strlen(out) - 9, " passes.\n");

  compose_battle_text(out, "%s makes a SPEED ATTACK! %d", long_name.c_str(), 3);
  EXPECT_STREQ(out + strlen(out) - 24, " makes a SPEED ATTACK! 3");

  // Two-byte characters are never split.
  std::string accented;
  for (int i = 0; i < 1500; ++i) accented += "\xC3\xA9";
  compose_battle_text(out, "%s passes.\n", accented.c_str());
  // What precedes the nine-byte ending is the name. An odd length would mean that half of a
  // two-byte character was kept.
  size_t name_bytes = strlen(out) - 9;
  EXPECT_EQ(name_bytes % 2, 0u);
  EXPECT_STREQ(out + name_bytes, " passes.\n");

  compose_battle_text(out, "%s passes.\n", "Goblin");
  EXPECT_STREQ(out, "Goblin passes.\n");
}

TEST(BattleText, FlashMessageIsBounded) {
  Battle battle;
  std::string long_text(3000, 'x');
  flash_battle_message(battle, long_text.c_str());
  EXPECT_EQ(strlen(battle.message), size_t(BATTLE_TEXT_BYTES - 1));
  EXPECT_EQ(battle.message_ticks, MESSAGE_TICKS);
}

}  // namespace

// Why a pick cannot capture, in the words of the rules, for every attack; nothing when it can or
// when nothing is picked.
TEST(BattleRules, ARefusalSaysWhyInTheWordsOfTheRules) {
  struct Row {
    const char* what;
    int count, total;
    bool any_shadow;
    int target;
    const char* text;
  };
  const Row rows[] = {
      {"strength: a 2 against a 5", 1, 2, false, 5, "Your 2 takes only dice of 2 or less"},
      {"shadow: a 4 against a 3", 1, 4, true, 3, "Your shadow 4 takes only dice of 4 or more"},
      {"speed: 9 against 7", 2, 9, false, 7, "These dice sum to 9, not 7"},
      {"speed: a sum short of the die", 3, 5, false, 7, "These dice sum to 5, not 7"},
      {"speed with a shadow die among them still sums", 2, 6, true, 2, "These dice sum to 6, not 2"},
      {"strength that can capture", 1, 5, false, 5, ""},
      {"shadow that can capture", 1, 2, true, 6, ""},
      {"speed that can capture", 2, 7, false, 7, ""},
      {"nothing picked", 0, 0, false, 3, ""},
  };
  for (const Row& row : rows) {
    char out[BATTLE_TEXT_BYTES];
    strcpy(out, "stale");
    compose_refusal(out, row.count, row.total, row.any_shadow, row.target);
    EXPECT_STREQ(out, row.text) << row.what;
  }
}
