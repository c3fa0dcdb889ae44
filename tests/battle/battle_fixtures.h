// battle_fixtures.h -- fighters with hand-set dice for the battle tests, the r that rolls a value,
// the die boxes' places and one frame of the battle as the shell runs it.
#pragma once

#include <allegro.h>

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

// The frame's input as the shell hands it to the battle: the pointer and buttons where set_mouse
// put them, a press when the left button went down since the last frame, the keys queued since
// (queue_key) and the ticks the retrace counter moved since the last frame.
inline BattleInput battle_input() {
  static int buttons_before = 0;
  static int retrace_before = retrace_count;
  const FrameInput& frame = frame_input();
  BattleInput input;
  input.ticks = retrace_count - retrace_before;
  retrace_before = retrace_count;
  input.mouse_x = frame.mouse_x;
  input.mouse_y = frame.mouse_y;
  input.mouse_b = frame.mouse_b;
  input.presses = (input.mouse_b & 1) && !(buttons_before & 1) ? 1 : 0;
  buttons_before = input.mouse_b;
  while (keypressed()) input.keys.push_back(readkey());
  return input;
}

// The battle's input step given ticks, with no pointer, press or key.
inline BattleResult update_battle_ticks(Battle& battle, int ticks) {
  BattleInput input;
  input.ticks = ticks;
  return update_battle(battle, input);
}

// One frame of the shell: draw, update with the frame's input, then the retrace counter moves on.
inline BattleResult battle_frame(Battle& battle, BITMAP* buffer, int ticks) {
  draw_battle(battle, buffer);
  BattleResult result = update_battle(battle, battle_input());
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
