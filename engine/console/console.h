// The console: a line-based command language that drives a headless game. Outside scripts rely
// on its commands and answers; every command answers exactly one line.
#pragma once
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace pf {

class Engine;
class Scene;

// The most frames one `frames N` may run (about 19 days of play at 60 frames a second); the
// command line's frame counts share it.
constexpr long long kMaxFrames = 100000000;
// The largest global time scale `timescale S` sets (0 pauses, 1 runs).
constexpr float kMaxTimeScale = 100;

// What a command's handler gets: the engine, the line split into words, the line itself (for
// values that hold spaces) and the console's quit flag. A handler answers its one line, or throws
// (std::runtime_error or below) and the console answers "error: " and the reason.
struct ConsoleCall {
  Engine& e;
  const std::vector<std::string>& w;
  const std::string& line;
  bool& quit;

  // Fails with "usage: USAGE" unless the line has exactly n words.
  void need(size_t n, const char* usage) const;
  // The loaded scene, or fails saying none is.
  Scene& scene() const;
};

// A row of the console's table of commands: its first word, the argument forms as
// docs/console.md writes them ("" for none), its handler and one line of help.
struct ConsoleCommand {
  const char* name;
  std::vector<const char*> forms;
  std::string (*run)(const ConsoleCall&);
  const char* help;
};

// Every command, in the order docs/console.md lists them. A new command is a handler and a row
// here, and a row in docs/console.md.
const std::vector<ConsoleCommand>& console_commands();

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
  Engine& e_;
  bool failed_ = false;
  bool quit_ = false;
};

}  // namespace pf
