// The progress store's keys: level keys "level1".."level105" (open when exactly "on"), the
// refill keys "DEL9".."DEL52" (opened when they hold their own level number), and the keys of
// the player's feedback and records: "stars1".."stars105" (the most stars won on the level, 0 to 3),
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
// The records of level N (1..105): "bestN" (float: the most points one won attempt gained, on
// levels that score), "fastestN" (float: the fewest seconds of play from the ball's release to
// the win), "triesN" (int: attempts until the first win, counted as balls released) and "runN"
// (string: the recorded run behind the latest record that fell, as run_text() writes it).
const std::string& best_key(int n);
const std::string& fastest_key(int n);
const std::string& tries_key(int n);
const std::string& run_key(int n);
// The level whose run was kept last (int), and the seconds played in attempts that ended (float).
inline const char* const kLastRunKey = "lastrun";
inline const char* const kPlayedKey = "played";
inline const char* const kEffectsOffKey = "effects_off";
inline const char* const kFinaleKey = "finale";

inline bool level_open(const Store& st, int n) { return st.get_string(level_key(n)) == "on"; }
inline bool refill_stored(const Store& st, int n) { return st.get_int(refill_key(n)) == n; }
// Won by the records kept: stars stored, or a fastest time (a level won without stars).
inline bool level_won(const Store& st, int n) { return st.get_int(stars_key(n)) > 0 || st.get_float(fastest_key(n)) > 0; }

}  // namespace pf
