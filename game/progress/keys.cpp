/*
 * Builds each family of key strings on first use, in function-local statics, and hands out
 * references to them, so callers may hold a reference without copying it. A number outside a
 * family's range throws std::out_of_range, so a wrong level number never reads or writes under an
 * empty key.
 */
#include "game/progress/keys.h"

#include <array>
#include <stdexcept>

namespace pf {

const std::string& level_key(int n) {
  static const std::array<std::string, 106> keys = [] {
    // One slot more than there are levels, so that the level number is the index; slot 0 stays
    // empty and the range check below keeps it from being returned.
    std::array<std::string, 106> k;
    for (int i = 1; i <= 105; ++i) k[size_t(i)] = "level" + std::to_string(i);
    return k;
  }();
  if (n < 1 || n > 105) throw std::out_of_range("level_key: no level " + std::to_string(n));
  return keys[size_t(n)];
}

namespace {
// PREFIX1 .. PREFIX105, made once per prefix.
struct LevelKeys {
  std::array<std::string, 106> k;
  explicit LevelKeys(const char* prefix) {
    for (int i = 1; i <= 105; ++i) k[size_t(i)] = prefix + std::to_string(i);
  }
  const std::string& at(int n, const char* what) const {
    if (n < 1 || n > 105) throw std::out_of_range(std::string(what) + ": no level " + std::to_string(n));
    return k[size_t(n)];
  }
};
}  // namespace

const std::string& stars_key(int n) {
  // The table belongs to this function alone, as in the four below. Values are stored under these
  // names, so a changed prefix would no longer find what was saved.
  static const LevelKeys keys("stars");
  return keys.at(n, "stars_key");
}
const std::string& best_key(int n) {
  static const LevelKeys keys("best");
  return keys.at(n, "best_key");
}
const std::string& fastest_key(int n) {
  static const LevelKeys keys("fastest");
  return keys.at(n, "fastest_key");
}
const std::string& tries_key(int n) {
  static const LevelKeys keys("tries");
  return keys.at(n, "tries_key");
}
const std::string& run_key(int n) {
  static const LevelKeys keys("run");
  return keys.at(n, "run_key");
}

const std::string& refill_key(int n) {
  static const std::array<std::string, 53> keys = [] {
    // Indexed by the level number too, so slots 0 to 8 stay empty: n = 9 gives "DEL9" from slot 9.
    std::array<std::string, 53> k;
    for (int i = 9; i <= 52; ++i) k[size_t(i)] = "DEL" + std::to_string(i);
    return k;
  }();
  if (n < 9 || n > 52) throw std::out_of_range("refill_key: no gated level " + std::to_string(n));
  return keys[size_t(n)];
}

}  // namespace pf
