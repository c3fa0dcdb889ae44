// battle_fixtures.h -- fighters with hand-set dice for the battle tests, the r that rolls a value,
// the die boxes' places and one frame of the battle as the shell runs it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "battle/battle.h"
#include "platform/platform.h"
#include "support/headless.h"

// Hero and enemy die boxes' centres, as the battle screen lays them out (unpicked).
inline int hero_die_x(int k) { return 300 + 90 * k + 40; }
inline int enemy_die_x(int k) { return 70 + 90 * k + 40; }
constexpr int HERO_DIE_Y = 460;
constexpr int ENEMY_DIE_Y = 140;

// One frame of the shell: draw, update with the pointer where set_mouse put it, then the retrace
// counter moves on.
inline BattleResult battle_frame(Battle& battle, BITMAP* buffer, int ticks) {
  draw_battle(battle, buffer);
  const FrameInput& input = frame_input();
  battle.pointer = {input.mouse_x, input.mouse_y, input.mouse_b};
  BattleResult result = update_battle(battle);
  advance_retrace(ticks);
  return result;
}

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
