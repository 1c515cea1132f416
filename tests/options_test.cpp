// The command-line reader shared by every command, and the strict number reading under it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstdint>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/core/numparse.h"

namespace pf {
namespace {

// Targets that the parser writes into. The starting values differ from those in the accepted line
// at the end of the first test, so a value that was never stored shows up there.
struct Read {
  bool flag = false;
  std::string path, script;
  long long frames = 1;
  uint64_t seed = 1;
  double dt = 0.5;
  std::vector<std::string> taps;
};

// Builds the parser over the fields of r by reference, so r must outlive the returned Options.
// Between them the entries cover a plain flag, ranged numbers, a value with its own callback, a
// positional argument and a pair that excludes each other.
Options reader(Read& r) {
  Options p;
  p.flag("--memory", r.flag)
      .text("--store", r.path)
      .whole("--frames", r.frames, 1, 1000)
      .seed("--seed", r.seed)
      .number("--dt", r.dt, 0, 10)
      .value(
          "--touch", "anything",
          [&r](const std::string& v, std::string&) {
            // The callback appends instead of overwriting, and the true passed after it lets the
            // option repeat: --touch a --touch b is taken, while a second --frames is refused.
            r.taps.push_back(v);
            return true;
          },
          true)
      .positional("script", r.script)
      .exclusive("--store", "--memory");
  return p;
}

TEST(Options, TakesWhatItListsAndNothingElse) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // "" when the line is taken
  } cases[] = {
      {{}, ""},
      {{"--frames", "1000", "--seed", "18446744073709551615", "--dt", "0.25", "run.txt"}, ""},
      {{"--store", "progress.db"}, ""},
      {{"--touch", "a", "--touch", "b"}, ""},
      {{"--frames", "99999999999999999999"}, "--frames needs a whole number from 1 to 1000, not '99999999999999999999'"},
      {{"--frames", "1001"}, "--frames needs a whole number from 1 to 1000, not '1001'"},
      {{"--frames", "0"}, "--frames needs a whole number from 1 to 1000, not '0'"},
      {{"--frames", " 5"}, "--frames needs a whole number"},
      {{"--frames", "5x"}, "--frames needs a whole number"},
      {{"--frames", "0x10"}, "--frames needs a whole number"},
      {{"--frames", "2", "--frames", "3"}, "--frames is given more than once"},
      {{"--frames"}, "--frames needs a value"},
      {{"--seed", "-1"}, "--seed needs a whole number from 0 to 18446744073709551615, not '-1'"},
      {{"--seed", "18446744073709551616"}, "--seed needs a whole number from 0"},
      {{"--dt", "nan"}, "--dt needs a number from 0 to 10, not 'nan'"},
      {{"--dt", "inf"}, "--dt needs a number from 0 to 10"},
      {{"--dt", "-0.5"}, "--dt needs a number from 0 to 10"},
      {{"--dt", "1e999"}, "--dt needs a number from 0 to 10"},
      {{"--dt", "0,5"}, "--dt needs a number from 0 to 10"},
      {{"--store", ""}, "--store needs a file path, not ''"},
      {{"--store", "--memory"}, "--store needs a file path, not '--memory'"},
      {{"--store"}, "--store needs a value"},
      {{"--store", "-x"}, "looks like an option"},
      {{"--store", "a\nb"}, "--store needs a file path without control characters, not 'a\\nb'"},
      {{"--store", "a\x1b[2Jb"}, "not 'a\\x1b[2Jb'"},
      {{"--store", "p.db", "--memory"}, "--store and --memory do not go together"},
      {{"--memory", "--memory"}, "--memory is given more than once"},
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-f"}, "unknown option '-f'"},
      {{"one.txt", "two.txt"}, "unexpected 'two.txt'"},
      {{""}, "the script needs a file path, not ''"},
      // A value after '=' is read as the next word would be.
      {{"--frames=7", "--seed=0", "--store=a=b.db"}, ""},
      {{"--store="}, "--store needs a file path, not ''"},
      {{"--store=--memory"}, "--store needs a file path, not '--memory'"},
      {{"--frames=0"}, "--frames needs a whole number from 1 to 1000, not '0'"},
      {{"--frames=2", "--frames", "3"}, "--frames is given more than once"},
      {{"--memory=yes"}, "--memory takes no value, not 'yes'"},
      {{"--frobnicate=1"}, "unknown option '--frobnicate'"},
      {{"-f=1"}, "unknown option '-f=1'"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (auto& a : c.args) line += "[" + a + "]";
    SCOPED_TRACE(line);
    Read r;
    Options p = reader(r);
    std::string error;
    bool ok = p.parse(c.args, error);
    if (c.error.empty()) {
      EXPECT_TRUE(ok) << error;
    } else {
      EXPECT_FALSE(ok);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
  }
  Read r;
  Options p = reader(r);
  std::string error;
  ASSERT_TRUE(p.parse({"--frames", "+7", "--seed", "0", "--dt", ".5e1", "--touch", "x", "s.txt"}, error)) << error;
  EXPECT_EQ(r.frames, 7);
  EXPECT_EQ(r.seed, 0u);
  EXPECT_EQ(r.dt, 5.0);
  EXPECT_EQ(r.taps, std::vector<std::string>{"x"});
  EXPECT_EQ(r.script, "s.txt");
  EXPECT_TRUE(p.given("--seed"));
  EXPECT_FALSE(p.given("--store"));

  Read q;
  Options eq = reader(q);
  ASSERT_TRUE(eq.parse({"--store=a=b.db", "--touch=1,2@3", "--touch", "x"}, error)) << error;
  EXPECT_EQ(q.path, "a=b.db");
  EXPECT_EQ(q.taps, (std::vector<std::string>{"1,2@3", "x"}));
}

TEST(Options, HelpStopsTheReadingAndListsEveryOption) {
  for (const char* h : {"-h", "--help"}) {
    Read r;
    Options p = reader(r);
    std::string error;
    // What comes after the request is not read, not even a wrong option.
    ASSERT_TRUE(p.parse({"--frames", "5", h, "--frobnicate"}, error)) << error;
    EXPECT_TRUE(p.help_asked());
  }
  Read r;
  Options p = reader(r);
  std::string text = "\n" + p.help();
  for (const char* name : {"--memory", "--store=VALUE", "--frames=VALUE", "--seed=VALUE", "--dt=VALUE", "--touch=VALUE",
                           "SCRIPT", "-h, --help"})
    EXPECT_NE(text.find("\n  " + std::string(name)), std::string::npos) << name << " in\n" << text;
  EXPECT_NE(text.find("a whole number from 1 to 1000"), std::string::npos) << text;
  EXPECT_NE(text.find("--store and --memory do not go together"), std::string::npos) << text;
}

// Tries each limit and the value just past it. 9223372036854775807 is taken, and one more is
// refused instead of turning negative. 4294967296 is 2 to the power 32, which would become 0 if it
// were cut to 32 bits.
TEST(NumberInput, WholeNumbersNeverWrap) {
  struct Case {
    const char* text;
    long long lo, hi;
    bool ok;
    long long value;
  } cases[] = {
      {"0", 0, 10, true, 0},
      {"-9223372036854775808", INT64_MIN, INT64_MAX, true, INT64_MIN},
      {"9223372036854775807", INT64_MIN, INT64_MAX, true, INT64_MAX},
      {"9223372036854775808", INT64_MIN, INT64_MAX, false, 0},
      {"18446744073709551615", INT64_MIN, INT64_MAX, false, 0},
      {"-9223372036854775809", INT64_MIN, INT64_MAX, false, 0},
      {"4294967296", INT32_MIN, INT32_MAX, false, 0},
      {"2147483647", INT32_MIN, INT32_MAX, true, INT32_MAX},
      {"-2147483649", INT32_MIN, INT32_MAX, false, 0},
      {"007", 0, 10, true, 7},
      {"", 0, 10, false, 0},
      {"-", 0, 10, false, 0},
      {"1.0", 0, 10, false, 0},
      {"1e3", 0, 10000, false, 0},
      {"٣", 0, 10, false, 0},  // digits of other scripts are not digits here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // On a refusal only the return value is checked; what v then holds is left open. Leading zeros
    // do not mean octal, so 007 reads as 7.
    long long v = -1;
    EXPECT_EQ(parse_whole(c.text, c.lo, c.hi, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
}

// A digit is needed on at least one side of the point, so 3. and -.25 pass and a lone point fails.
// Overflow is refused as well: 1e308 fits a double, 1e309 does not.
TEST(NumberInput, DecimalsAreFiniteAndPlain) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"1.5", true, 1.5}, {"-.25", true, -0.25}, {"3.", true, 3}, {"1e-2", true, 0.01}, {"+2E+2", true, 200},
      {"1e308", true, 1e308}, {"1e309", false, 0}, {"inf", false, 0}, {"-Infinity", false, 0}, {"nan", false, 0},
      {"0x10", false, 0}, {"1,5", false, 0}, {" 1", false, 0}, {"1 ", false, 0}, {".", false, 0}, {"e5", false, 0},
      {"1e", false, 0}, {"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double v = -1;
    EXPECT_EQ(parse_decimal(c.text, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
  float f = 0;
  EXPECT_TRUE(parse_float32("3.40282347e+38", f));  // the largest float as the console prints it
  EXPECT_EQ(f, 3.40282347e+38f);
  // 3.5e38 fits a double but lies above the largest float, so the narrower reader has to refuse
  // it. At the other end -1e-50 is too small for a float and is still accepted.
  EXPECT_FALSE(parse_float32("3.5e38", f));
  EXPECT_FALSE(parse_float32("1e39", f));
  EXPECT_TRUE(parse_float32("-1e-50", f));
}

// ---------------------------------------------------------------- the commands

int run(const std::string& args) {
  // A data folder of its own, so that nothing here can reach the real progress file.
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
                    "XDG_DATA_HOME=/tmp/pinfall-options-test-data " +
                    std::string(PINFALL_BIN) + " " + args + " </dev/null >/dev/null 2>&1";
  // The result is a wait status and not an exit code, so it has to be unpacked. A shell that did
  // not exit normally gives -1, which can never pass for the expected 2.
  int st = std::system(cmd.c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Runs the program; what it wrote on standard output, and its exit status.
std::string run_out(const std::string& args, int& status) {
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME=/nonexistent "
                    "XDG_DATA_HOME=/tmp/pinfall-options-test-data " +
                    std::string(PINFALL_BIN) + " " + args + " </dev/null 2>/dev/null";
  std::string out;
  if (FILE* f = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    int st = pclose(f);
    status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  return out;
}

TEST(Options, EveryCommandHasItsHelp) {
  struct Case {
    const char* line;
    std::vector<const char*> lists;
  } cases[] = {
      {"--help", {"--scene=VALUE", "--store=VALUE", "--memory", "--seed=VALUE", "--fullscreen", "--renderer=VALUE"}},
      {"-h", {"--fullscreen", "pinfall console", "pinfall shot", "pinfall playtest"}},
      {"help", {"--fullscreen"}},
      {"console --help", {"--store=VALUE", "--memory", "--seed=VALUE", "--dt=VALUE", "SCRIPT"}},
      {"shot -h", {"--scene=VALUE", "--frames=VALUE", "--touch=VALUE", "--key=VALUE", "--size=VALUE", "--out=VALUE"}},
      // Asked for, the help is all that happens: no picture, no report.
      {"shot --scene level1 --out /tmp/pinfall-never.png --help", {"--out=VALUE"}},
      {"playtest --help", {"--levels=VALUE", "--seeds=VALUE", "--seed=VALUE", "--tries=VALUE", "--jobs=VALUE", "--out=VALUE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    int status = -1;
    std::string out = run_out(c.line, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.rfind("usage: pinfall", 0), 0u) << out;
    for (const char* name : c.lists) EXPECT_NE(out.find(name), std::string::npos) << name << " in\n" << out;
    EXPECT_NE(out.find("-h, --help"), std::string::npos) << out;
  }
  EXPECT_FALSE(std::filesystem::exists("/tmp/pinfall-never.png"));
  // Values after '=' reach the commands as they reach the reader.
  int status = -1;
  std::string out = run_out("console --memory --seed=5 --dt=0.5", status);
  EXPECT_EQ(status, 0) << out;
}

TEST(Options, EveryCommandRefusesWhatCannotBeMeant) {
  // Each of these once ran, wrote somewhere unexpected, or ran for ever; none may start anything.
  // (The shots name no scene that exists: a line taken by mistake fails fast with 1, not 2.)
  const char* lines[] = {
      "shot --scene no_such_scene --memory --frames 99999999999999999999 --out /tmp/pinfall-never.png",
      "shot --scene no_such_scene --memory --size 4294967297x4294967298 --out /tmp/pinfall-never.png",
      "shot --scene no_such_scene --memory --touch nan,nan@1 --out /tmp/pinfall-never.png",
      "shot --scene no_such_scene --memory --touch 1e39,5@1 --out /tmp/pinfall-never.png",
      "shot --scene no_such_scene --memory --dt 0.1 --out /tmp/pinfall-never.png",
      "shot --scene no_such_scene --memory --out /tmp/pinfall-never.png --out /tmp/pinfall-never2.png",
      "shot --scene no_such_scene --memory --key \"$(printf 'Space\\033@1')\" --out /tmp/pinfall-never.png",
      "shot --scene no_such_scene --memory --key \"$(printf 'A\\nB@1')\" --out /tmp/pinfall-never.png",
      "console --store ''",
      "console --store --memory",
      "console --seed -1 --memory",
      "console --scene level1 --memory",
      "--store '' --scene level1",
      "--store --memory --scene level1",
      "--dt 0.5 --memory",
      "playtest --levels 1-200 --out /tmp/pinfall-never",
      "playtest --tries 99999999999999999999 --out /tmp/pinfall-never",
      "playtest --out ''",
      "console --memory=yes",
      "console --seed= --memory",
      "--scene= --memory",
  };
  for (const char* l : lines) EXPECT_EQ(run(l), 2) << l;
}

}  // namespace
}  // namespace pf
