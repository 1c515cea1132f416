// The real game binary playing a level through the console, killed with SIGKILL at a random
// moment: the progress file must pass SQLite's integrity check, a new run must open it, and it
// must hold what the commands left after one of them, never a mix, and never less than the
// console had already answered for (an answered `store set` is on disk).
#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support.h"
#include "tests/sqlite_check.h"

namespace pf {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kFramesPerRound = 2000;
// Round r writes the values r * kStride + frame, so any value names the round and frame it came
// from (and stays a whole number that a float holds exactly).
constexpr int kStride = 10000;

// The three keys the script writes, as a dump shows them.
using Three = std::map<std::string, std::string>;

struct Script {
  std::string text;
  std::vector<int> frame_after;  // per command: the last frame it had finished once answered
  std::vector<Three> after;      // per command: round, f and s once it ran
};

// Every frame writes round, f and s together; now and then the store is cleared first, and the
// hub is visited when there is one.
Script make_script(int round, bool have_hub, const Three& start) {
  Script s;
  int frame = 0;
  Three now = start;
  auto cmd = [&](const std::string& c) {
    s.text += c + "\n";
    s.frame_after.push_back(frame);
    s.after.push_back(now);
  };
  cmd("load level1");
  for (int k = 1; k <= kFramesPerRound; ++k) {
    const int n = round * kStride + k;
    if (k % 250 == 0) {
      now.clear();
      cmd("store clear");
    }
    if (have_hub && k % 400 == 0) cmd("load main_level");
    if (have_hub && k % 400 == 50) cmd("load level1");
    now["round"] = std::to_string(n);
    cmd("store set int round " + std::to_string(n));
    now["f"] = std::to_string(n);
    cmd("store set float f " + std::to_string(n));
    now["s"] = "v" + std::to_string(n);
    cmd("store set string s v" + std::to_string(n));
    cmd("frames 1");
    s.frame_after.back() = frame = k;
  }
  return s;
}

using test::integrity;

using test::read_file;

// Starts `pinfall console --store FILE [SCRIPT]` with every stop signal at its default; its
// answers come out of *out_fd. Its standard input is the pipe *in_fd where one is asked for (and
// without a script its commands come from there), else /dev/null.
pid_t start_console(const std::string& store, const std::string& script, int* out_fd,
                    const std::string& err_file, int* in_fd = nullptr) {
  int in[2] = {-1, -1}, out[2];
  if (pipe(out) != 0) return -1;
  if (in_fd && pipe(in) != 0) {
    close(out[0]);
    close(out[1]);
    return -1;
  }
  pid_t pid = fork();
  if (pid == 0) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) signal(sig, SIG_DFL);
    dup2(out[1], 1);
    int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) dup2(err, 2);
    int input = in_fd ? in[0] : open("/dev/null", O_RDONLY);
    if (input >= 0) dup2(input, 0);
    for (int fd : {in[0], in[1], out[0], out[1]})
      if (fd >= 0) close(fd);
    if (script.empty())
      execl(PINFALL_BIN, PINFALL_BIN, "console", "--store", store.c_str(), static_cast<char*>(nullptr));
    else
      execl(PINFALL_BIN, PINFALL_BIN, "console", "--store", store.c_str(), script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  *out_fd = out[0];
  if (in_fd) {
    close(in[0]);
    *in_fd = in[1];
  }
  return pid;
}

// Reads answer lines until `want` of them came, the stream ended, or (with a limit) nothing came
// for `quiet_ms`; returns those seen.
std::vector<std::string> read_answers(int fd, size_t want, std::string& partial, int quiet_ms = -1) {
  std::vector<std::string> lines;
  char buf[4096];
  while (lines.size() < want) {
    pollfd p{fd, POLLIN, 0};
    if (quiet_ms >= 0 && poll(&p, 1, quiet_ms) == 0) break;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    partial.append(buf, size_t(n));
    size_t nl;
    while ((nl = partial.find('\n')) != std::string::npos) {
      lines.push_back(partial.substr(0, nl));
      partial.erase(0, nl + 1);
    }
  }
  return lines;
}

struct Dump {
  int exit_code = -1;
  std::string out, err;
};

// A fresh run of the game on the file: `store dump`.
Dump dump_store(const std::string& dir, const std::string& store) {
  const std::string script = dir + "/dump.txt", err = dir + "/dump.err";
  std::ofstream(script) << "store dump\n";
  int fd = -1;
  Dump d;
  pid_t pid = start_console(store, script, &fd, err);
  if (pid < 0) return d;
  std::string partial;
  for (auto& l : read_answers(fd, size_t(-1), partial)) d.out += l + "\n";
  close(fd);
  int status = 0;
  waitpid(pid, &status, 0);
  d.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  d.err = read_file(err);
  return d;
}

