// Whether two values hold the same bytes, for small keys without padding that are compared every
// frame: word by word, inline (a library memcmp call costs more than the comparing).
#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace pf {

template <class T>
inline bool same_bytes(const T& a, const T& b) {
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % 4 == 0, "a key of whole words");
  const unsigned char* p = reinterpret_cast<const unsigned char*>(&a);
  const unsigned char* q = reinterpret_cast<const unsigned char*>(&b);
  uint64_t diff = 0;
  size_t i = 0;
  for (; i + 8 <= sizeof(T); i += 8) {
    uint64_t x, y;
    std::memcpy(&x, p + i, 8);
    std::memcpy(&y, q + i, 8);
    diff |= x ^ y;
  }
  if (i < sizeof(T)) {
    uint32_t x, y;
    std::memcpy(&x, p + i, 4);
    std::memcpy(&y, q + i, 4);
    diff |= x ^ y;
  }
  return diff == 0;
}

}  // namespace pf
