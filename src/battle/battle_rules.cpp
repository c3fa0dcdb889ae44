// battle_rules.cpp -- the battle's set-up, the capture rule, captures, passes and the end of a battle.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "battle/battle.h"

namespace {

// Sets up a battle, judges captures and carries out the player's half of each turn on the shared
// Battle record. start_battle rolls both fighters' dice, clears the old state and picks who
// begins. After that, player_capture and player_pass both hand over through end_player_turn, which
// re-rolls the picked dice and then has the opponent's move planned. battle_outcome reads the
// captured flags to tell whether the battle is decided.
constexpr int TEXT_LIMIT = BATTLE_TEXT_BYTES - 1;

// Bytes of text that fit in max_bytes without splitting a UTF-8 character.
size_t whole_characters(const char* text, size_t max_bytes) {
  size_t length = strlen(text);
  if (length <= max_bytes) return length;
  // If the first byte left out is a continuation byte, the cut falls inside a character and moves
  // back to its start. "aé" is three bytes; with room for two, the cut steps from 2 to 1 and only
  // "a" is kept.
  size_t cut = max_bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

void copy_text(char (&out)[BATTLE_TEXT_BYTES], const char* text) {
  size_t n = whole_characters(text, TEXT_LIMIT);
  memcpy(out, text, n);
  out[n] = '\0';
}

// The side with the lower value at the first differing position of the sorted lists moves first.
bool hero_moves_first(const Fighter& hero, const Fighter& enemy) {
  int hero_values[DICE_PER_FIGHTER];
  int enemy_values[DICE_PER_FIGHTER];
  for (int k = 0; k < DICE_PER_FIGHTER; ++k) {
    hero_values[k] = hero.dice[k].value;
    enemy_values[k] = enemy.dice[k].value;
  }
  std::sort(hero_values, hero_values + DICE_PER_FIGHTER);
  std::sort(enemy_values, enemy_values + DICE_PER_FIGHTER);
  for (int k = 0; k < DICE_PER_FIGHTER; ++k) {
    // Sorted 1 3 4 5 6 against 1 2 6 6 6 differ first at 3 and 2, so the enemy begins. Equal lists
    // give the hero the first move.
    if (hero_values[k] != enemy_values[k]) return hero_values[k] < enemy_values[k];
  }
  return true;
}

void reset_battle_dice(Fighter& fighter) {
  for (DieSpec& die : fighter.dice) {
    die.selected = 0;
    die.targeted = 0;
    die.captured = false;
  }
}

bool has_uncaptured_die(const Fighter* fighter) {
  if (!fighter) return false;
  for (const DieSpec& die : fighter->dice) {
    if (!die.captured) return true;
  }
  return false;
}

}  // namespace

void compose_battle_text(char (&out)[BATTLE_TEXT_BYTES], const char* format, const char* name,
                         int number) {
  if (!name) name = "";
  // The sentence without the name tells how many bytes the name may take.
  int rest = snprintf(nullptr, 0, format, "", number);
  if (rest < 0) rest = 0;
  size_t room = rest >= TEXT_LIMIT ? 0 : static_cast<size_t>(TEXT_LIMIT - rest);
  char cut_name[BATTLE_TEXT_BYTES];
  size_t n = whole_characters(name, room);
  memcpy(cut_name, name, n);
  cut_name[n] = '\0';
  // Formats without a %d are fine too: printf functions ignore surplus arguments.
  snprintf(out, sizeof out, format, cut_name, number);
}

void set_battle_hero(Battle& battle, Fighter* fighter) {
  battle.hero = fighter;
  if (fighter) fighter->roll_all();
}

void set_battle_enemy(Battle& battle, Fighter* fighter) {
  battle.enemy = fighter;
  if (fighter) fighter->roll_all();
}

namespace {

// The battle's own clock: the ticks its input steps were given.
int battle_ticks = 0;

}  // namespace

int battle_clock() { return battle_ticks; }

void advance_battle_clock(int ticks) {
  if (ticks > 0) battle_ticks += ticks;
}

void roll_battle_die(DieSpec& die) {
  die.roll();
  // The stamp starts the tumble in shown_face; the value itself is already final.
  die.rolled_at = battle_clock();
}

void roll_battle_fighter(Fighter& fighter) {
  for (DieSpec& die : fighter.dice) roll_battle_die(die);
}

void start_battle(Battle& battle) {
  if (!battle.hero || !battle.enemy) return;
  roll_battle_fighter(*battle.hero);
  roll_battle_fighter(*battle.enemy);
  battle.events.push_back(BattleEvent::Roll);
  battle.ending = InProgress;
  battle.end_ticks = 0;
  battle.refusal[0] = '\0';
  reset_battle_dice(*battle.hero);
  reset_battle_dice(*battle.enemy);
  battle.has_plan = false;
  battle.pass_pending = false;
  battle.timers_running = false;
  battle.player_turn = hero_moves_first(*battle.hero, *battle.enemy);
  flash_battle_message(battle, "Ready to fight!\n");
  if (!battle.player_turn) plan_opponent_move(battle);
}

BattleEvent capture_event(int count, bool any_shadow) {
  if (count >= 2) return BattleEvent::SpeedCapture;
  return any_shadow ? BattleEvent::ShadowCapture : BattleEvent::StrengthCapture;
}

// Both sides' moves are judged here. Picks of 2 and 4 take only a 6; a single plain 5 takes 5 or
// lower, a single shadow 5 takes 5 or higher.
bool capture_allowed(int count, int total, bool any_shadow, int target_value) {
  if (count <= 0) return false;
  if (count >= 2) return total == target_value;      // speed attack
  if (any_shadow) return total <= target_value;      // shadow attack
  return total >= target_value;                      // strength attack
}

void compose_refusal(char (&out)[BATTLE_TEXT_BYTES], int count, int total, bool any_shadow, int target_value) {
  out[0] = '\0';
  if (count <= 0 || capture_allowed(count, total, any_shadow, target_value)) return;
  if (count >= 2) {
    snprintf(out, sizeof out, "These dice sum to %d, not %d", total, target_value);
  } else if (any_shadow) {
    snprintf(out, sizeof out, "Your shadow %d takes only dice of %d or more", total, total);
  } else {
    snprintf(out, sizeof out, "Your %d takes only dice of %d or less", total, total);
  }
}

void end_player_turn(Battle& battle) {
  battle.player_turn = false;
  if (battle.enemy) {
    for (DieSpec& die : battle.enemy->dice) die.targeted = 0;
  }
  // A pass re-rolls the dice that were picked, exactly as a capture re-rolls its attackers.
  bool rolled = false;
  if (battle.hero) {
    for (DieSpec& die : battle.hero->dice) {
      if (die.selected) {
        die.selected = 0;
        roll_battle_die(die);
        rolled = true;
      }
    }
  }
  if (rolled) battle.events.push_back(BattleEvent::Roll);
  battle.refusal[0] = '\0';
  plan_opponent_move(battle);
}

void flash_battle_message(Battle& battle, const char* text) {
  copy_text(battle.message, text ? text : "");
  battle.message_ticks = MESSAGE_TICKS;
}

void player_capture(Battle& battle, int enemy_slot) {
  if (!battle.enemy || enemy_slot < 0 || enemy_slot >= DICE_PER_FIGHTER) return;
  DieSpec& target = battle.enemy->dice[enemy_slot];
  if (target.captured) return;
  int count = 0;
  bool any_shadow = false;
  if (battle.hero)
    for (const DieSpec& die : battle.hero->dice)
      if (die.selected) {
        ++count;
        any_shadow = any_shadow || die.shadow;
      }
  battle.events.push_back(capture_event(count, any_shadow));
  target.captured = true;
  target.selected = 0;
  battle.pass_pending = false;
  end_player_turn(battle);
}

BattleResult player_pass(Battle& battle) {
  if (battle.pass_pending) return Draw;
  battle.events.push_back(BattleEvent::Pass);
  battle.pass_pending = true;
  end_player_turn(battle);
  return InProgress;
}

BattleResult battle_outcome(const Battle& battle) {
  // A missing fighter counts as having no dice left, and the hero is tested first.
  if (!has_uncaptured_die(battle.hero)) return Lost;
  if (!has_uncaptured_die(battle.enemy)) return Won;
  return InProgress;
}