struct Outcome {
  int killed = 0, finished = 0, advanced = 0;
};

void run_rounds(int rounds, unsigned seed, Outcome& outcome) {
  test::TempDir cleanup("pinfall_console_kill");
  const std::string dir = cleanup.path.string();
  const std::string store = dir + "/progress.db";
  const bool have_hub = fs::exists(test::source_dir() + "/scenes/main_level.json");
  std::mt19937 rng(seed);

  Three last;  // what the file held after the previous round
  for (int round = 1; round <= rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const Script script = make_script(round, have_hub, last);
    const std::string script_file = dir + "/play.txt";
    std::ofstream(script_file) << script.text;

    // Kill after a random number of answers (sometimes none, sometimes after the last), and a
    // little later still, so the kill also lands inside frames and commits.
    const size_t commands = script.frame_after.size();
    const size_t wait_for = rng() % (commands + commands / 8);
    const useconds_t extra = useconds_t(rng() % 3000);
    int fd = -1;
    pid_t pid = start_console(store, script_file, &fd, dir + "/play.err");
    ASSERT_GT(pid, 0);
    std::string partial;
    std::vector<std::string> answers = read_answers(fd, wait_for, partial);
    if (extra) usleep(extra);
    kill(pid, SIGKILL);
    close(fd);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
      ++outcome.killed;
    } else {
      ++outcome.finished;
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "the console failed on its own:\n" << read_file(dir + "/play.err");
    }
    for (size_t i = 0; i < answers.size(); ++i) ASSERT_EQ(answers[i], "ok") << "command " << i;
    const int answered = answers.empty() ? 0 : script.frame_after[answers.size() - 1];

    if (!fs::exists(store)) {
      ASSERT_TRUE(last.empty());
      ASSERT_EQ(answers.size(), 0u) << "a command was answered but no file exists";
      continue;
    }
    ASSERT_EQ(integrity(store), "ok");
    Dump d = dump_store(dir, store);
    ASSERT_EQ(d.exit_code, 0) << d.err;
    EXPECT_EQ(d.err.find("damaged"), std::string::npos) << d.err;
    json j = json::parse(d.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << d.out;
    Three found;
    for (const char* k : {"round", "f", "s"}) {
      if (!j.contains(k)) continue;
      const json& v = j[k]["value"];
      found[k] = v.is_string() ? v.get<std::string>() : std::to_string(v.get<long long>());
    }
    // What some command left, at or after the last one answered (the round starts from what the
    // previous one left; a clear or a write of this round replaces it).
    bool matched = false;
    for (size_t p = answers.size(); p <= commands && !matched; ++p)
      matched = found == (p == 0 ? last : script.after[p - 1]);
    EXPECT_TRUE(matched) << answers.size() << " commands were answered (frame " << answered
                         << "); the file holds " << d.out;
    if (found != last) ++outcome.advanced;
    last = found;
  }
}

// Killed the moment a write was answered, with no frame run after it: the write is in the file.
TEST(ConsoleKillTest, KilledRightAfterAnAnsweredWriteFindsItOnDisk) {
  test::TempDir cleanup("pinfall_console_answered");
  const std::string dir = cleanup.path.string();
  struct Case {
    const char* commands;  // the last one's answer is waited for, then the kill comes
    const char* key;
    const char* type;
    const char* value;     // as the dump shows it
  } cases[] = {
      {"store set int k 7\n", "k", "int", "7"},
      {"store set float score 500000\n", "score", "float", "500000"},
      {"store set string level9 on\n", "level9", "string", "\"on\""},
      {"load level1\nstore set float Highscore 900000\n", "Highscore", "float", "900000"},
      {"store set int gone 1\nstore clear\nstore set int k 3\n", "k", "int", "3"},
  };
  int lost = 0, rounds = 0;
  for (int pass = 0; pass < 4; ++pass) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.commands);
      const std::string store = dir + "/p" + std::to_string(rounds++) + ".db";
      int in = -1, out = -1;
      pid_t pid = start_console(store, "", &out, dir + "/play.err", &in);
      ASSERT_GT(pid, 0);
      const std::string text = c.commands;
      ASSERT_EQ(write(in, text.data(), text.size()), ssize_t(text.size()));
      const size_t n = size_t(std::count(text.begin(), text.end(), '\n'));
      std::string partial;
      std::vector<std::string> answers = read_answers(out, n, partial);
      kill(pid, SIGKILL);
      close(in);
      close(out);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_EQ(answers, std::vector<std::string>(n, "ok"));
      Dump d = dump_store(dir, store);
      ASSERT_EQ(d.exit_code, 0) << d.err;
      json j = json::parse(d.out, nullptr, false);
      ASSERT_FALSE(j.is_discarded()) << d.out;
      const bool there = j.contains(c.key) && j[c.key]["type"] == c.type && j[c.key]["value"].dump() == c.value;
      EXPECT_TRUE(there) << d.out;
      EXPECT_FALSE(j.contains("gone")) << d.out;
      lost += !there;
    }
  }
  std::printf("answered writes killed at once: %d rounds, %d lost\n", rounds, lost);
}

