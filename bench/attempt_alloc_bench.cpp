// Heap allocations the way a player meets them: whole attempts, played by the playtest's person,
// of every kind of level (launcher, drop and paddle; early, middle and late), drawn every frame by
// the software renderer at 720 x 1280, the store a SQLite file. What is counted runs from the end of
// an attempt's first second (the level has been built, its first pictures made and its texts
// rendered) to the attempt's end.
//
// The goal: no allocation in a frame where nothing appeared, went or changed its text (nor in the
// frame after one, which draws away what went). The other frames may allocate (a pop-up copied from
// its template, a new score rendered by SDL_ttf); their count is reported.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/playtest.h"
#include "bench/alloc_count.h"
#include "bench/level_fixture.h"
#include "bench/summary.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/store/store.h"

namespace {

constexpr int kChapterStarts[] = {1, 36, 71, 106};
constexpr int kAttemptsPerLevel = 4;
constexpr int kFirstCounted = 61;  // frames of the first second are not counted

struct Tally {
  long long quiet_frames = 0, quiet_allocs = 0, busy_frames = 0, busy_allocs = 0;
  int worst_level = 0;
  long long worst_quiet = 0;  // the most allocations in one quiet frame
};

void BM_AttemptAllocations(benchmark::State& state) {
  if (!bench::counting()) {
    bench::goal("attempt allocations", "whole attempts: allocations not counted in this build", false);
    state.SkipWithError("allocations are not counted in this build");
    return;
  }
  pf::set_log_quiet(true);
  pf::set_step_timing(false);
  // The first and the last level of each kind in each chapter, the kind read off the level file.
  std::vector<pf::PlaytestLevel> levels;
  for (int c = 0; c < 3; ++c) {
    pf::PlaytestLevel first[3], last[3];
    for (int n = kChapterStarts[c]; n < kChapterStarts[c + 1]; ++n) {
      pf::PlaytestLevel lv;
      std::string error;
      if (!pf::open_level(n, lv, error)) return state.SkipWithError(error.c_str());
      int k = int(lv.kind);
      (first[k].number ? last[k] : first[k]) = std::move(lv);
    }
    for (int k = 0; k < 3; ++k)
      for (pf::PlaytestLevel* lv : {&first[k], &last[k]})
        if (lv->number) levels.push_back(std::move(*lv));
  }
  std::string err;
  std::unique_ptr<pf::Renderer> r = pf::Renderer::offscreen(pf::kRefW, pf::kRefH, &err);
  if (!r) return state.SkipWithError(err.c_str());
  Tally t;
  int kinds[3] = {0, 0, 0};
  for (const pf::PlaytestLevel& lv : levels) ++kinds[int(lv.kind)];
  long long attempts = 0, frames_played = 0;
  for (auto _ : state) {
    for (const pf::PlaytestLevel& lv : levels) {
      for (int a = 0; a < kAttemptsPerLevel; ++a) {
        bench::TempDir tmp;
        std::unique_ptr<pf::Store> store = pf::open_store((tmp.dir / "progress.db").string());
        // What the frame before saw, to tell a quiet frame from one where something changed.
        const pf::Scene* scene = nullptr;
        uint64_t structure = 0;
        long long texts = 0, pictures = 0, before = 0;
        bool last_calm = true;
        pf::AttemptWatch watch;
        watch.store = store.get();
        watch.opened = [&](pf::Engine& e) {
          e.render = [&e, &r] {
            if (e.scene()) r->draw(*e.scene());
          };
        };
        watch.framed = [&](pf::Engine& e, int f) {

          long long n = bench::allocations() - before;
          const pf::Scene* s = e.scene();
          bool calm = s == scene && s && s->structure_version() == structure && r->stats().text_renders == texts &&
                      r->stats().pictures_made == pictures;
          // What went in one frame is drawn away in the next: both count as busy.
          bool counted_calm = calm && last_calm;
          last_calm = calm;
          if (f > kFirstCounted) {
            if (counted_calm) {
              ++t.quiet_frames;
              t.quiet_allocs += n;
              if (n > t.worst_quiet) {
                t.worst_quiet = n;
                t.worst_level = lv.number;
              }
            } else {
              ++t.busy_frames;
              t.busy_allocs += n;
            }
          }
          scene = s;
          structure = s ? s->structure_version() : 0;
          texts = r->stats().text_renders;
          pictures = r->stats().pictures_made;
          before = bench::allocations();
        };
        before = bench::allocations();
        pf::AttemptResult res = pf::play_attempt(lv, pf::attempt_seed(7, lv.number, a), watch);
        frames_played += res.frames;
        ++attempts;
      }
    }
  }
  state.counters["quiet_allocs"] = double(t.quiet_allocs);
  state.counters["busy_allocs"] = double(t.busy_allocs);
  state.counters["busy_frames"] = double(t.busy_frames);
  char line[400];
  std::snprintf(line, sizeof line,
                "whole attempts (%lld, of %d launcher, %d drop and %d paddle levels; %lld frames, drawn, a SQLite "
                "store), from the end of "
                "the first second: %lld allocations in %lld quiet frames (goal 0%s); %lld in the %lld frames where "
                "something appeared, went or changed its text",
                attempts, kinds[0], kinds[1], kinds[2], frames_played, t.quiet_allocs,
                t.quiet_frames,
                t.worst_quiet ? (", the most in one frame " + std::to_string(t.worst_quiet) + " in level " +
                                 std::to_string(t.worst_level))
                                    .c_str()
                              : "",
                t.busy_allocs, t.busy_frames);
  bench::goal("attempt allocations", line, t.quiet_allocs == 0);
}
BENCHMARK(BM_AttemptAllocations)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
