// The progress file on a disk that fails: a VFS that wraps SQLite's default one and makes writes,
// syncs and truncations fail after a set number of them, once or for good, as an I/O error or a
// full disk. Whatever fails, the store keeps every value in memory, warns once per spell, tries
// again at later flushes, and the file always holds exactly the last flush that succeeded.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/store.h"
#include "tests/sqlite_check.h"
#include "tests/support.h"

namespace pf {
namespace {

namespace fs = std::filesystem;

// ---- the faulty disk ----

struct Faults {
  bool armed = false;
  int ops = 0;           // writes, syncs and truncations counted since arm()
  int fail_at = -1;      // the first op that fails
  bool for_good = false; // every op from fail_at on fails (else only that one)
  bool full = false;     // answer SQLITE_FULL instead of an I/O error
  int failed = 0;        // ops refused so far

  void arm(int at, bool good, bool disk_full) {
    *this = Faults{};
    armed = true;
    fail_at = at;
    for_good = good;
    full = disk_full;
  }
  void count_only() { arm(-1, false, false); }
  void disarm() { armed = false; }

  // The answer for one more op: SQLITE_OK or the error to give.
  int next(int io_error) {
    if (!armed) return SQLITE_OK;
    int n = ops++;
    bool fail = fail_at >= 0 && (for_good ? n >= fail_at : n == fail_at);
    if (!fail) return SQLITE_OK;
    ++failed;
    return full ? SQLITE_FULL : io_error;
  }
};

Faults g_faults;

// Reads of the main file that fail with `code` (SQLITE_NOMEM, as a damaged file gets from SQLite)
// in each of the first `opens` openings of it; and a call made when a lock is refused (busy).
struct ReadFaults {
  int code = SQLITE_OK;
  int opens = 0;   // how many openings fail
  int opened = 0;  // openings of a main file so far
  int failed = 0;
  void (*on_busy)() = nullptr;
  int busy = 0;
  bool shm_full = false;  // the journal's index cannot grow
  int next() {
    if (code == SQLITE_OK || opened > opens) return SQLITE_OK;
    ++failed;
    return code;
  }
};
ReadFaults g_reads;
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;
constexpr const char* kVfsName = "pinfall-faulty";

struct FaultFile {
  sqlite3_file base;  // pMethods = &g_methods
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
static_assert(sizeof(FaultFile) % 8 == 0);

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real(); }

int f_close(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int f_read(sqlite3_file* f, void* p, int n, sqlite3_int64 off) {
  // Past the header, so that the file opens and its checks are what fails.
  if (off > 0) {
    if (int rc = g_reads.next()) return rc;
  }
  return real(f)->pMethods->xRead(real(f), p, n, off);
}
int f_write(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
  if (int rc = g_faults.next(SQLITE_IOERR_WRITE)) return rc;
  return real(f)->pMethods->xWrite(real(f), p, n, off);
}
int f_truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (int rc = g_faults.next(SQLITE_IOERR_TRUNCATE)) return rc;
  return real(f)->pMethods->xTruncate(real(f), size);
}
int f_sync(sqlite3_file* f, int flags) {
  if (int rc = g_faults.next(SQLITE_IOERR_FSYNC)) return rc;
  return real(f)->pMethods->xSync(real(f), flags);
}
int f_size(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int f_lock(sqlite3_file* f, int l) {
  int rc = real(f)->pMethods->xLock(real(f), l);
  if (rc == SQLITE_BUSY) {
    ++g_reads.busy;
    if (g_reads.on_busy) g_reads.on_busy();
  }
  return rc;
}
int f_unlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int f_check(sqlite3_file* f, int* out) {
  return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int f_control(sqlite3_file* f, int op, void* arg) {
  return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int f_sector(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int f_caps(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int f_shm_map(sqlite3_file* f, int pg, int sz, int extend, void volatile** pp) {
  // A full disk has no room for the journal's index either (SQLite writes to grow it).
  if (g_reads.shm_full && extend) return SQLITE_IOERR_SHMSIZE;
  return real(f)->pMethods->xShmMap(real(f), pg, sz, extend, pp);
}
int f_shm_lock(sqlite3_file* f, int off, int n, int flags) {
  return real(f)->pMethods->xShmLock(real(f), off, n, flags);
}
void f_shm_barrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int f_shm_unmap(sqlite3_file* f, int del) { return real(f)->pMethods->xShmUnmap(real(f), del); }
int f_fetch(sqlite3_file* f, sqlite3_int64 off, int n, void** pp) {
  return real(f)->pMethods->xFetch(real(f), off, n, pp);
}
int f_unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
  return real(f)->pMethods->xUnfetch(real(f), off, p);
}

int v_open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out_flags) {
  FaultFile* ff = reinterpret_cast<FaultFile*>(f);
  ff->base.pMethods = nullptr;
  int rc = g_real->xOpen(g_real, name, ff->real(), flags, out_flags);
  if (rc != SQLITE_OK) return rc;
  if (flags & SQLITE_OPEN_MAIN_DB) ++g_reads.opened;
  // Our methods speak the same version as the real file's.
  static bool ready = false;
  if (!ready) {
    const sqlite3_io_methods* m = ff->real()->pMethods;
    g_methods = sqlite3_io_methods{std::min(m->iVersion, 3), f_close, f_read, f_write, f_truncate,
                                   f_sync, f_size, f_lock, f_unlock, f_check, f_control, f_sector,
                                   f_caps, f_shm_map, f_shm_lock, f_shm_barrier, f_shm_unmap,
                                   f_fetch, f_unfetch};
    ready = true;
  }
  ff->base.pMethods = ff->real()->pMethods ? &g_methods : nullptr;
  return SQLITE_OK;
}

void register_faulty_vfs() {
  if (sqlite3_vfs_find(kVfsName)) return;
  g_real = sqlite3_vfs_find(nullptr);
  ASSERT_NE(g_real, nullptr);
  g_vfs = *g_real;
  g_vfs.zName = kVfsName;
  g_vfs.szOsFile = int(sizeof(FaultFile)) + g_real->szOsFile;
  g_vfs.pNext = nullptr;
  g_vfs.xOpen = v_open;
  ASSERT_EQ(sqlite3_vfs_register(&g_vfs, 0), SQLITE_OK);
}

// ---- looking at the file from outside ----

StoreValue iv(int32_t i) { return StoreValue::of_int(i); }
StoreValue fv(float f) { return StoreValue::of_float(f); }
StoreValue sv(const std::string& s) { return StoreValue::of_string(s); }

using State = std::map<std::string, StoreValue>;

void put_all(Store& st, const State& s) {
  for (const auto& e : s) {
    const StoreValue& v = e.second;
    switch (v.type) {
      case StoreType::Int: st.set_int(e.first, v.i); break;
      case StoreType::Float: st.set_float(e.first, v.f); break;
      case StoreType::String: st.set_string(e.first, v.s); break;
    }
  }
}

State in_memory(const Store& st) {
  State out;
  for (const StoreEntry& e : st.entries()) out[e.key] = e.value;
  return out;
}

std::string describe(const State& s) {
  std::string out;
  for (const auto& e : s) out += e.first + " ";
  return out.empty() ? "(empty)" : out;
}

// A second, plain connection: the integrity check, and the values a new run would read.
struct Outside {
  std::string integrity;
  State values;
};

Outside look(const std::string& path) {
  Outside r;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    r.integrity = "cannot open";
    sqlite3_close(db);
    return r;
  }
  r.integrity = test::integrity_of(db);
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, type, ival, sval FROM kv", -1, &q, nullptr) == SQLITE_OK) {
    while (sqlite3_step(q) == SQLITE_ROW) {
      std::string key = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
      int type = sqlite3_column_int(q, 1);
      if (type == 0) r.values[key] = iv(int32_t(sqlite3_column_int64(q, 2)));
      if (type == 1) {
        uint32_t bits = uint32_t(sqlite3_column_int64(q, 2));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        r.values[key] = fv(f);
      }
      if (type == 2) r.values[key] = sv(reinterpret_cast<const char*>(sqlite3_column_text(q, 3)));
    }
  }
  sqlite3_finalize(q);
  sqlite3_close(db);
  return r;
}

size_t count_containing(const std::vector<std::string>& lines, const std::string& part) {
  size_t n = 0;
  for (const auto& l : lines) n += l.find(part) != std::string::npos;
  return n;
}

struct TempDir : test::TempDir {
  TempDir() : test::TempDir("pinfall_store_fault") {}
};

// ---- the cases ----

// What happens between the last good flush and the faulty one.
enum class Step { Flush, ClearAll, Checkpoint };

const State kBefore = {{"level1", sv("on")}, {"level2", sv("on")}, {"score", fv(1500.0f)},
                       {"Highscore", fv(2000.0f)}, {"music1on", iv(1)}};

// The change the faulty step tries to save: new, updated and retyped keys.
void change(Store& st, Step step) {
  if (step == Step::ClearAll) {
    st.clear();
    st.set_string("level1", "on");
    st.set_float("score", 0.0f);
    return;
  }
  st.set_float("score", 2500.0f);
  st.set_float("Highscore", 2500.0f);
  st.set_string("level3", "on");
  st.set_int("DEL12", 12);
  st.set_string(std::string(300, 'k'), std::string(5000, 'v'));  // more than one page
  st.set_string("music1on", "retyped");
}

// A store on the faulty disk holding kBefore, flushed and checkpointed (counts nothing).
std::unique_ptr<Store> prepared(const std::string& path) {
  g_faults.disarm();
  auto st = std::make_unique<Store>(sqlite_backend(path, kVfsName));
  put_all(*st, kBefore);
  EXPECT_TRUE(st->flush());
  st->checkpoint();
  st->set_int("DEL9", 9);  // something in the journal for a checkpoint to fold in
  EXPECT_TRUE(st->flush());
  return st;
}

State with_del9(State s) {
  s["DEL9"] = iv(9);
  return s;
}

// How many writes, syncs and truncations the step makes on a working disk.
int ops_of(Step step) {
  TempDir dir;
  auto st = prepared(dir.file("progress.db"));
  g_faults.count_only();
  if (step == Step::Checkpoint) {
    st->checkpoint();
  } else {
    change(*st, step);
    EXPECT_TRUE(st->flush());
  }
  int n = g_faults.ops;
  g_faults.disarm();
  return n;
}

const char* step_name(Step s) {
  switch (s) {
    case Step::Flush: return "flush";
    case Step::ClearAll: return "clear-all";
    case Step::Checkpoint: return "checkpoint";
  }
  return "?";
}

class StoreFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_faulty_vfs();
    set_log_quiet(true);
    take_log();
  }
  void TearDown() override {
    g_faults.disarm();
    g_reads = ReadFaults{};
  }
};

TEST_F(StoreFaultTest, EveryStepWritesSomething) {
  // Otherwise the table below would test nothing.
  EXPECT_GT(ops_of(Step::Flush), 0);
  EXPECT_GT(ops_of(Step::ClearAll), 0);
  EXPECT_GT(ops_of(Step::Checkpoint), 0);
}

TEST_F(StoreFaultTest, FailingOpOfAFlushLosesNothingAndLeavesTheLastGoodState) {
  constexpr int kFirstOps = 12;
  int cases = 0;
  for (Step step : {Step::Flush, Step::ClearAll, Step::Checkpoint}) {
    const int ops = std::min(ops_of(step), kFirstOps);
    for (int at = 0; at < ops; ++at) {
      for (bool for_good : {false, true}) {
        for (bool full : {false, true}) {
          SCOPED_TRACE(std::string(step_name(step)) + ", op " + std::to_string(at) +
                       (for_good ? ", for good" : ", once") + (full ? ", disk full" : ", I/O error"));
          ++cases;
          TempDir dir;
          const std::string path = dir.file("progress.db");
          auto st = prepared(path);
          const State saved = with_del9(kBefore);
          take_log();

          g_faults.arm(at, for_good, full);
          State wanted = saved;
          if (step == Step::Checkpoint) {
            st->checkpoint();  // may fail: nothing is lost, the journal still holds it all
          } else {
            change(*st, step);
            wanted = in_memory(*st);
            EXPECT_FALSE(st->flush());
            EXPECT_GE(g_faults.failed, 1) << "the fault did not come in this flush";
            // Memory keeps every value, and the file is exactly the last good flush.
            EXPECT_EQ(in_memory(*st), wanted);
            Outside o = look(path);
            EXPECT_EQ(o.integrity, "ok");
            EXPECT_EQ(o.values, saved) << describe(o.values);
            // Flushes during the spell: saved only when the fault was a one-off, warned once.
            bool later = st->flush();
            EXPECT_EQ(later, !for_good);
            if (for_good) {
              EXPECT_FALSE(st->flush());
              st->set_int("during", 1);
              wanted["during"] = iv(1);
              EXPECT_FALSE(st->flush());
              EXPECT_EQ(look(path).values, saved);
            }
            auto log = take_log();
            EXPECT_EQ(count_containing(log, "warning: progress store: could not save to " + path), 1u)
                << (log.empty() ? "" : log[0]);
            EXPECT_EQ(count_containing(log, "saving works again"), for_good ? 0u : 1u);
            if (full) {
              EXPECT_EQ(count_containing(log, "full"), 1u) << (log.empty() ? "" : log[0]);
            }
          }
          // The disk works again: everything arrives.
          g_faults.disarm();
          EXPECT_TRUE(st->flush());
          if (for_good && step != Step::Checkpoint) {
            EXPECT_EQ(take_log(), std::vector<std::string>{"progress store: saving works again"});
          }
          Outside o = look(path);
          EXPECT_EQ(o.integrity, "ok");
          EXPECT_EQ(o.values, wanted) << describe(o.values);
          st->checkpoint();
          st.reset();
          // A new run reads the same.
          o = look(path);
          EXPECT_EQ(o.integrity, "ok");
          EXPECT_EQ(o.values, wanted);
          Store again(sqlite_backend(path));
          EXPECT_EQ(in_memory(again), wanted);
          EXPECT_TRUE(take_log().empty());
          EXPECT_FALSE(fs::exists(path + ".damaged-1")) << "a good file was taken for damaged";
        }
      }
    }
  }
  EXPECT_GE(cases, 3 * 4);
}

TEST_F(StoreFaultTest, DiskThatNeverWorksAgainStillQuitsCleanly) {
  TempDir dir;
  const std::string path = dir.file("progress.db");
  {
    auto st = prepared(path);
    g_faults.arm(0, true, true);
    change(*st, Step::Flush);
    EXPECT_FALSE(st->flush());
    // Quitting flushes and checkpoints one more time; both fail, neither hangs or crashes.
  }
  g_faults.disarm();
  EXPECT_EQ(count_containing(take_log(), "could not save"), 1u);
  Outside o = look(path);
  EXPECT_EQ(o.integrity, "ok");
  EXPECT_EQ(o.values, with_del9(kBefore));
}

TEST_F(StoreFaultTest, FailingDiskAtTheFirstStartIsNoDamageAndCatchesUp) {
  // The first run makes the file; the disk refuses its first writes.
  for (bool full : {false, true}) {
    for (bool for_good : {false, true}) {
      SCOPED_TRACE(std::string(for_good ? "for good" : "once") + (full ? ", disk full" : ", I/O error"));
      TempDir dir;
      const std::string path = dir.file("progress.db");
      take_log();
      g_faults.arm(0, for_good, full);
      {
        Store st(sqlite_backend(path, kVfsName));
        st.set_string("level1", "on");
        st.set_float("score", 10.0f);
        EXPECT_EQ(st.flush(), !for_good);
        EXPECT_EQ(st.flush(), !for_good);
        g_faults.disarm();
        EXPECT_TRUE(st.flush());
        EXPECT_EQ(st.get_string("level1"), "on");
      }
      auto log = take_log();
      EXPECT_EQ(count_containing(log, "damaged"), 0u) << log[0];
      EXPECT_EQ(count_containing(log, "could not save"), for_good ? 1u : 0u);
      EXPECT_FALSE(fs::exists(path + ".damaged-1"));
      Outside o = look(path);
      EXPECT_EQ(o.integrity, "ok");
      EXPECT_EQ(o.values, (State{{"level1", sv("on")}, {"score", fv(10.0f)}}));
    }
  }
}

// ---- reading at the start ----

// Another process holds the file when the run starts and lets go within the start's patience:
// the run waits for it and reads the file, instead of playing on an empty store.
struct ExclusiveHold : test::HeldTransaction {
  explicit ExclusiveHold(const std::string& path)
      : HeldTransaction(path, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;") {}
};
ExclusiveHold* g_hold = nullptr;

TEST_F(StoreFaultTest, LockAtTheStartIsWaitedForAndTheFileRead) {
  TempDir dir;
  const std::string path = dir.file("progress.db");
  {
    Store st(sqlite_backend(path));
    st.set_float("score", 500000.0f);
    st.set_float("Highscore", 900000.0f);
  }
  ExclusiveHold hold(path);
  g_hold = &hold;
  // It lets go after the eighth refusal: past a wait of 50 ms (SQLite's busy wait sleeps 1, 2, 5,
  // 10, 15, 20, 25 ms between tries), well within the start's patience.
  g_reads.on_busy = [] {
    if (g_reads.busy == 8) g_hold->release();
  };
  Store st(sqlite_backend(path, kVfsName));
  g_reads.on_busy = nullptr;
  EXPECT_GE(g_reads.busy, 8) << "the file was never found locked";
  EXPECT_TRUE(st.opened());
  EXPECT_EQ(st.get_float("score"), 500000.0f);
  EXPECT_EQ(st.get_float("Highscore"), 900000.0f);
  EXPECT_TRUE(take_log().empty());
}

// A file that SQLite answers the same failure on every try (out of memory, too big: what some
// damaged files give) is damaged: kept aside, and the run saves to a fresh file. The same failure
// once is no damage.
TEST_F(StoreFaultTest, FileThatFailsTheSameWayOnEveryTryIsDamaged) {
  // The start tries a file three times; the fresh file made after it is fine.
  struct Case {
    const char* name;
    int code;
    int opens;  // how many of the openings fail
    bool damaged;
  } cases[] = {
      {"out of memory on every try", SQLITE_NOMEM, 3, true},
      {"too big on every try", SQLITE_TOOBIG, 3, true},
      {"out of memory once", SQLITE_NOMEM, 1, false},
      {"out of memory twice", SQLITE_NOMEM, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file("progress.db");
    {
      Store st(sqlite_backend(path));
      st.set_string("level4", "on");
    }
    const std::string bytes = test::read_file(path);
    take_log();
    g_reads.code = c.code;
    g_reads.opens = c.opens;
    {
      Store st(sqlite_backend(path, kVfsName));
      EXPECT_GE(g_reads.failed, c.opens) << "each failing opening failed";
      g_reads = ReadFaults{};
      auto log = take_log();
      EXPECT_EQ(count_containing(log, "is damaged"), c.damaged ? 1u : 0u) << (log.empty() ? "" : log[0]);
      EXPECT_TRUE(st.opened()) << "either read or set aside: never played in memory for good";
      EXPECT_EQ(st.get_string("level4"), c.damaged ? "" : "on");
      st.set_int("fresh", 1);
      EXPECT_TRUE(st.flush());
    }
    EXPECT_EQ(fs::exists(path + ".damaged-1"), c.damaged);
    if (c.damaged) EXPECT_TRUE(test::read_file(path + ".damaged-1") == bytes) << "kept as it was found";
    Outside o = look(path);
    EXPECT_EQ(o.values.count("fresh"), 1u);
  }
}

// A full disk at the start (no room for the journal's index either). A file with nothing in its
// journal is read and played from, and what the run changes is saved once the disk takes it. One
// whose journal holds frames cannot be read without that index: the run never writes it, and keeps
// its own progress beside it. Never an empty store's values over the file's.
TEST_F(StoreFaultTest, FileOnAFullDiskIsNeverOverwrittenUnread) {
  for (bool journal : {false, true}) {
    SCOPED_TRACE(journal ? "frames in the journal" : "checkpointed");
    TempDir dir;
    const std::string path = dir.file("progress.db");
    {
      auto st = prepared(path);
      st->set_float("score", 5000.0f);
      EXPECT_TRUE(st->flush());
      if (!journal) st->checkpoint();
      // Killed: the journal stays as it is.
      if (journal) {
        g_faults.arm(0, true, true);
        st.reset();
        g_faults.disarm();
      }
    }
    State before = with_del9(kBefore);
    before["score"] = fv(5000.0f);
    take_log();
    g_faults.arm(0, true, true);
    g_reads.shm_full = true;
    auto st = std::make_unique<Store>(sqlite_backend(path, kVfsName));
    EXPECT_EQ(st->opened(), !journal);
    EXPECT_EQ(st->get_float("score"), journal ? 0.0f : 5000.0f);
    st->set_float("score", st->get_float("score") + 120.0f);
    EXPECT_FALSE(st->flush());
    EXPECT_NE(st->notice(), "") << "the player is told";
    g_faults.disarm();
    g_reads.shm_full = false;
    EXPECT_EQ(st->flush(), !journal);
    EXPECT_EQ(st->notice() == "", !journal);
    st->flush_before_exit(0);
    st.reset();
    Outside o = look(path);
    EXPECT_EQ(o.integrity, "ok");
    State want = before;
    if (!journal) want["score"] = fv(5120.0f);
    EXPECT_EQ(o.values, want) << describe(o.values);
    if (journal) {
      EXPECT_EQ(look(path + ".unsaved-1").values, (State{{"score", fv(120.0f)}}));
    }
  }
}

}  // namespace
}  // namespace pf
