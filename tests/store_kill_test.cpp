// A writer killed at any moment must leave a file that opens cleanly and holds one whole frame:
// the last one it flushed (or the one whose commit was under way).
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "engine/core/log.h"
#include "engine/store/store.h"
#include "tests/sqlite_check.h"
#include "tests/support.h"

namespace pf {
namespace {

namespace fs = std::filesystem;

constexpr int kLevels = 50;

void write_frame(Store& st, int32_t n) {
  st.set_int("frame", n);
  st.set_float("score", float(n) * 1.5f);
  st.set_string("name", "frame " + std::to_string(n));
  st.set_string("level" + std::to_string(n % kLevels), "on-" + std::to_string(n));
}

// The child: plays frames until killed, reporting each flushed frame number down `report`.
[[noreturn]] void writer(const std::string& path, int report) {
  set_log_quiet(true);
  alarm(10);  // never outlive a parent that died
  Store st(sqlite_backend(path));
  if (!take_log().empty()) _exit(3);  // the file was damaged or could not be opened
  int32_t n = st.get_int("frame");
  for (;;) {
    ++n;
    write_frame(st, n);
    if (!st.flush()) _exit(4);
    if (write(report, &n, sizeof n) != sizeof n) _exit(5);
    if (n % 97 == 0) st.checkpoint();
  }
}

using test::integrity;

// Every key belongs to frame n.
void expect_whole_frame(const Store& st, int32_t n) {
  if (n == 0) {
    EXPECT_TRUE(st.entries().empty()) << st.dump_json();
    return;
  }
  EXPECT_EQ(st.get_float("score"), float(n) * 1.5f);
  EXPECT_EQ(st.get_string("name"), "frame " + std::to_string(n));
  size_t levels = 0;
  for (int k = 0; k < kLevels; ++k) {
    int32_t last = n - ((n - k) % kLevels + kLevels) % kLevels;  // latest frame <= n for level k
    const std::string key = "level" + std::to_string(k);
    if (last >= 1) {
      EXPECT_EQ(st.get_string(key), "on-" + std::to_string(last)) << key << " at frame " << n;
      ++levels;
    }
  }
  EXPECT_EQ(st.entries().size(), 3 + levels);
}

TEST(StoreKillTest, KilledWriterLeavesTheLastFlushedFrameWhole) {
  test::TempDir cleanup("pinfall_store_kill");
  const std::string path = (cleanup.path / "progress.db").string();
  take_log();

  std::mt19937 rng(1234567);
  const auto start = std::chrono::steady_clock::now();
  int32_t stored = 0;
  int rounds = 0;
  while (rounds < 40 && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2500)) {
    ++rounds;
    SCOPED_TRACE("round " + std::to_string(rounds));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      writer(path, fds[1]);
    }
    close(fds[1]);
    usleep(useconds_t(200 + rng() % 30000));
    kill(pid, SIGKILL);
    // Drain the reports (the child may be blocked on a full pipe) before reaping it.
    int32_t reported = stored, v;
    while (read(fds[0], &v, sizeof v) == sizeof v) reported = v;
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped by itself, exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

    if (!fs::exists(path)) {
      ASSERT_EQ(stored, 0);
      continue;
    }
    ASSERT_EQ(integrity(path), "ok");
    Store st(sqlite_backend(path));
    ASSERT_TRUE(take_log().empty()) << "reopening complained";
    int32_t n = st.get_int("frame");
    // Every reported flush is on disk; at most the one being committed at the kill is extra.
    EXPECT_GE(n, reported);
    EXPECT_LE(n, reported + 1);
    EXPECT_GE(n, stored);
    expect_whole_frame(st, n);
    stored = n;
  }
  EXPECT_GE(rounds, 5);
  EXPECT_GT(stored, 0) << "no round got a frame written";
}

}  // namespace
}  // namespace pf
