// The playtest's own speed, measured on the command itself: the built program started as a person
// starts it, `pinfall playtest --seeds 101-102 --tries 20 --jobs 1` over all 105 levels (4,200 attempts, 40 a level, so that reading and building
// each level once weighs as little as in level work), its CPU time (the worker it forks included)
// against the attempts it played. Level work runs the playtest many times per change; the goal is at
// least 1500 attempts per CPU-second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/playtest.h"
#include "bench/level_fixture.h"
#include "bench/summary.h"
#include "engine/scene/scene.h"

namespace {

double cpu_seconds(int who) {
  rusage ru{};
  getrusage(who, &ru);
  auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return secs(ru.ru_utime) + secs(ru.ru_stime);
}

// Each attempt starts from the level as built: building it again from the parsed file, or copying
// the scene built once (what the playtest does). Level 90 holds the most colliders.
std::shared_ptr<const pf::ParsedScene> parsed_level(const char* name) {
  std::ifstream in(pf::find_scene_file(name), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return pf::parse_scene_text(ss.str(), std::string(name) + ".json");
}
double built_us = 0, copied_us = 0;
void report_build_copy() {
  if (built_us <= 0 || copied_us <= 0) return;
  char line[200];
  std::snprintf(line, sizeof line, "level 90 made ready for an attempt: built %.1f us, copied as built %.1f us (%.1fx less)",
                built_us, copied_us, built_us / copied_us);
  bench::summary("build or copy", line);
}
template <class F>
double per_iteration_us(benchmark::State& state, F&& f) {
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) f();
  double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
  return state.iterations() ? us / double(state.iterations()) : 0;
}

void BM_LevelBuilt(benchmark::State& state) {
  auto parsed = parsed_level("level90");
  built_us = per_iteration_us(state, [&] { benchmark::DoNotOptimize(pf::build_scene(*parsed, "level90")); });
  report_build_copy();
}
BENCHMARK(BM_LevelBuilt)->Unit(benchmark::kMicrosecond);

void BM_LevelCopiedAsBuilt(benchmark::State& state) {
  auto parsed = parsed_level("level90");
  std::unique_ptr<pf::Scene> built = pf::build_scene(*parsed, "level90");
  copied_us = per_iteration_us(state, [&] {
    std::unique_ptr<pf::Scene> copy = built->copy_built();
    if (!copy) state.SkipWithError("level 90 cannot be copied as built");
    benchmark::DoNotOptimize(copy);
  });
  report_build_copy();
}
BENCHMARK(BM_LevelCopiedAsBuilt)->Unit(benchmark::kMicrosecond);

// The command as a person runs it: the built program, started afresh, its CPU time and its
// worker's (both waited for) against the attempts it reports.
bool run_command(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // Its progress and summary are for a person at a terminal.
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_PlaytestCommand(benchmark::State& state) {
  bench::TempDir tmp;
  const int tries = 20, seeds = 2;
  const std::vector<std::string> command = {std::string(PINFALL_BUILD_DIR) + "/pinfall", "playtest", "--seeds", "101-102",
                                            "--tries", std::to_string(tries), "--jobs", "1", "--out", tmp.dir.string()};
  const long long per_run = 105LL * tries * seeds;
  double cpu = 0;
  long long attempts = 0;
  bool ok = true;
  for (auto _ : state) {
    double t0 = cpu_seconds(RUSAGE_CHILDREN);
    ok = run_command(command) && ok;
    cpu += cpu_seconds(RUSAGE_CHILDREN) - t0;
    attempts += per_run;
  }
  // A run that wrote no report did not play.
  std::ifstream report(tmp.dir / "report.csv");
  ok = ok && report.good();
  double rate = cpu > 0 ? double(attempts) / cpu : 0;
  state.counters["attempts_per_cpu_s"] = rate;
  char line[240];
  std::snprintf(line, sizeof line,
                "pinfall playtest --seeds 101-102 --tries 20 --jobs 1, all 105 levels: %.0f attempts per CPU-second "
                "(%lld attempts in %.2f CPU-s); goal >= 1500",
                rate, attempts, cpu);
  bench::goal("playtest", ok ? line : "playtest: the command failed", ok && rate >= 1500);
}
BENCHMARK(BM_PlaytestCommand)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
