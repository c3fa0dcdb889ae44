// random_test.cpp -- the 15-bit source and the integer formulas of random_unit, random_int, random_index.
#include <gtest/gtest.h>

#include <vector>

#include "map/random.h"

namespace {

// The fed r is the next one drawn, so the result depends on the three arguments alone and not on
// the seed.
int draw_int_with(int r, int lo, int hi) {
  feed_random({r});
  return random_int(lo, hi);
}

TEST(RandomSource, StaysInFifteenBitsAndReachesBothEnds) {
  seed_random(12345);
  bool saw_zero = false, saw_max = false;
  std::vector<int> counts(8, 0);
  for (int i = 0; i < 400000; ++i) {
    int r = random_r();
    // These two checks must stop the test before r is used below: r >> 12 is an index into eight
    // counts, and 32767 >> 12 is 7, the last.
    ASSERT_GE(r, 0);
    ASSERT_LE(r, RANDOM_MAX);
    saw_zero |= r == 0;
    saw_max |= r == RANDOM_MAX;
    ++counts[r >> 12];
  }
  EXPECT_TRUE(saw_zero);
  EXPECT_TRUE(saw_max);
  // The margin is wide for a fair source, whose standard deviation here is about 209, and the
  // fixed seed gives the same counts on every run.
  for (int count : counts) EXPECT_NEAR(count, 50000, 1500);  // evenly spread over the eight eighths
}

TEST(RandomSource, SameSeedSameSequence) {
  seed_random(7);
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(random_r());
  seed_random(7);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(random_r(), first[i]);
}

TEST(RandomSource, FedValuesComeFirstAndCountAsDraws) {
  seed_random(1);
  long long before = random_draw_count();
  feed_random({5, 32767, 0});
  EXPECT_EQ(random_r(), 5);
  EXPECT_EQ(random_r(), 32767);
  EXPECT_EQ(random_r(), 0);
  EXPECT_EQ(random_draw_count() - before, 3);
}

TEST(RandomUnit, ExactValues) {
  struct Case { int r; double expected; };
  // The divisor is 32768 squared. For the largest r, 32767 * 32769 is one less than that, so the
  // result stays just under 1.
  const Case cases[] = {
      {0, 0.0},
      {1, 32769.0 / 1073741824.0},
      {16384, 16384.0 * 32769.0 / 1073741824.0},
      {32767, 32767.0 * 32769.0 / 1073741824.0},
  };
  for (const Case& c : cases) {
    feed_random({c.r});
    EXPECT_DOUBLE_EQ(random_unit(), c.expected) << "r = " << c.r;
  }
  feed_random({32767});
  EXPECT_LT(random_unit(), 1.0);
}

// A float near 1 has steps of about 6e-8, too coarse for the 1 - 2^-30 that r = 32767 gives, so it
// rounds up to 1. For 32766 the gap is about 3e-5, which a float keeps. Code that narrows the
// result must therefore expect 1.
TEST(RandomUnit, OnlyTheLargestRBecomesOneInSinglePrecision) {
  feed_random({32767, 32766});
  EXPECT_EQ(static_cast<float>(random_unit()), 1.0f);
  EXPECT_LT(static_cast<float>(random_unit()), 1.0f);
}

TEST(RandomInt, FormulaAtTheEdges) {
  struct Case { int r, lo, hi, expected; };
  // The rows fit lo + r * (hi - lo) / 32768 rounded down, with hi itself out of reach. For r =
  // 16383 in -50..50 the product is 49.997, which gives 49 and so -1; rounding the sum toward zero
  // would give 0. An empty range, 5..5, gives lo.
  const Case cases[] = {
      {0, 170, 678, 170},     {32767, 170, 678, 677},  {0, 75, 450, 75},     {32767, 75, 450, 449},
      {0, -50, 50, -50},      {32767, -50, 50, 49},    {16383, -50, 50, -1}, {16384, -50, 50, 0},
      {0, -10, 20, -10},      {32767, -10, 20, 19},    {0, -10, 10, -10},    {32767, -10, 10, 9},
      {16383, 0, 20, 9},      {16384, 0, 20, 10},      {12345, 5, 5, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(draw_int_with(c.r, c.lo, c.hi), c.expected) << "r " << c.r << " in " << c.lo << ".." << c.hi;
}

TEST(RandomInt, EveryResultComesUpEquallyOften) {
  const int lo = -10, hi = 20;
  std::vector<int> counts(hi - lo, 0);
  for (int r = 0; r <= RANDOM_MAX; ++r) {
    int v = draw_int_with(r, lo, hi);
    ASSERT_GE(v, lo);
    ASSERT_LT(v, hi);
    ++counts[v - lo];
  }
  // Feeding each r once makes this exact, not a sample: 32768 values over 30 results leave 1092 or
  // 1093 for each.
  for (int count : counts) EXPECT_NEAR(count, 32768 / (hi - lo), 1);
}

TEST(RandomIndex, RangeAndDraws) {
  feed_random({32767});
  EXPECT_EQ(random_index(6), 5);
  feed_random({0});
  EXPECT_EQ(random_index(6), 0);
  long long before = random_draw_count();
  feed_random({32767});
  EXPECT_EQ(random_index(1), 0);
  EXPECT_EQ(random_draw_count() - before, 1);  // even a one-entry choice takes its r
  // A choice among nothing still returns 0, which is no valid index there, so callers must check
  // for an empty list themselves.
  feed_random({32767});
  EXPECT_EQ(random_index(0), 0);
}

}  // namespace
