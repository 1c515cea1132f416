// The playtest bot: plays levels headless the way a person would and reports win rates against the
// difficulty curve (the target falls from 70% at level 1 to 20% at level 105).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace pf {

struct ParsedScene;
class Engine;
class Scene;
class Store;

enum class LevelKind { Launcher, Drop, Paddle };
const char* kind_name(LevelKind k);

// Width of the target band on either side of the curve (win-rate points / 100).
constexpr double kBand = 0.15;
// The most a win rate may change from one level to the next, except where a chapter starts.
constexpr double kMaxJump = 0.20;
// At every seed a level is won at least this often: it can be won, and not only by luck.
constexpr double kMinSeedRate = 0.05;
// How close the mean of the first and of the last ten levels come to the curve's ends.
constexpr double kEndsSlack = 0.05;
double target_rate(int level);
// The first level of a chapter (a jump in difficulty is allowed there).
bool chapter_start(int level);

// How a person plays: what they see reaches their hand `reaction` seconds late, their finger moves
// no faster than `finger_speed` reference pixels a second, and a press lasts at least 80 ms as does
// the time between two presses.
constexpr double kMinReaction = 0.15;     // seconds
constexpr double kMaxFingerSpeed = 2000;  // reference pixels per second
constexpr double kMinTap = 0.08;          // seconds, down and between presses
struct Person {
  double look = 0.8;        // seconds from the level's start before the first action
  double reaction = 0.2;    // seconds, at least kMinReaction
  double aim_x = 0;         // world x over which the person means to release the ball
  double timing = 0;        // seconds: how early (-) or late (+) the press lands
  double hold = 0.15;       // seconds the finger stays down to drop the ball
  double regrip = 0.15;     // paddle: seconds from the drop to the finger coming back down
  double finger_speed = 1500;
  double lead = 0.1;        // paddle: seconds the person looks ahead of the ball
  double unsteady_px = 20;  // paddle: how far off the person judges the ball (typical, pixels)
};

// Why an attempt ended. Stuck: the ball came to rest outside the goal, or nothing ended the attempt.
enum class Outcome { Lost, Won, Stuck };

struct AttemptResult {
  Outcome outcome = Outcome::Lost;
  bool won() const { return outcome == Outcome::Won; }
  bool stuck() const { return outcome == Outcome::Stuck; }
  int frames = 0;      // frames to the outcome
  float points = 0;    // banked score at the end (the attempt starts from an empty store)
  Vec3 stuck_at;       // where the ball rested in a stuck attempt
  std::vector<Vec3> nudged_at;  // where the game nudged the ball off a place it lay still
  // The finger as the game saw it: the fastest move between two frames (reference pixels a
  // second), the shortest press and the shortest time between presses (seconds; 0 if none).
  double finger_top_speed = 0;
  double shortest_press = 0, shortest_gap = 0;
  std::string error;
};

// A ball that moves less than kRestReach units in kRestSeconds, released and outside the goal, is
// at rest: the attempt is stuck. (The game nudges a ball that lies still for 2 s; one still lying
// a second later is held for good.) An attempt that lasts kMaxSeconds is stuck too.
constexpr double kRestSeconds = 3.0;
constexpr double kRestReach = 0.05;
constexpr double kMaxSeconds = 60.0;
// Whether a move of (dx, dy) reaches farther than `reach`: std::hypot(dx, dy) > reach, every time.
bool farther_than(float dx, float dy, double reach);

// A level made ready to be played many times: read and parsed once, built for every attempt.
struct PlaytestLevel {
  int number = 0;
  std::string file;
  std::shared_ptr<const ParsedScene> parsed;
  // The scene as built from it and never run: an attempt plays a copy (nullptr: it builds anew).
  std::shared_ptr<const Scene> built;
  LevelKind kind = LevelKind::Launcher;
  bool launcher_ball = true;           // the ball is released by the launch button, else by a tap
  double left_turn = -7, right_turn = 7;  // world x where the carrier turns the ball
  double swim_speed = 5;               // the carrier's speed, world units a second
  double goal_x = 0, goal_w = 2;
  double goal_top = -13;               // a ball below this is in the goal
};
bool open_level(int level, PlaytestLevel& lv, std::string& error);
// A person drawn from `seed` for this level.
Person draw_person(const PlaytestLevel& lv, uint64_t seed);
// One attempt by that person, on a fresh engine and an empty memory store.
AttemptResult play_attempt(const PlaytestLevel& lv, uint64_t seed);
AttemptResult play_attempt(const PlaytestLevel& lv, const Person& p, uint64_t seed);
// What a benchmark can watch of an attempt, without changing how it is played: `store` replaces
// the attempt's empty memory store (a file's, say), `opened` is called once the level is open (to
// put a renderer on the engine), `framed` after each frame with the frame's number.
struct AttemptWatch {
  Store* store = nullptr;
  std::function<void(Engine&)> opened;
  std::function<void(Engine&, int)> framed;
};
AttemptResult play_attempt(const PlaytestLevel& lv, uint64_t seed, const AttemptWatch& watch);
// The ball held still at world x on its swim line and released there (by the launch button or a
// tap), then left alone until the level ends.
AttemptResult drop_at(const PlaytestLevel& lv, double x, uint64_t seed);
// The seed of attempt `attempt` at `level` in a run seeded `run_seed`.
uint64_t attempt_seed(uint64_t run_seed, int level, int attempt);

struct SeedTally {
  uint64_t seed = 0;
  int tries = 0, wins = 0, stuck = 0;
  double rate() const { return tries ? double(wins) / tries : 0.0; }
};

struct LevelReport {
  int level = 0;
  LevelKind kind = LevelKind::Launcher;
  std::vector<SeedTally> seeds;  // one per seed of the run, in order
  double points = 0;             // summed over attempts
  double frames = 0;             // summed over attempts that ended
  std::vector<std::string> stuck_notes;  // where the ball rested in stuck attempts
  double finger_top_speed = 0, shortest_press = 0, shortest_gap = 0;  // over all attempts
  std::string error;
  int tries() const;
  int wins() const;
  int stuck() const;
  double rate() const { return tries() ? double(wins()) / tries() : 0.0; }
  // The 95% interval of the pooled win rate (Wilson's).
  double rate_low() const;
  double rate_high() const;
  // The seed with the lowest win rate; winnable when even that one reaches kMinSeedRate.
  const SeedTally* worst_seed() const;
  bool winnable() const;
};

struct PlaytestOptions {
  int first = 1, last = 105;
  int tries = 20;  // per level and seed
  uint64_t seed_first = 1, seed_last = 1;
  int jobs = 1;
  std::string out = "playtest";
};

// Plays, writes DIR/report.csv, DIR/seeds.csv, DIR/report.svg and DIR/report_play.svg, prints the
// summary. False on a level that could not be played or a report that could not be written
// (missed targets are reported, not failed).
bool playtest(const PlaytestOptions& o);

// Every missed target, one line each ("level 12: win rate 3% ..."); the first and last ten levels
// are judged only when the report holds all of them.
std::vector<std::string> check_targets(const std::vector<LevelReport>& levels);
bool level_meets_targets(const std::vector<LevelReport>& levels, size_t index);
// Machine-readable output: numbers in the C locale, whatever the process locale says.
std::string report_csv(const std::vector<LevelReport>& levels);
std::string seeds_csv(const std::vector<LevelReport>& levels);
std::string report_svg(const std::vector<LevelReport>& levels);       // pooled win rate per level
std::string report_play_svg(const std::vector<LevelReport>& levels);  // mean points and frames

}  // namespace pf
