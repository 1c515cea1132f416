/*
 * Builds each key table on the first call for it and then hands out references into it, so a
 * caller may keep one without copying. The index is the level number itself, and a number outside
 * the range throws instead of giving an empty key.
 */
#include "game/progress/keys.h"

#include <array>
#include <stdexcept>

namespace pf {

const std::string& level_key(int n) {
  static const std::array<std::string, 106> keys = [] {
    std::array<std::string, 106> k;
    for (int i = 1; i <= 105; ++i) k[size_t(i)] = "level" + std::to_string(i);
    return k;
  }();
  if (n < 1 || n > 105) throw std::out_of_range("level_key: no level " + std::to_string(n));
  return keys[size_t(n)];
}

const std::string& stars_key(int n) {
  static const std::array<std::string, 106> keys = [] {
    std::array<std::string, 106> k;
    for (int i = 1; i <= 105; ++i) k[size_t(i)] = "stars" + std::to_string(i);
    return k;
  }();
  if (n < 1 || n > 105) throw std::out_of_range("stars_key: no level " + std::to_string(n));
  return keys[size_t(n)];
}

const std::string& refill_key(int n) {
  // 53 slots make 52 a valid index; slots 0 to 8 stay empty.
  static const std::array<std::string, 53> keys = [] {
    std::array<std::string, 53> k;
    for (int i = 9; i <= 52; ++i) k[size_t(i)] = "DEL" + std::to_string(i);
    return k;
  }();
  if (n < 9 || n > 52) throw std::out_of_range("refill_key: no gated level " + std::to_string(n));
  return keys[size_t(n)];
}

}  // namespace pf
