/*
 * Keeps one global state of four words, which every draw advances in place. Seeding fills it from
 * two SplitMix64 outputs, and the range functions map random_u32 results. An added or dropped draw
 * therefore changes those that follow.
 */
#include "engine/core/random.h"

namespace pf {
namespace {
// xoshiro128** seeded through splitmix64.
uint32_t s[4];
uint32_t rotl(uint32_t v, int k) { return (v << k) | (v >> (32 - k)); }
struct Init {
  Init() { random_seed(1); }
} init;
}  // namespace

void random_seed(uint64_t seed) {
  SplitMix64 x(seed);
  uint64_t a = x.next(), b = x.next();
  s[0] = uint32_t(a);
  s[1] = uint32_t(a >> 32);
  s[2] = uint32_t(b);
  s[3] = uint32_t(b >> 32);
}

RandomState random_state() { return {{s[0], s[1], s[2], s[3]}}; }
void random_restore(const RandomState& st) {
  for (int i = 0; i < 4; ++i) s[i] = st.s[i];
}

uint32_t random_u32() {
  uint32_t result = rotl(s[1] * 5, 7) * 9;
  uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = rotl(s[3], 11);
  return result;
}

float random_range(float lo, float hi) {
  // 24 bits over [0, 2^24 - 1] so that both ends can come up.
  float t = float(random_u32() >> 8) / float((1u << 24) - 1);
  float v = lo + (hi - lo) * t;
  if (v > hi) v = hi;
  if (v < lo) v = lo;
  return v;
}

int random_int(int lo, int hi) {
  // An empty range returns without a draw, so the state does not advance.
  if (hi <= lo) return lo;
  uint64_t span = uint64_t(int64_t(hi) - int64_t(lo));
  // The product's high word is the offset: for [0, 6) a draw of 0x80000000 gives 3.
  return int(int64_t(lo) + int64_t((uint64_t(random_u32()) * span) >> 32));
}

}  // namespace pf
