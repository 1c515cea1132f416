// The console: a line-based command language that drives a headless game. Outside scripts rely
// on its commands and answers; every command answers exactly one line.
#pragma once
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace pf {

class Engine;

// The most frames one `frames N` may run (about 19 days of play at 60 frames a second); the
// command line's frame counts share it.
constexpr long long kMaxFrames = 100000000;
// The largest global time scale `timescale S` sets (0 pauses, 1 runs).
constexpr float kMaxTimeScale = 100;

class Console {
 public:
  explicit Console(Engine& e) : e_(e) {}
  // Runs one command line; returns its one-line answer (no newline). Blank and '#' lines: "".
  std::string run(const std::string& line);
  // Runs every line of `in`, printing each answer; returns the process exit code.
  int run_all(std::istream& in, std::ostream& out);
  bool failed() const { return failed_; }
  bool quit() const { return quit_; }

 private:
  std::string command(const std::string& line);
  std::string record_command(const std::vector<std::string>& w);
  std::string replay_command(const std::vector<std::string>& w);
  Engine& e_;
  bool failed_ = false;
  bool quit_ = false;
};

}  // namespace pf
