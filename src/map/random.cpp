// random.cpp -- the 15-bit source (a 64-bit linear congruential generator) and its scalings.
#include "map/random.h"

#include <cstdint>
#include <ctime>
#include <deque>

namespace {

uint64_t generator_state = 0x853c49e6748fea9bULL;
std::deque<int> fed_values;
long long draws = 0;

// The high bits of a 64-bit LCG are well mixed; the top 15 make r.
int next_from_generator() {
  generator_state = generator_state * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<int>(generator_state >> 49);
}

}  // namespace

void seed_random(unsigned seed) {
  generator_state = 0x853c49e6748fea9bULL ^ (static_cast<uint64_t>(seed) << 16 | seed);
  next_from_generator();
  fed_values.clear();
}

unsigned clock_seed() { return static_cast<unsigned>(time(nullptr)); }

void seed_random_from_clock() { seed_random(clock_seed()); }

uint64_t random_state() { return generator_state; }

void set_random_state(uint64_t state) {
  generator_state = state;
  fed_values.clear();
}

int random_r() {
  ++draws;
  if (!fed_values.empty()) {
    int r = fed_values.front();
    fed_values.pop_front();
    return r;
  }
  return next_from_generator();
}

double random_unit() { return random_r() * 32769.0 / 1073741824.0; }

int random_int(int lo, int hi) {
  int64_t span = static_cast<int64_t>(hi) - lo;
  // Truncation toward zero, like the real-number form lo + random_unit() × (hi − lo).
  int64_t scaled = static_cast<int64_t>(random_r()) * 32769 * span;
  int64_t offset = scaled >= 0 ? scaled >> 30 : -((-scaled) >> 30);
  return static_cast<int>(lo + offset);
}

int random_index(int n) { return random_int(0, n); }

void feed_random(const std::vector<int>& values) {
  fed_values.insert(fed_values.end(), values.begin(), values.end());
}

long long random_draw_count() { return draws; }
