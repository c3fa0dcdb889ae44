// roll_test.cpp -- the die roll's integer formula and the order in which a fighter rolls.
#include <gtest/gtest.h>

#include <vector>

#include "characters/characters.h"
#include "map/random.h"

namespace {

DieSpec die_of_size(int size) {
  DieSpec die = {};
  die.sides = size;
  die.size = size;
  return die;
}

struct RollRow {
  int size;
  int r;
  int expected;
};

constexpr RollRow ROLLS[] = {
    {20, 0, 1},      {20, 16383, 10}, {20, 16384, 11}, {20, 32767, 20},
    {6, 32767, 6},   {1000, 32767, 1000},
    {0, 0, 1},       {0, 32767, 1},  // a size of 0 always gives 1
    {-7, 32767, 1},  // nor may a broken size give less than 1
};

TEST(DieRoll, ExactValuesForChosenDraws) {
  for (const RollRow& row : ROLLS) {
    DieSpec die = die_of_size(row.size);
    feed_random({row.r});
    die.roll();
    EXPECT_EQ(die.value, row.expected) << "size " << row.size << ", r " << row.r;
  }
}

// Over all 32768 draws every face comes up 32768 / size times, give or take one.
TEST(DieRoll, EveryFaceEquallyOftenOverAllDraws) {
  std::vector<int> all(RANDOM_MAX + 1);
  for (int r = 0; r <= RANDOM_MAX; ++r) all[r] = r;
  for (int size : {4, 6, 10, 20, 101, 1000}) {
    DieSpec die = die_of_size(size);
    std::vector<int> count(size + 1, 0);
    feed_random(all);
    for (int r = 0; r <= RANDOM_MAX; ++r) {
      die.roll();
      ASSERT_GE(die.value, 1);
      ASSERT_LE(die.value, size);
      ++count[die.value];
    }
    const double share = 32768.0 / size;
    for (int face = 1; face <= size; ++face)
      EXPECT_NEAR(count[face], share, 1.0) << "size " << size << ", face " << face;
  }
}

TEST(DieRoll, RollAllTakesOneDrawPerDieInSlotOrder) {
  Fighter fighter;
  for (DieSpec& die : fighter.dice) die = die_of_size(20);
  feed_random({0, 32767, 16384, 16383, 0});
  const long long before = random_draw_count();
  fighter.roll_all();
  EXPECT_EQ(random_draw_count() - before, 5);
  const int expected[DICE_PER_FIGHTER] = {1, 20, 11, 10, 1};
  for (int k = 0; k < DICE_PER_FIGHTER; ++k) EXPECT_EQ(fighter.dice[k].value, expected[k]) << k;
}

}  // namespace
