// The playtest's own speed: attempts per CPU-second over a fixed mix of levels (each kind, early
// and late), each attempt as the playtest plays it. "frames_per_cpu_s" says how much of a change
// comes from making each frame cheaper and how much from shorter attempts.
//
// For scale, on the 15-core development machine: when every attempt parsed its level's file and
// Box2D timed every step, this mix ran at about 545 attempts (325000 frames) per CPU-second; with
// each level parsed once per worker, static pins on one body and no step timing, about 1030
// attempts (640000 frames).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "app/playtest.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"

namespace {

const int kMix[] = {1, 2, 3, 52, 53, 54, 103, 104, 105};

void BM_PlaytestAttempts(benchmark::State& state) {
  pf::set_log_quiet(true);
  pf::set_step_timing(false);  // as the playtest runs
  std::vector<pf::PlaytestLevel> levels;
  for (int n : kMix) {
    pf::PlaytestLevel lv;
    std::string error;
    if (!pf::open_level(n, lv, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    levels.push_back(std::move(lv));
  }
  long long attempts = 0, frames = 0;
  for (auto _ : state) {
    // The same attempts in the same order in every run.
    for (size_t i = 0; i < levels.size(); ++i) {
      pf::AttemptResult a = pf::play_attempt(levels[i], pf::attempt_seed(1, levels[i].number, int(attempts % 64)));
      benchmark::DoNotOptimize(a.outcome);
      frames += a.frames;
    }
    ++attempts;
  }
  state.counters["attempts_per_cpu_s"] =
      benchmark::Counter(double(attempts) * double(levels.size()), benchmark::Counter::kIsRate);
  state.counters["frames_per_cpu_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlaytestAttempts)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
