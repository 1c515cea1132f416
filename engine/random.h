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

}  // namespace pf
