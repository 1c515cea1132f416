// Level 1 in our engine beside the same frames in LÖVE 11.4 (a peer engine on Box2D): the peer
// program builds level 1's bodies and mirrors the ball's logic (see its README), headless. Both
// sides are timed as CPU time over the same frame count: ours in-process around the frames, LÖVE
// as its whole process less a run of 0 frames (its start-up). Skipped, saying so, where `love`
// or the peer program is missing.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/level_fixture.h"
#include "bench/summary.h"

extern char** environ;

namespace {

std::string find_love() {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    if (end == std::string::npos) end = p.size();
    std::string file = p.substr(start, end - start) + "/love";
    if (access(file.c_str(), X_OK) == 0) return file;
    start = end + 1;
  }
  return "";
}

bool is_dir(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// PINFALL_LOVE_PEER, else shared/peers/love-level1 beside the source tree or beside any folder
// above it: a checkout, a worktree or a clean clone next to the team's shared folder all find it.
std::string peer_dir() {
  if (const char* e = std::getenv("PINFALL_LOVE_PEER"); e && *e) return e;
  std::string dir = PINFALL_SOURCE_DIR;
  for (;;) {
    std::string candidate = dir + "/shared/peers/love-level1";
    if (is_dir(candidate)) return candidate;
    size_t slash = dir.find_last_of('/');
    if (slash == std::string::npos || dir.empty()) break;
    dir.resize(slash);
  }
  return "";
}

// CPU seconds (user + system) of one run of the peer over `frames` frames; < 0 if it failed.
double love_cpu(const std::string& love, const std::string& dir, long frames, std::string* out_line) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
  posix_spawn_file_actions_addclose(&fa, pipefd[0]);
  std::string n = std::to_string(frames);
  std::vector<char*> argv{const_cast<char*>(love.c_str()), const_cast<char*>(dir.c_str()), n.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, love.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(pipefd[1]);
  if (rc != 0) {
    close(pipefd[0]);
    return -1;
  }
  std::string text;
  char buf[512];
  ssize_t got;
  while ((got = read(pipefd[0], buf, sizeof buf)) > 0) text.append(buf, size_t(got));
  close(pipefd[0]);
  int status = 0;
  struct rusage ru {};
  if (wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  if (text.rfind("love:", 0) != 0) return -1;
  if (out_line) *out_line = text.substr(0, text.find('\n'));
  auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return secs(ru.ru_utime) + secs(ru.ru_stime);
}

double thread_cpu() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

constexpr long kFrames = 30000;  // 125 drops of the ball
constexpr int kRounds = 9;       // the machine may be shared: medians of rounds that alternate

void BM_Level1VersusLove(benchmark::State& state) {
  std::string love = find_love();
  std::string dir = peer_dir();
  const char* why = love.empty() ? "love is not installed (Debian package love; make bench installs it)"
                    : dir.empty()  ? "no peer program shared/peers/love-level1 above the source tree (or set "
                                     "PINFALL_LOVE_PEER to its folder)"
                                   : nullptr;
  if (why) {
    bench::goal("level1 vs love", std::string("level1 vs LÖVE, goal <= 0.7x: not measured: ") + why, false);
    state.SkipWithError(why);
    return;
  }
  std::vector<double> ours, theirs, ratios;
  std::string line;
  for (auto _ : state) {
    for (int r = 0; r < kRounds; ++r) {
      double start_up = love_cpu(love, dir, 0, nullptr);
      double whole = love_cpu(love, dir, kFrames, &line);
      if (start_up < 0 || whole < 0) {
        bench::goal("level1 vs love", "level1 vs LÖVE, goal <= 0.7x: not measured: the peer program failed", false);
        state.SkipWithError("the peer program failed");
        return;
      }
      bench::Level lv;
      double t0 = thread_cpu();
      for (long i = 0; i < kFrames; ++i) lv.frame();
      double mine = (thread_cpu() - t0) / double(kFrames);
      double peer = std::max(whole - start_up, 1e-9) / double(kFrames);
      ours.push_back(mine);
      theirs.push_back(peer);
      ratios.push_back(mine / peer);
    }
  }
  double m = median(ours), p = median(theirs), q = median(ratios);
  state.counters["ours_us"] = m * 1e6;
  state.counters["love_us"] = p * 1e6;
  state.counters["ratio"] = q;
  char text[256];
  std::snprintf(text, sizeof text,
                "level1 CPU per frame, ours / LÖVE 11.4: %.3fx (%.3f / %.3f us, median of %d runs of %ld frames; goal <= 0.7x)",
                q, m * 1e6, p * 1e6, kRounds, kFrames);
  bench::goal("level1 vs love", text, q <= 0.7);
  bench::summary("love line", "  peer said: " + line);
}
BENCHMARK(BM_Level1VersusLove)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
