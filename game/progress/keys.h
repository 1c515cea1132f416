// The progress store's keys: level keys "level1".."level105" (open when exactly "on"), the
// refill keys "DEL9".."DEL52" (opened when they hold their own level number), and the keys of
// the player's feedback: "stars1".."stars105" (the most stars won on the level, 0 to 3),
// "effects_off" (1: sound effects off) and "finale" (1: the all-levels-complete moment was shown).
#pragma once
#include <string>

#include "engine/store/store.h"

namespace pf {

// "levelN" for N in 1..105; the same string is the level's scene name. Built once, so the frame
// path never makes new strings.
const std::string& level_key(int n);
// "DELn" for n in 9..52.
const std::string& refill_key(int n);

// "starsN" for N in 1..105.
const std::string& stars_key(int n);
inline const char* const kEffectsOffKey = "effects_off";
inline const char* const kFinaleKey = "finale";

inline bool level_open(const Store& st, int n) { return st.get_string(level_key(n)) == "on"; }
inline bool refill_stored(const Store& st, int n) { return st.get_int(refill_key(n)) == n; }

}  // namespace pf
