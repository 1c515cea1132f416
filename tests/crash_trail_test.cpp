// The crash trail of the real program: killed by a fatal signal in the middle of a level, it
// leaves a crash log in the data folder, and the next start names it once.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace pf