TEST(ConsoleKillTest, KilledGameLeavesOneWholeFlushedFrame) {
  Outcome o;
  run_rounds(15, 20240601u, o);
  EXPECT_EQ(o.killed + o.finished, 15);
}

// The long run: make test-long (PINFALL_LONG=1).
TEST(LongConsoleKillTest, TwoHundredKills) {
  if (!std::getenv("PINFALL_LONG")) GTEST_SKIP() << "set PINFALL_LONG=1 (make test-long)";
  Outcome o;
  run_rounds(200, 7u, o);
  std::printf("console kill rounds: %d killed mid-run, %d finished first, %d advanced the file\n",
              o.killed, o.finished, o.advanced);
  EXPECT_EQ(o.killed + o.finished, 200);
}

// ---- asked to stop ----
//
// The console asked to stop at a random moment (SIGTERM, SIGINT, SIGHUP), or finding the reader
// of its answers gone (SIGPIPE), while it runs a script file or waits for the next command on
// its standard input: it saves and ends as the signal would have ended it, and a new run finds
// every write it had answered `ok` for.

// A command and the store it leaves behind, as the key table a dump shows.
using Stored = std::map<std::string, std::pair<std::string, std::string>>;  // key: type, value

struct Steps {
  std::vector<std::string> commands;
  std::vector<Stored> after;  // after[i]: the store once commands[0..i] ran
};

// Writes of every type under a few keys, now and then a frame (which saves) or a clear-all, so
// that most moments find changes that only the last save of the run would keep.
Steps make_steps(std::mt19937& rng, int writes) {
  Steps s;
  Stored now;
  auto add = [&](const std::string& c) {
    s.commands.push_back(c);
    s.after.push_back(now);
  };
  add("load level1");
  for (int i = 1; i <= writes; ++i) {
    const std::string key = "k" + std::to_string(rng() % 24);
    switch (rng() % 3) {
      case 0: now[key] = {"int", std::to_string(i)}; add("store set int " + key + " " + std::to_string(i)); break;
      case 1: now[key] = {"float", std::to_string(i)}; add("store set float " + key + " " + std::to_string(i)); break;
      default:
        now[key] = {"string", "v" + std::to_string(i)};
        add("store set string " + key + " v" + std::to_string(i));
    }
    if (rng() % 40 == 0) add("frames 1");
    if (rng() % 150 == 0) {
      now.clear();
      add("store clear");
    }
  }
  return s;
}

// The test's own keys in a dump (the level writes keys of its own, "score" among them).
Stored stored_of(const json& dump) {
  Stored out;
  for (auto& [k, v] : dump.items()) {
    if (k.empty() || k[0] != 'k') continue;
    const std::string type = v["type"];
    out[k] = {type, v["value"].is_string() ? v["value"].get<std::string>() : v["value"].dump()};
  }
  return out;
}

struct SignalOutcome {
  int stopped = 0, finished = 0, waiting = 0;
};

const char* signal_name(int sig) {
  switch (sig) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    case SIGPIPE: return "SIGPIPE";
  }
  return "?";
}

