// The engine's one seedable random generator. Same seed, same draws, on every compiler: the
// generator and the mapping to ranges are our own, not the standard library's distributions.
#pragma once
#include <cstdint>

namespace pf {

void random_seed(uint64_t seed);
// Uniform float in [lo, hi], both ends included.
float random_range(float lo, float hi);
// Uniform integer in [lo, hi), the upper end excluded; lo when hi <= lo.
int random_int(int lo, int hi);
uint32_t random_u32();

// The generator's whole state: what a recorded run starts from, so that it can be played again.
struct RandomState {
  uint32_t s[4];
};
RandomState random_state();
void random_restore(const RandomState& st);

// A small generator of its own (splitmix64), for tools and bots that must not disturb the game's.
struct SplitMix64 {
  uint64_t s;
  explicit SplitMix64(uint64_t seed) : s(seed) {}
  uint64_t next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
};

}  // namespace pf
