// The progress store on the frame path: reads from memory, a changed score per frame, and the
// flush that follows it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/store/store.h"

namespace {

struct BenchFile {
  std::filesystem::path dir;
  std::string path;
  BenchFile() {
    char tmpl[] = "/tmp/pinfall_store_bench_XXXXXX";
    if (mkdtemp(tmpl)) dir = tmpl;
    path = (dir / "progress.db").string();
  }
  ~BenchFile() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

void fill(pf::Store& st) {
  for (int i = 0; i < 50; ++i) st.set_int("level" + std::to_string(i), i);
  st.set_float("score", 1.0f);
  st.set_string("name", "player one");
  st.flush();
}

void BM_StoreGetFloatHit(benchmark::State& state) {
  pf::Store st;
  fill(st);
  const std::string key = "score";
  for (auto _ : state) benchmark::DoNotOptimize(st.get_float(key));
}
BENCHMARK(BM_StoreGetFloatHit);

void BM_StoreSetFloat(benchmark::State& state) {
  pf::Store st;
  fill(st);
  const std::string key = "score";
  float v = 0;
  for (auto _ : state) {
    st.set_float(key, v);
    v += 1.0f;
  }
}
BENCHMARK(BM_StoreSetFloat);

void BM_StoreFlushOneChangedKey(benchmark::State& state) {
  BenchFile file;
  auto st = pf::open_store(file.path);
  fill(*st);
  const std::string key = "score";
  float v = 0;
  int64_t n = 0;
  for (auto _ : state) {
    st->set_float(key, v);
    v += 1.0f;
    if (!st->flush()) state.SkipWithError("flush failed");
    // The game folds the journal in at quiet moments; do the same now and then so the -wal file
    // stays the size it has in play.
    if (++n % 4096 == 0) {
      state.PauseTiming();
      st->checkpoint();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_StoreFlushOneChangedKey);

void BM_StoreFlushNothingChanged(benchmark::State& state) {
  BenchFile file;
  auto st = pf::open_store(file.path);
  fill(*st);
  const std::string key = "score";
  for (auto _ : state) {
    st->set_float(key, 1.0f);  // the value it already holds
    benchmark::DoNotOptimize(st->flush());
  }
}
BENCHMARK(BM_StoreFlushNothingChanged);

}  // namespace
