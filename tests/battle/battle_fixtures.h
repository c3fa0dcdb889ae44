// battle_fixtures.h -- fighters with hand-set dice for the battle tests, and the r that rolls a value.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "battle/battle.h"

struct DieSetup {
  int size;
  int value;
  bool shadow = false;
  bool captured = false;
};

inline void set_dice(Fighter& fighter, std::initializer_list<DieSetup> dice) {
  int k = 0;
  for (const DieSetup& d : dice) {
    DieSpec& die = fighter.dice[k++];
    die.sides = d.size;
    die.alt_sides = 0;
    die.size = d.size;
    die.value = d.value;
    die.shadow = d.shadow;
    die.captured = d.captured;
    die.selected = 0;
    die.targeted = 0;
  }
}

inline Fighter make_fighter(const std::string& name) {
  Fighter f{};
  f.name = name;
  f.portrait = nullptr;
  for (DieSpec& die : f.dice) die = DieSpec{6, 0, false, 6, 1, false, 0, 0, 0, 0};
  return f;
}

// The smallest r that makes a die of this size roll this value.
inline int r_for(int value, int size) {
  for (int64_t r = 0; r <= 32767; ++r) {
    if (1 + ((r * size * 32769) >> 30) == value) return static_cast<int>(r);
  }
  return 0;
}

// A battle between the two fighters with their dice as set, the opponent to move and planned.
inline void opponent_to_move(Battle& battle, Fighter& hero, Fighter& enemy) {
  battle.hero = &hero;
  battle.enemy = &enemy;
  battle.player_turn = false;
  plan_opponent_move(battle);
}
