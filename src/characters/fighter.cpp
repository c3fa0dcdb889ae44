// fighter.cpp -- the die roll, rolling a fighter's five dice, and the two roster lists.
#include <cstdint>

#include "characters/characters.h"
#include "map/random.h"

Roster hero_roster;
Roster enemy_roster;

void DieSpec::roll() {
  // r × 32769 ÷ 2^30 is r times the single-precision 2^-15 + 2^-30, a hair under 1/32767, so
  // r = 32767 still lands on the top face; done in 64 bits it is exact.
  const int64_t faces = size > 0 ? size : 0;
  const int64_t r = random_r();
  value = 1 + static_cast<int32_t>((r * faces * 32769) >> 30);
}

void Fighter::roll_all() {
  for (DieSpec& die : dice) die.roll();
}
