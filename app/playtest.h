// The playtest bot: plays levels headless the way a person would and reports win rates against the
// difficulty curve (the target falls from 70% at level 1 to 20% at level 105).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

namespace pf {

struct ParsedScene;

enum class LevelKind { Launcher, Drop, Paddle };
const char* kind_name(LevelKind k);

// Width of the target band on either side of the curve (win-rate points / 100).
constexpr double kBand = 0.15;
double target_rate(int level);
// The first level of a chapter (a jump in difficulty is allowed there).
bool chapter_start(int level);

struct AttemptResult {
  bool won = false;
  bool stuck = false;  // neither won nor lost within 60 s of game time
  int frames = 0;      // frames to the outcome
  float points = 0;    // banked score at the end (the attempt starts from an empty store)
  Vec3 stuck_at;       // where the ball was when a stuck attempt was given up
  std::string error;
};

struct LevelReport {
  int level = 0;
  LevelKind kind = LevelKind::Launcher;
  int tries = 0;
  int wins = 0;
  int stuck = 0;
  double points = 0;  // summed over attempts
  double frames = 0;  // summed over attempts that ended
  bool winnable = false;
  int sweep_attempts = 0;
  std::vector<std::string> stuck_notes;  // where the ball was in stuck attempts
  std::string error;
  double rate() const { return tries ? double(wins) / tries : 0.0; }
};

// A level made ready to be played many times.
struct PlaytestLevel {
  int number = 0;
  std::string file;
  std::shared_ptr<const ParsedScene> parsed;  // read and parsed once, built for every attempt
  LevelKind kind = LevelKind::Launcher;
  bool launcher_ball = true;  // the ball is released by the launch button, else by a tap
  double swim_period = 4;     // seconds for the carrier to swim there and back
};
bool open_level(int level, PlaytestLevel& lv, std::string& error);
// One attempt by a person drawn from `seed`, on a fresh engine and an empty memory store.
AttemptResult play_attempt(const PlaytestLevel& lv, uint64_t seed);
// The seed of attempt `attempt` at `level` in a run seeded `run_seed`.
uint64_t attempt_seed(unsigned long long run_seed, int level, int attempt);

struct PlaytestOptions {
  int first = 1, last = 105;
  int tries = 20;
  uint64_t seed = 1;
  int jobs = 1;
  std::string out = "playtest";
};

// Plays, writes DIR/report.csv and DIR/report.svg, prints the summary. False on a level that
// could not be played or a report that could not be written (missed targets are reported, not
// failed).
bool playtest(const PlaytestOptions& o);

// Every missed target, one line each ("level 12: win rate 3% outside 5..95%").
std::vector<std::string> check_targets(const std::vector<LevelReport>& levels);
bool level_meets_targets(const std::vector<LevelReport>& levels, size_t index);
std::string report_csv(const std::vector<LevelReport>& levels);
std::string report_svg(const std::vector<LevelReport>& levels);

}  // namespace pf
