// The crash trail of the real program: killed by a fatal signal in the middle of a level, it
// leaves a crash log in the data folder, and the next start names it once.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/crash.h"
#include "engine/core/log.h"
#include "tests/support.h"

namespace pf {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) { return test::read_file(p.string()); }

// `pinfall console` with HOME in `home`, its commands from a pipe we hold; stderr into `err`.
struct Console {
  pid_t pid = -1;
  FILE* in = nullptr;
  FILE* out = nullptr;
  Console(const fs::path& home, const fs::path& err) {
    int to[2], from[2];
    if (pipe(to) != 0 || pipe(from) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(to[0], 0);
      dup2(from[1], 1);
      if (FILE* e = std::fopen(err.c_str(), "w")) dup2(fileno(e), 2);
      for (int fd : {to[0], to[1], from[0], from[1]}) close(fd);
      setenv("HOME", home.c_str(), 1);
      unsetenv("XDG_DATA_HOME");
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      signal(SIGSEGV, SIG_DFL);
      execl(PINFALL_BIN, PINFALL_BIN, "console", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(to[0]);
    close(from[1]);
    in = fdopen(to[1], "w");
    out = fdopen(from[0], "r");
  }
  std::string ask(const std::string& line) {
    std::fprintf(in, "%s\n", line.c_str());
    std::fflush(in);
    char buf[4096];
    return std::fgets(buf, sizeof buf, out) ? std::string(buf) : std::string();
  }
  // The wait status once it ended.
  int end() {
    if (in) std::fclose(in);
    int st = 0;
    waitpid(pid, &st, 0);
    if (out) std::fclose(out);
    in = out = nullptr;
    return st;
  }
};

void put_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<fs::path> crash_logs(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().filename().string().rfind("crash-", 0) == 0) out.push_back(e.path());
  return out;
}

TEST(CrashTrail, AKilledRunLeavesALogThatTheNextStartNames) {
  test::TempDir home("pinfall_crash");
  fs::path err = home.path / "err", crashes = home.path / ".local/share/pinfall/crashes";
  {
    Console c(home.path, err);
    ASSERT_GT(c.pid, 0);
    ASSERT_EQ(c.ask("load level1"), "ok\n");
    ASSERT_EQ(c.ask("frames 7"), "ok\n");
    ASSERT_EQ(kill(c.pid, SIGSEGV), 0);
    int st = c.end();
    ASSERT_TRUE(WIFSIGNALED(st)) << "it ends as the signal ends it";
    EXPECT_EQ(WTERMSIG(st), SIGSEGV);
  }
  std::vector<fs::path> logs = crash_logs(crashes);
  ASSERT_EQ(logs.size(), 1u);
  std::string log = slurp(logs[0]);
  for (const char* want : {"pinfall " PINFALL_VERSION " crashed: SIGSEGV", "\nscene: level1\n", "\nframe: 7\n",
                           "the last log lines", "\nscene level1\n", "\nbacktrace:\n"})
    EXPECT_NE(log.find(want), std::string::npos) << want << " in\n" << log;
  EXPECT_NE(slurp(err).find(logs[0].string()), std::string::npos) << "the crash says where its log is:\n" << slurp(err);

  // The next start names it and says how to report it; the one after that does not again.
  for (int start = 0; start < 2; ++start) {
    Console c(home.path, err);
    ASSERT_EQ(c.ask("store get int nothing"), "0\n");
    ASSERT_EQ(c.end(), 0);
    std::string said = slurp(err);
    if (start == 0) {
      EXPECT_NE(said.find(logs[0].string()), std::string::npos) << said;
      EXPECT_NE(said.find(PINFALL_BUG_URL), std::string::npos) << said;
      EXPECT_NE(said.find("pinfall --version"), std::string::npos) << said;
    } else {
      EXPECT_EQ(said.find("crash"), std::string::npos) << said;
    }
  }
  EXPECT_EQ(crash_logs(crashes).size(), 1u);
}

// In a process of its own: an exception nothing catches ends the program through the crash
// trail, which writes down its message, where the game was, and the last 200 log lines only.
TEST(CrashTrail, AnUncaughtExceptionIsWrittenDownWithItsMessage) {
  test::TempDir dir("pinfall_crash");
  const std::string folder = (dir.path / "crashes").string();
  EXPECT_EXIT(
      {
        set_log_quiet(true);
        install_crash_trail(folder, "9.9.9");
        crash_note_scene("level7");
        crash_note_frame(42);
        for (int i = 0; i < 250; ++i) log_line("line " + std::to_string(i));
        // Out of a thread, so that nothing of the test's own catches it.
        std::thread([] { throw std::runtime_error("boom"); }).join();
      },
      testing::KilledBySignal(SIGABRT), "");
  std::vector<fs::path> logs = crash_logs(folder);
  ASSERT_EQ(logs.size(), 1u);
  std::string log = slurp(logs[0]);
  for (const char* want : {"pinfall 9.9.9 crashed: SIGABRT", "\nreason: uncaught exception: boom\n", "\nscene: level7\n",
                           "\nframe: 42\n", "oldest first:\nline 50\n", "\nline 249\n", "\nbacktrace:\n"})
    EXPECT_NE(log.find(want), std::string::npos) << want << " in\n" << log;
  EXPECT_EQ(log.find("line 49\n"), std::string::npos) << "only the last 200 lines";
  // Named once.
  EXPECT_EQ(unnamed_crash_logs(folder), std::vector<std::string>{logs[0].string()});
  EXPECT_TRUE(unnamed_crash_logs(folder).empty());
}

// The run's log file starts anew each run, keeps the run before as .1, and rotates the same way
// when it would grow past its limit (in a process of its own: the log is the process's).
TEST(CrashTrail, TheRunLogIsRotatedAndNeverPassesItsLimit) {
  test::TempDir dir("pinfall_runlog");
  const std::string file = (dir.path / "pinfall.log").string();
  put_text(file, "the run before\n");
  EXPECT_EXIT(
      {
        set_log_quiet(true);
        std::string error;
        if (!set_log_file(file, 1000, &error)) std::_Exit(1);
        for (int i = 0; i < 45; ++i) log_line("line " + std::to_string(i) + std::string(40, '.'));  // 50 bytes each
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "");
  std::string now = slurp(file), before = slurp(file + ".1");
  EXPECT_LE(now.size(), 1000u);
  EXPECT_LE(before.size(), 1000u);
  // The two hold the newest lines without a gap; the run before has been rotated away.
  auto first = [](const std::string& t) { return std::atoi(t.c_str() + 5); };
  auto last = [](const std::string& t) { return std::atoi(t.c_str() + t.rfind("line ", t.size() - 2) + 5); };
  ASSERT_EQ(now.rfind("line ", 0), 0u) << now;
  ASSERT_EQ(before.rfind("line ", 0), 0u) << before;
  EXPECT_EQ(last(now), 44) << now;
  EXPECT_EQ(last(before) + 1, first(now)) << before << "\n" << now;
}

}  // namespace
}  // namespace pf
