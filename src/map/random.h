// random.h -- the game's single 15-bit pseudo-random source and the three functions built on it.
// Every random choice (dice, map, parade, enemies, recruits) takes its values from here, one r per call.
// Tests seed the source, or feed it the exact values of r they want to see next.
#pragma once

#include <cstdint>
#include <vector>

constexpr int RANDOM_MAX = 32767;

void seed_random(unsigned seed);
void seed_random_from_clock();
// The seed seed_random_from_clock would use now: a recording notes it to start a replay alike.
unsigned clock_seed();

// The next r, spread evenly over 0..32767.
int random_r();

// r × 32769 ÷ 2^30: in 0 .. 1 − 2^-30, never 1.
double random_unit();
// lo + ⌊r × 32769 × (hi − lo) ÷ 2^30⌋: lo..hi − 1 for hi > lo, lo for hi = lo.
int random_int(int lo, int hi);
// random_int(0, n): an index in 0..n − 1, or 0 for n = 0.
int random_index(int n);

// The generator's whole state, and putting it back: a saved run goes on with the very numbers it
// would have drawn, and its map is made again from the state it was first made from.
uint64_t random_state();
void set_random_state(uint64_t state);

// Test hooks: the given values of r come next, before the generator resumes;
// and the number of r drawn since start-up.
void feed_random(const std::vector<int>& values);
long long random_draw_count();
