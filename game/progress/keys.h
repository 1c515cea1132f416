// The progress store's keys: level keys "level1".."level105" (open when exactly "on") and the
// refill keys "DEL9".."DEL52" (opened when they hold their own level number).
#pragma once
#include <string>

#include "engine/store.h"

namespace pf {

// "levelN" for N in 1..105; the same string is the level's scene name. Built once, so the frame
// path never makes new strings.
const std::string& level_key(int n);
// "DELn" for n in 9..52.
const std::string& refill_key(int n);

inline bool level_open(const Store& st, int n) { return st.get_string(level_key(n)) == "on"; }
inline bool refill_stored(const Store& st, int n) { return st.get_int(refill_key(n)) == n; }

}  // namespace pf