void run_signal_rounds(int rounds, unsigned seed, SignalOutcome& outcome) {
  test::TempDir cleanup("pinfall_console_signal");
  const std::string dir = cleanup.path.string();
  std::mt19937 rng(seed);
  signal(SIGPIPE, SIG_IGN);  // writing to a console that has ended must not end the test
  for (int round = 1; round <= rounds; ++round) {
    const std::string store = dir + "/progress-" + std::to_string(round) + ".db";
    const int sig = std::vector<int>{SIGTERM, SIGINT, SIGHUP, SIGPIPE}[rng() % 4];
    const bool from_stdin = rng() % 2 == 0;
    const Steps steps = make_steps(rng, 200 + int(rng() % 400));
    SCOPED_TRACE("round " + std::to_string(round) + ", " + signal_name(sig) +
                 (from_stdin ? ", commands on standard input" : ", a script file"));
    std::string text;
    for (auto& c : steps.commands) text += c + "\n";
    const std::string script = dir + "/steps.txt";
    if (!from_stdin) std::ofstream(script) << text;

    int in = -1, out = -1;
    pid_t pid = start_console(store, from_stdin ? "" : script, &out, dir + "/play.err", &in);
    ASSERT_GT(pid, 0);
    std::string partial;
    std::vector<std::string> answers;
    size_t sent = 0;
    auto stop = [&] {
      if (sig == SIGPIPE) {
        close(out);  // its next answer finds nobody reading
        out = -1;
        if (from_stdin && sent < steps.commands.size()) {
          const std::string line = steps.commands[sent++] + "\n";
          if (write(in, line.data(), line.size()) < 0) {
          }
        }
      } else {
        kill(pid, sig);
      }
    };
    if (from_stdin) {
      // Commands in chunks; the signal comes after a random chunk, while the console still works
      // on it or once it has answered all of it and waits for more.
      const size_t stop_after = rng() % steps.commands.size();
      const bool let_it_answer = rng() % 2 == 0;
      while (sent <= stop_after) {
        const size_t chunk = std::min(steps.commands.size() - sent, size_t(1 + rng() % 60));
        std::string block;
        for (size_t i = sent; i < sent + chunk; ++i) block += steps.commands[i] + "\n";
        ASSERT_EQ(write(in, block.data(), block.size()), ssize_t(block.size()));
        sent += chunk;
        if (sent > stop_after && !let_it_answer) break;
        // A console that stopped answering fails the round instead of holding it up for ever.
        for (auto& a : read_answers(out, sent - answers.size(), partial, 20000)) answers.push_back(a);
        ASSERT_EQ(answers.size(), sent) << "the last answers: "
                                        << (answers.empty() ? "" : answers.back()) << " / partial: " << partial;
      }
      if (let_it_answer) ++outcome.waiting;
      stop();
      if (out >= 0)
        for (auto& a : read_answers(out, size_t(-1), partial)) answers.push_back(a);
    } else {
      const size_t wait_for = rng() % (steps.commands.size() + steps.commands.size() / 8);
      answers = read_answers(out, wait_for, partial);
      if (useconds_t extra = useconds_t(rng() % 2000)) usleep(extra);
      stop();
      if (out >= 0)
        for (auto& a : read_answers(out, size_t(-1), partial)) answers.push_back(a);
    }
    close(in);
    if (out >= 0) close(out);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::string err = read_file(dir + "/play.err");
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), sig) << "it ended by another signal";
      ++outcome.stopped;
    } else {
      // It came to the end of the script (or of its input) before the signal did.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
      ++outcome.finished;
    }
    EXPECT_EQ(err, "") << "nothing to warn about";
    for (size_t i = 0; i < answers.size(); ++i) {
      if (answers[i] != "ok") {
        EXPECT_EQ(answers[i].rfind("error: stopped by a signal after ", 0), 0u) << "command " << i;
      }
    }

    Dump d = dump_store(dir, store);
    ASSERT_EQ(d.exit_code, 0) << d.err;
    json j = json::parse(d.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << d.out;
    const Stored found = stored_of(j);
    // The file holds what the commands left after every answered one, and maybe a few more.
    bool matched = false;
    for (size_t p = answers.size(); p <= steps.commands.size() && !matched; ++p)
      matched = found == (p == 0 ? Stored{} : steps.after[p - 1]);
    EXPECT_TRUE(matched) << answers.size() << " commands were answered; the file holds " << d.out;
  }
  signal(SIGPIPE, SIG_DFL);
}

TEST(ConsoleKillTest, StoppedBySignalsAtRandomMomentsKeepsEveryAnsweredWrite) {
  SignalOutcome o;
  run_signal_rounds(24, 20240917u, o);
  EXPECT_GT(o.stopped, 0);
}

// The long run: make test-long (PINFALL_LONG=1).
TEST(LongConsoleKillTest, TwoHundredSignals) {
  if (!std::getenv("PINFALL_LONG")) GTEST_SKIP() << "set PINFALL_LONG=1 (make test-long)";
  SignalOutcome o;
  run_signal_rounds(200, 11u, o);
  std::printf("console signal rounds: %d stopped by the signal, %d finished first, %d waited for input\n",
              o.stopped, o.finished, o.waiting);
  EXPECT_GT(o.stopped, 100);
}

}  // namespace
}  // namespace pf
