// opponent.cpp -- the opponent's exhaustive search over every subset of its dice, and its timed steps.
#include <cstdio>

#include "battle/battle.h"

namespace {

struct Attackers {
  int count = 0;
  int total = 0;
  bool any_shadow = false;
  int headroom = 0;  // sum of size - value: how far each attacker lies below its highest face
};

// The marked enemy dice that are still in play; captured dice count as unmarked.
Attackers marked_attackers(const Battle& battle) {
  Attackers a;
  for (int k = 0; k < DICE_PER_FIGHTER; ++k) {
    const DieSpec& die = battle.enemy->dice[k];
    if (!battle.trial_marks[k] || die.captured) continue;
    ++a.count;
    a.total += die.value;
    a.any_shadow = a.any_shadow || die.shadow;
    a.headroom += die.size - die.value;
  }
  return a;
}

// The announcement names the attack and the hero's die it takes, by its size.
void compose_plan_message(Battle& battle, const Attackers& a, int target_size) {
  char format[BATTLE_TEXT_BYTES];
  if (a.count >= 2) {
    snprintf(format, sizeof format, "%%s makes a SPEED ATTACK! %d dice take your %d", a.count, target_size);
  } else {
    snprintf(format, sizeof format, "%%s makes a %s ATTACK! takes your %d", a.any_shadow ? "SHADOW" : "STRENGTH",
             target_size);
  }
  compose_battle_text(battle.plan_message, format, battle.enemy->name.c_str());
}

// The lowest planned attacker not yet picked, or -1.
int next_unpicked_attacker(const Battle& battle) {
  for (int k = 0; k < DICE_PER_FIGHTER; ++k) {
    const DieSpec& die = battle.enemy->dice[k];
    if (battle.plan_marks[k] && !die.captured && !die.selected) return k;
  }
  return -1;
}

void opponent_capture(Battle& battle) {
  int count = 0;
  bool any_shadow = false;
  for (const DieSpec& die : battle.enemy->dice)
    if (die.selected) {
      ++count;
      any_shadow = any_shadow || die.shadow;
    }
  battle.events.push_back(capture_event(count, any_shadow));
  battle.hero->dice[battle.plan_target].captured = true;
  battle.player_turn = true;
  flash_battle_message(battle, battle.plan_message);
  for (int k = 0; k < DICE_PER_FIGHTER; ++k) {
    DieSpec& die = battle.enemy->dice[k];
    if (!die.selected) continue;
    printf("rolling die %d\n", k);
    roll_battle_die(die);
    die.selected = 0;
  }
  battle.events.push_back(BattleEvent::Roll);
}

BattleResult opponent_pass(Battle& battle) {
  char text[BATTLE_TEXT_BYTES];
  compose_battle_text(text, "%s passes.\n", battle.enemy->name.c_str());
  if (battle.pass_pending) return Draw;
  battle.events.push_back(BattleEvent::Pass);
  battle.pass_pending = true;
  flash_battle_message(battle, text);
  battle.player_turn = true;
  return InProgress;
}

}  // namespace

void plan_opponent_move(Battle& battle) {
  for (int k = 0; k < DICE_PER_FIGHTER; ++k) {
    battle.trial_marks[k] = 0;
    battle.plan_marks[k] = 0;
  }
  battle.best_worth = 0;
  battle.best_headroom = 0;
  battle.has_plan = false;
  battle.plan_target = 0;
  if (battle.hero && battle.enemy) enumerate_attacks(battle, DICE_PER_FIGHTER - 1);
  if (battle.enemy) {
    for (DieSpec& die : battle.enemy->dice) die.selected = 0;
  }
  battle.aiming = false;
  battle.step_ticks = STEP_TICKS;
}

// Subsets come in descending order of their bit pattern (die k is bit k), 31 down to 0;
// that order decides ties.
void enumerate_attacks(Battle& battle, int n) {
  if (n >= DICE_PER_FIGHTER) n = DICE_PER_FIGHTER - 1;  // the marks hold five dice, no more
  for (int k = n; k >= 0; --k) {
    battle.trial_marks[k] = 1;
    enumerate_attacks(battle, k - 1);
    battle.trial_marks[k] = 0;
  }
  evaluate_attack(battle);
}

void evaluate_attack(Battle& battle) {
  if (!battle.hero || !battle.enemy) return;
  Attackers a = marked_attackers(battle);
  if (a.count == 0) return;
  for (int j = 0; j < DICE_PER_FIGHTER; ++j) {
    const DieSpec& target = battle.hero->dice[j];
    if (!target.captured && capture_allowed(a.count, a.total, a.any_shadow, target.value)) {
      consider_target(battle, j);
    }
  }
}

void consider_target(Battle& battle, int j) {
  if (!battle.hero || !battle.enemy || j < 0 || j >= DICE_PER_FIGHTER) return;
  Attackers a = marked_attackers(battle);
  int worth = battle.hero->dice[j].size;
  // An attack that merely equals the best so far never replaces it.
  bool better = worth > battle.best_worth ||
                (worth == battle.best_worth && a.headroom > battle.best_headroom);
  if (!better) return;
  battle.best_headroom = a.headroom;
  battle.has_plan = true;
  battle.best_worth = worth;
  battle.plan_target = j;
  for (int k = 0; k < DICE_PER_FIGHTER; ++k) {
    battle.plan_marks[k] = battle.trial_marks[k] && !battle.enemy->dice[k].captured ? 1 : 0;
  }
  compose_plan_message(battle, a, worth);
}

BattleResult opponent_step(Battle& battle) {
  if (!battle.hero || !battle.enemy) return InProgress;
  if (!battle.has_plan) return opponent_pass(battle);
  battle.pass_pending = false;
  int k = next_unpicked_attacker(battle);
  if (k >= 0) {
    battle.enemy->dice[k].selected = 1;
    battle.events.push_back(BattleEvent::OpponentStep);
  } else if (!battle.aiming) {
    battle.aiming = true;
    battle.events.push_back(BattleEvent::OpponentStep);
  } else {
    opponent_capture(battle);
  }
  battle.step_ticks = STEP_TICKS;
  return InProgress;
}
