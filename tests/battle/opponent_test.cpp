// opponent_test.cpp -- the opponent's choice among its allowed attacks and the steps of its turn.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/battle_fixtures.h"
#include "map/random.h"

namespace {

// Each test places five dice per fighter and lets opponent_to_move search for an attack, which it
// stores as a plan in the Battle. opponent_step then plays that plan, or a pass, one step per
// call. The Battle keeps hold of both fighters: later calls get only the Battle and still change
// the fighters' dice, so hero and enemy must outlive its use.
constexpr DieSetup OUT = {6, 1, false, true};  // a captured die

struct PreferenceCase {
  const char* what;
  std::vector<DieSetup> hero, enemy;
  // One 0 or 1 per enemy die, so each row needs five entries.
  std::vector<int> plan_marks;
  // Worth is the target's size. Headroom is size minus value summed over the attackers: dice 6/2
  // and 6/3 give 4 + 3 = 7.
  int plan_target, best_worth, best_headroom;
  // An empty message stands for a row in which no plan is expected.
  const char* message;
};

// Reads indexes 0 to 4 without a check, so a shorter vector is out of bounds.
void set_all(Fighter& f, const std::vector<DieSetup>& dice) {
  set_dice(f, {dice[0], dice[1], dice[2], dice[3], dice[4]});
}

TEST(OpponentSearch, PreferencesTable) {
  const PreferenceCase cases[] = {
      {"size 20 over size 8, whatever attackers either needs",
       {{8, 2}, {20, 6}, OUT, OUT, OUT},
       {{20, 2}, {6, 6}, OUT, OUT, OUT},
       {0, 1, 0, 0, 0}, 1, 20, 0, "Orc makes a STRENGTH ATTACK! takes your 20"},
      {"headroom 5 over headroom 0 on the same target",
       {{6, 6}, OUT, OUT, OUT, OUT},
       {{12, 7}, {6, 6}, OUT, OUT, OUT},
       {1, 0, 0, 0, 0}, 0, 6, 5, "Orc makes a STRENGTH ATTACK! takes your 6"},
      {"equal attacks: die 1 is met before die 0",
       {{6, 5}, OUT, OUT, OUT, OUT},
       {{6, 6}, {6, 6}, OUT, OUT, OUT},
       {0, 1, 0, 0, 0}, 0, 6, 0, "Orc makes a STRENGTH ATTACK! takes your 6"},
      {"equal targets: slot 1 before slot 3",
       {OUT, {10, 4}, OUT, {10, 4}, OUT},
       {{6, 5}, OUT, OUT, OUT, OUT},
       {1, 0, 0, 0, 0}, 1, 10, 1, "Orc makes a STRENGTH ATTACK! takes your 10"},
      {"a shadow die attacks upwards",
       {{8, 7}, OUT, OUT, OUT, OUT},
       {OUT, OUT, {6, 3, true}, OUT, OUT},
       {0, 0, 1, 0, 0}, 0, 8, 3, "Orc makes a SHADOW ATTACK! takes your 8"},
      {"speed is announced with the number of attackers, not their total, and the die it takes",
       {{6, 5}, OUT, OUT, OUT, OUT},
       {{6, 2}, {6, 3}, OUT, OUT, OUT},
       {1, 1, 0, 0, 0}, 0, 6, 7, "Orc makes a SPEED ATTACK! 2 dice take your 6"},
      {"a value above its size gives negative headroom and no plan on a size 0 target",
       {{0, 3}, OUT, OUT, OUT, OUT},
       {{4, 6}, OUT, OUT, OUT, OUT},
       {0, 0, 0, 0, 0}, 0, 0, 0, ""},
  };
  for (const PreferenceCase& c : cases) {
    Fighter hero = make_fighter("Hero"), enemy = make_fighter("Orc");
    set_all(hero, c.hero);
    set_all(enemy, c.enemy);
    Battle battle;
    opponent_to_move(battle, hero, enemy);
    EXPECT_EQ(battle.has_plan, c.message[0] != '\0') << c.what;
    for (int k = 0; k < DICE_PER_FIGHTER; ++k) {
      EXPECT_EQ(battle.plan_marks[k], c.plan_marks[k]) << c.what << ", die " << k;
      EXPECT_EQ(battle.trial_marks[k], 0) << c.what;
    }
    EXPECT_EQ(battle.plan_target, c.plan_target) << c.what;
    EXPECT_EQ(battle.best_worth, c.best_worth) << c.what;
    EXPECT_EQ(battle.best_headroom, c.best_headroom) << c.what;
    if (battle.has_plan) {
      EXPECT_STREQ(battle.plan_message, c.message) << c.what;
    }
    EXPECT_FALSE(battle.aiming);
    EXPECT_EQ(battle.step_ticks, STEP_TICKS);
  }
}

TEST(OpponentSearch, CapturedDiceNeitherAttackNorAreTargeted) {
  Fighter hero = make_fighter("Hero"), enemy = make_fighter("Orc");
  // Without the captured enemy die 1, 2 + 3 = 5 is no attack; the captured hero 1 is no target.
  set_dice(hero, {{6, 5}, {20, 1, false, true}, {6, 6}, {6, 6}, {6, 6}});
  // If die 1 counted, 2 + 3 would take the hero's 5. If the captured hero die counted, the 2 alone
  // would beat its 1.
  set_dice(enemy, {{6, 2}, {6, 3, false, true}, OUT, OUT, OUT});
  Battle battle;
  opponent_to_move(battle, hero, enemy);
  EXPECT_FALSE(battle.has_plan);

  // With a real attack, the captured die marked in the subset stays out of the plan.
  set_dice(enemy, {{6, 2}, {6, 3, false, true}, {6, 3}, OUT, OUT});
  opponent_to_move(battle, hero, enemy);
  ASSERT_TRUE(battle.has_plan);
  EXPECT_EQ(battle.plan_target, 0);
  EXPECT_EQ(battle.plan_marks[0], 1);
  // Subset 7 (dice 0, 1 and 2) is met before subset 5 (dice 0 and 2). Both come to 2 + 3 = 5 once
  // the captured die is left out.
  EXPECT_EQ(battle.plan_marks[1], 0);
  EXPECT_EQ(battle.plan_marks[2], 1);
  // Two picks, one step to aim and one to attack make four; a step spent on the captured die would
  // leave the turn unfinished.
  for (int step = 0; step < 4; ++step) opponent_step(battle);
  EXPECT_EQ(enemy.dice[1].selected, 0);
  EXPECT_TRUE(battle.player_turn);
}

TEST(OpponentSearch, SearchVisitsSubsetsFrom31DownTo0) {
  // Every die alone can take the target with equal headroom: the first met wins, and
  // subset 16 (die 4 alone) is the first single die in descending order.
  Fighter hero = make_fighter("Hero"), enemy = make_fighter("Orc");
  set_dice(hero, {{6, 1}, OUT, OUT, OUT, OUT});
  // Two or more dice total at least 12, not the target's 1, so only the single-die subsets 16, 8,
  // 4, 2 and 1 qualify.
  set_dice(enemy, {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
  Battle battle;
  opponent_to_move(battle, hero, enemy);
  ASSERT_TRUE(battle.has_plan);
  EXPECT_EQ(std::vector<int>(battle.plan_marks, battle.plan_marks + 5), (std::vector<int>{0, 0, 0, 0, 1}));
}

TEST(OpponentSearch, StagesIgnoreArgumentsOutsideTheFiveDice) {
  Fighter hero = make_fighter("Hero"), enemy = make_fighter("Orc");
  set_dice(hero, {{6, 5}, {8, 4}, OUT, OUT, OUT});
  set_dice(enemy, {{6, 6}, OUT, OUT, OUT, OUT});
  Battle battle;
  opponent_to_move(battle, hero, enemy);
  ASSERT_TRUE(battle.has_plan);
  enumerate_attacks(battle, 9);  // searches the five dice, nothing beyond them
  consider_target(battle, 5);
  consider_target(battle, -1);
  // The repeated search meets the same attack, worth 8 with headroom 0. A tie does not replace the
  // plan, so it stands unchanged.
  EXPECT_EQ(std::vector<int>(battle.plan_marks, battle.plan_marks + 5), (std::vector<int>{1, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<int>(battle.trial_marks, battle.trial_marks + 5), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(battle.plan_target, 1);
  EXPECT_EQ(battle.best_worth, 8);

  Battle empty;  // no fighters set: the stages do nothing
  evaluate_attack(empty);
  consider_target(empty, 0);
  enumerate_attacks(empty, 4);
  EXPECT_FALSE(empty.has_plan);
}

TEST(OpponentSteps, ThreeDieSpeedAttackTakesFiveSteps) {
  Fighter hero = make_fighter("Hero"), enemy = make_fighter("Ogre");
  set_dice(hero, {{6, 6}, OUT, OUT, OUT, OUT});
  set_dice(enemy, {{6, 1}, {6, 2}, {6, 3}, OUT, OUT});
  Battle battle;
  battle.pass_pending = true;
  opponent_to_move(battle, hero, enemy);
  ASSERT_TRUE(battle.has_plan);
  EXPECT_STREQ(battle.plan_message, "Ogre makes a SPEED ATTACK! 3 dice take your 6");

  for (int pick = 0; pick < 3; ++pick) {
    battle.step_ticks = 0;
    EXPECT_EQ(opponent_step(battle), InProgress);
    EXPECT_FALSE(battle.pass_pending);
    EXPECT_EQ(battle.step_ticks, STEP_TICKS);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(enemy.dice[k].selected, k <= pick ? 1 : 0) << "step " << pick;
    EXPECT_FALSE(battle.aiming);
  }
  opponent_step(battle);
  EXPECT_TRUE(battle.aiming);
  EXPECT_FALSE(battle.player_turn);
  EXPECT_FALSE(hero.dice[0].captured);

  feed_random({r_for(4, 6), r_for(5, 6), r_for(6, 6)});
  testing::internal::CaptureStdout();
  opponent_step(battle);
  std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(console, "rolling die 0\nrolling die 1\nrolling die 2\n");
  EXPECT_TRUE(hero.dice[0].captured);
  EXPECT_TRUE(battle.player_turn);
  EXPECT_STREQ(battle.message, "Ogre makes a SPEED ATTACK! 3 dice take your 6");
  EXPECT_EQ(battle.message_ticks, MESSAGE_TICKS);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(enemy.dice[k].selected, 0);
    EXPECT_EQ(enemy.dice[k].value, 4 + k);
  }
}

TEST(OpponentSteps, PassAnsweringAPassIsDraw) {
  Fighter hero = make_fighter("Hero"), enemy = make_fighter("Imp");
  set_dice(hero, {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}});
  // Even all five ones total 5, short of any 6, so the opponent can only pass.
  set_dice(enemy, {{6, 1}, {6, 1}, {6, 1}, {6, 1}, {6, 1}});
  Battle battle;
  opponent_to_move(battle, hero, enemy);
  ASSERT_FALSE(battle.has_plan);
  // Set after planning, so the step itself sees the hero's pass and ends the battle.
  battle.pass_pending = true;
  EXPECT_EQ(opponent_step(battle), Draw);

  // With no pass to answer, the same planless turn raises the flag for the hero's reply instead.
  battle.pass_pending = false;
  battle.message_ticks = 0;
  EXPECT_EQ(opponent_step(battle), InProgress);
  EXPECT_TRUE(battle.pass_pending);
  EXPECT_TRUE(battle.player_turn);
  EXPECT_STREQ(battle.message, "Imp passes.\n");
}

TEST(OpponentSteps, LongEnemyNameIsCutInEveryAnnouncement) {
  Fighter hero = make_fighter("Hero"), enemy = make_fighter(std::string(3000, 'N'));
  set_dice(hero, {{6, 5}, OUT, OUT, OUT, OUT});
  set_dice(enemy, {{6, 2}, {6, 3}, OUT, OUT, OUT});
  Battle battle;
  opponent_to_move(battle, hero, enemy);
  ASSERT_TRUE(battle.has_plan);
  EXPECT_EQ(strlen(battle.plan_message), size_t(BATTLE_TEXT_BYTES - 1));
  std::string plan = battle.plan_message;
  EXPECT_EQ(plan.substr(plan.size() - 41), " makes a SPEED ATTACK! 2 dice take your 6");

  set_dice(enemy, {{6, 1}, OUT, OUT, OUT, OUT});
  opponent_to_move(battle, hero, enemy);
  opponent_step(battle);
  std::string message = battle.message;
  EXPECT_EQ(message.size(), size_t(BATTLE_TEXT_BYTES - 1));
  EXPECT_EQ(message.substr(message.size() - 9), " passes.\n");
}

}  // namespace
