// gentle_start.cpp -- the gentle start's rules: three heroes to begin with, and enemies no stronger
// than the party's strongest hero, the limit widening with every site explored.
#include <algorithm>
#include <vector>

#include "game/game.h"
#include "map/random.h"

namespace {

constexpr int LIMIT_GAIN_PER_SITE = 4;  // one die a step larger for every site won

}  // namespace

int fighter_strength(const Fighter& fighter) {
  int strength = 0;
  for (const DieSpec& die : fighter.dice) strength += die.size;
  return strength;
}

int gentle_enemy_limit(const std::vector<Fighter*>& party, int sites_explored) {
  int strongest = 0;
  for (const Fighter* hero : party)
    if (hero) strongest = std::max(strongest, fighter_strength(*hero));
  return strongest + LIMIT_GAIN_PER_SITE * std::max(0, sites_explored);
}

std::vector<Fighter*> gentle_enemies(const Roster& enemies, int limit) {
  std::vector<Fighter*> within;
  int weakest = -1;
  for (Fighter* enemy : enemies) {
    const int strength = fighter_strength(*enemy);
    if (strength <= limit) within.push_back(enemy);
    if (weakest < 0 || strength < weakest) weakest = strength;
  }
  if (!within.empty()) return within;
  for (Fighter* enemy : enemies)
    if (fighter_strength(*enemy) == weakest) within.push_back(enemy);
  return within;
}

Fighter* draw_encounter_enemy() {
  if (enemy_roster.empty()) return nullptr;
  if (!shell.gentle_run) return enemy_roster[random_index(static_cast<int>(enemy_roster.size()))];
  const std::vector<Fighter*> pool =
      gentle_enemies(enemy_roster, gentle_enemy_limit(shell.party, shell.figures.sites_explored));
  return pool[random_index(static_cast<int>(pool.size()))];
}

int starting_heroes(bool gentle) { return gentle ? GENTLE_START_HEROES : 1; }
