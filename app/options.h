// The one command-line reader every command uses. A command lists the options it takes; then
// anything else is a usage error: an unknown option, an option given twice, a missing value, a
// value that is empty, that is another option, that holds control characters, or a number that is
// not strictly a number in its range. Nothing is guessed, cut or wrapped. An option's value comes
// as the next word or after '=' ("--seed 5", "--seed=5"). -h and --help ask for the list of
// options, made from the same table (help()).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pf {

using Args = std::vector<std::string>;

class Options {
 public:
  // Reads a value: true if it fits. On false the error is "NAME needs WHAT, not 'VALUE'", unless
  // the reader wrote its own ending into `why` ("NAME needs " + why).
  using Reader = std::function<bool(const std::string& value, std::string& why)>;

  // An option without a value.
  Options& flag(const std::string& name, bool& out);
  // An option with a value described by `what` ("a whole number from 1 to 100"), read by `read`.
  // `repeat`: it may be given more than once.
  Options& value(const std::string& name, const std::string& what, Reader read, bool repeat = false);
  // Text (a path or a name): not empty, not starting with '-', no control characters.
  Options& text(const std::string& name, std::string& out, const std::string& what = "a file path");
  // A whole number in [lo, hi].
  Options& whole(const std::string& name, long long lo, long long hi, std::function<void(long long)> set);
  template <class T>
  Options& whole(const std::string& name, T& out, long long lo, long long hi) {
    return whole(name, lo, hi, [&out](long long v) { out = T(v); });
  }
  // A seed: a whole number from 0 to 2^64 - 1. `given` (if any) is set when it is read.
  Options& seed(const std::string& name, uint64_t& out, bool* given = nullptr);
  // A decimal number in [lo, hi].
  Options& number(const std::string& name, double& out, double lo, double hi);
  // At most one word that is not an option (a script file); `out` is left alone without one.
  Options& positional(const std::string& what, std::string& out);
  // Two options that cannot be given together.
  Options& exclusive(const std::string& a, const std::string& b);
  // What the option listed last is for, in a few words: its line in help().
  Options& about(const std::string& line);

  // Reads args; false with `error` (one line) on anything it does not take. -h or --help stops
  // the reading there: parse() returns true and help_asked() says so.
  bool parse(const Args& args, std::string& error);
  bool help_asked() const { return help_asked_; }
  // One line per option ("  --seed=N  what it is for; a whole number from ..."), -h and --help
  // last.
  std::string help() const;

  // Whether an option was on the command line (after parse).
  bool given(const std::string& name) const;

 private:
  struct Listed {
    std::string name, what, about;
    bool takes_value = false;
    bool repeat = false;
    bool* flag = nullptr;
    Reader read;
    int seen = 0;
  };
  Listed* find(const std::string& name);
  std::vector<Listed> listed_;
  std::vector<std::pair<std::string, std::string>> exclusive_;
  std::string positional_what_;
  std::string* positional_ = nullptr;
  bool help_asked_ = false;
};

// A name or path as text options take it: false with `why` ("WHAT without control characters,
// not '...'") when it is empty, starts with '-' or holds control characters.
bool read_text(const std::string& v, const std::string& what, std::string& out, std::string& why);

// Reads a command's line. False when the command is to end at once with `rc`: 0 after -h or
// --help (the usage and the option list on standard output), 2 after a usage error (it, the
// usage and where the options are listed on standard error). `command` is "pinfall shot" or the
// like; `usage` its usage lines, each ending in a newline.
bool read_command_line(Options& p, const Args& args, const char* command, const char* usage, int& rc);

}  // namespace pf
