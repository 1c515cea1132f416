// The real game binary playing a level through the console, killed with SIGKILL at a random
// moment: the progress file must pass SQLite's integrity check, a new run must open it, and it
// must hold one whole frame of writes, never a mix of two, and never less than the console had
// already answered for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

struct Script {
  std::string text;
  std::vector<int> frame_after;  // per command: the last frame it had finished once answered
};

// Every frame writes round, f and s together; now and then the store is cleared first, and the
// hub is visited when there is one.
Script make_script(int round, bool have_hub) {
  Script s;
  int frame = 0;
  auto cmd = [&](const std::string& c) {
    s.text += c + "\n";
    s.frame_after.push_back(frame);
  };
  cmd("load level1");
  for (int k = 1; k <= kFramesPerRound; ++k) {
    const int n = round * kStride + k;
    if (k % 250 == 0) cmd("store clear");
    if (have_hub && k % 400 == 0) cmd("load main_level");
    if (have_hub && k % 400 == 50) cmd("load level1");
    cmd("store set int round " + std::to_string(n));
    cmd("store set float f " + std::to_string(n));
    cmd("store set string s v" + std::to_string(n));
    cmd("frames 1");
    s.frame_after.back() = frame = k;
  }
  return s;
}

using test::integrity;

std::string read_file(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Starts `pinfall console --store FILE SCRIPT`; its answers come out of *out_fd.
pid_t start_console(const std::string& store, const std::string& script, int* out_fd,
                    const std::string& err_file) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) dup2(err, 2);
    int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    close(fds[0]);
    close(fds[1]);
    execl(PINFALL_BIN, PINFALL_BIN, "console", "--store", store.c_str(), script.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  *out_fd = fds[0];
  return pid;
}

// Reads answer lines until `want` of them came or the stream ended; returns those seen.
std::vector<std::string> read_answers(int fd, size_t want, std::string& partial) {
  std::vector<std::string> lines;
  char buf[4096];
  while (lines.size() < want) {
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

  int last = 0;  // the round value the file held after the previous round (0: none yet)
  for (int round = 1; round <= rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const Script script = make_script(round, have_hub);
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
      ASSERT_EQ(last, 0);
      ASSERT_EQ(answered, 0) << "a frame was answered but no file exists";
      continue;
    }
    ASSERT_EQ(integrity(store), "ok");
    Dump d = dump_store(dir, store);
    ASSERT_EQ(d.exit_code, 0) << d.err;
    EXPECT_EQ(d.err.find("damaged"), std::string::npos) << d.err;
    json j = json::parse(d.out, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << d.out;

    if (!j.contains("round")) {
      // Nothing of ours was ever flushed (a clear comes only after a frame wrote all three).
      ASSERT_EQ(last, 0) << d.out;
      ASSERT_EQ(answered, 0) << d.out;
      continue;
    }
    ASSERT_EQ(j["round"]["type"], "int");
    ASSERT_EQ(j["f"]["type"], "float");
    ASSERT_EQ(j["s"]["type"], "string");
    const int n = j["round"]["value"].get<int>();
    // One frame's writes, whole.
    EXPECT_EQ(j["f"]["value"].get<double>(), double(n)) << d.out;
    EXPECT_EQ(j["s"]["value"].get<std::string>(), "v" + std::to_string(n)) << d.out;
    if (n / kStride == round) {
      // This round's: at least every frame the console answered for, at most the script's end.
      EXPECT_GE(n % kStride, answered) << d.out;
      EXPECT_LE(n % kStride, kFramesPerRound);
      ++outcome.advanced;
    } else {
      // Nothing new landed: the file still holds exactly the previous round's last frame.
      EXPECT_EQ(n, last) << d.out;
      EXPECT_EQ(answered, 0) << "frame " << answered << " was answered but is not in the file";
    }
    last = n;
  }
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

}  // namespace
}  // namespace pf
