// The progress file: opening it (and keeping a damaged one aside), one transaction per flush,
// checkpoints at quiet moments. What the file holds and how it is checked: sqlite.h.
#include "engine/store/sqlite.h"

#include <SDL.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"

namespace pf {
namespace {

namespace fs = std::filesystem;
using sqlite_store::Opened;

// How long the first open and every save wait for another process's lock. Opening again after a
// failure does not wait: it happens on the frame path, and the next frame tries again.
constexpr int kBusyTimeoutMs = 50;
// We checkpoint ourselves at quiet moments (wal_autocheckpoint=0 keeps that work off the frame
// path). Should nobody do so for a very long time, fold the journal in once it gets this big
// (pages of 4 KiB) so the -wal file stops growing.
constexpr int kWalSafetyPages = 8192;

int wal_hook(void*, sqlite3* db, const char* name, int pages) {
  if (pages >= kWalSafetyPages)
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return SQLITE_OK;
}

bool path_exists(const std::string& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

class SqliteBackend final : public StoreBackend {
 public:
  SqliteBackend(std::string path, std::string vfs) : path_(std::move(path)), vfs_(std::move(vfs)) {
    sqlite_store::keep_memory();
  }
  ~SqliteBackend() override { close(); }

  std::string where() const override { return path_; }

  // ---- opening ----

  bool load(std::vector<StoreEntry>& out, std::string& problem) override {
    out.clear();
    close();
    const int patience = first_load_ ? kBusyTimeoutMs : 0;
    first_load_ = false;
    std::error_code ec;
    fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);

    // Closed, and nothing half-read kept: what an open that did not succeed leaves.
    auto left_empty = [&](bool ok) {
      close();
      out.clear();
      return ok;
    };
    std::string why;
    switch (open_db(why, &out, patience)) {
      case Opened::Ok: return true;
      case Opened::Disk:
        // Nothing there to read: start empty; write() sets the file up once the disk takes it.
        return left_empty(true);
      case Opened::Unavailable:
        problem = why;
        return left_empty(false);
      case Opened::Damaged: break;
    }
    left_empty(false);
    if (!path_exists(path_)) {
      problem = why;  // the journal alone looked wrong; there is no file to keep aside
      return false;
    }
    std::string aside;
    if (!move_aside(aside, problem)) {
      problem = "it is damaged (" + why + ") and could not be moved aside: " + problem;
      return false;
    }
    log_line("warning: progress store " + path_ + " is damaged (" + why + "); kept it as " + aside +
             " and started empty");
    switch (open_db(why, &out, patience)) {
      case Opened::Ok: return true;
      case Opened::Disk: return left_empty(true);
      default:
        problem = "could not create a fresh file: " + why;
        return left_empty(false);
    }
  }

  // ---- saving ----

  bool write(bool clear_first, const std::vector<const StoreEntry*>& changes,
             const std::vector<std::string>& removed, std::string& problem) override {
    if (!db_) {
      std::string why;
      if (open_db(why, nullptr, kBusyTimeoutMs) != Opened::Ok) {
        close();
        problem = why;
        return false;
      }
    }
    if (!step(begin_)) return fail(problem);
    if (clear_first && !step(clear_)) return fail(problem);
    for (const std::string& k : removed) {
      if (!bind_text(del_, 1, k, problem) || !step(del_)) return fail(problem);
    }
    for (const StoreEntry* e : changes) {
      if (!put(*e, problem)) return fail(problem);
    }
    if (!step(commit_)) return fail(problem);
    return true;
  }

  void checkpoint() override {
    if (db_) sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  }

 private:
  // Binds every parameter of the upsert (a stale SQLITE_STATIC text would point at freed memory)
  // and runs it. False when any bind or the step fails; `problem` is set when a bind failed.
  bool put(const StoreEntry& e, std::string& problem) {
    const StoreValue& v = e.value;
    bool ok = bind_text(put_, 1, e.key, problem);
    switch (v.type) {
      case StoreType::Int:
        ok = ok && bound(sqlite3_bind_int(put_, 2, 0), problem) &&
             bound(sqlite3_bind_int64(put_, 3, v.i), problem) &&
             bound(sqlite3_bind_null(put_, 4), problem) && bound(sqlite3_bind_null(put_, 5), problem);
        break;
      case StoreType::Float: {
        uint32_t bits;
        std::memcpy(&bits, &v.f, sizeof bits);
        ok = ok && bound(sqlite3_bind_int(put_, 2, 1), problem) &&
             bound(sqlite3_bind_int64(put_, 3, int64_t(bits)), problem) &&
             bound(sqlite3_bind_double(put_, 4, double(v.f)), problem) &&
             bound(sqlite3_bind_null(put_, 5), problem);
        break;
      }
      case StoreType::String:
        ok = ok && bound(sqlite3_bind_int(put_, 2, 2), problem) &&
             bound(sqlite3_bind_null(put_, 3), problem) && bound(sqlite3_bind_null(put_, 4), problem) &&
             bind_text(put_, 5, v.s, problem);
        break;
    }
    if (!ok) {
      sqlite3_clear_bindings(put_);
      return false;
    }
    return step(put_);
  }

  bool bound(int rc, std::string& problem) {
    if (rc == SQLITE_OK) return true;
    problem = sqlite3_errstr(rc);
    return false;
  }

  bool bind_text(sqlite3_stmt* st, int i, const std::string& s, std::string& problem) {
    // The store refuses texts past its limit long before this; a length SQLite's int cannot
    // hold must never reach it cut short.
    if (s.size() > size_t(INT_MAX)) {
      problem = "a text of " + std::to_string(s.size()) + " bytes is too long for the file";
      return false;
    }
    return bound(sqlite3_bind_text(st, i, s.data(), int(s.size()), SQLITE_STATIC), problem);
  }

  // Runs a statement that is prepared once and kept; true when it finished without error.
  static bool step(sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
  }

  // Rolls back whatever the transaction did; `problem` keeps a bind's reason, else SQLite's.
  bool fail(std::string& problem) {
    if (problem.empty()) problem = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) step(rollback_);
    return false;
  }

  Opened failed(std::string& why, int rc) {
    why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return sqlite_store::classify(rc);
  }

  bool prepare(const char* sql, sqlite3_stmt** st) {
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr) == SQLITE_OK;
  }

  // Opens the file and checks it is ours; with `out`, reads every row too. Nothing is changed in
  // the file before those checks pass, so a damaged file is kept aside exactly as it was found.
  Opened open_db(std::string& why, std::vector<StoreEntry>* out, int patience_ms) {
    if (!vfs_.empty() && !sqlite3_vfs_find(vfs_.c_str())) {
      why = "no SQLite VFS named '" + vfs_ + "'";
      return Opened::Unavailable;  // nothing wrong with the file: leave it where it is
    }
    int rc = sqlite3_open_v2(path_.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             vfs_.empty() ? nullptr : vfs_.c_str());
    // Opening reads nothing yet: whatever fails here is the place, not what the file holds.
    if (rc != SQLITE_OK) {
      why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      return Opened::Unavailable;
    }
    sqlite3_busy_timeout(db_, patience_ms);
    // Closing the last connection would fold the journal into the main file: not before the
    // file has passed its checks, or a file kept aside as damaged would not be the one found.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    bool have_table = false;
    Opened r = sqlite_store::check_file(db_, have_table, why);
    if (r != Opened::Ok) return r;
    if (have_table && out) {
      r = sqlite_store::read_rows(db_, *out, why);
      if (r != Opened::Ok) return r;
    }
    // A file SQLite will only read although it may be written (its header names a newer write
    // format) would refuse every save for ever.
    if (sqlite3_db_readonly(db_, "main") == 1 && access(path_.c_str(), W_OK) == 0) {
      why = "a file format this SQLite can read but not write";
      return Opened::Damaged;
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    // Not fatal when refused (a read-only file still loads; saving then warns).
    sqlite_store::exec(db_, "PRAGMA journal_mode=WAL");
    sqlite_store::exec(db_, "PRAGMA synchronous=NORMAL");
    sqlite_store::exec(db_, "PRAGMA wal_autocheckpoint=0");
    sqlite3_wal_hook(db_, wal_hook, nullptr);
    if (!have_table) {
      rc = sqlite_store::exec(db_, sqlite_store::kCreateTable);
      if (rc != SQLITE_OK) {
        failed(why, rc);
        const int primary = rc & 0xff;
        return primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? Opened::Unavailable : Opened::Disk;
      }
    }

    if (!prepare("BEGIN IMMEDIATE", &begin_) || !prepare("COMMIT", &commit_) ||
        !prepare("ROLLBACK", &rollback_) || !prepare("DELETE FROM kv", &clear_) ||
        !prepare("DELETE FROM kv WHERE key = ?1", &del_) ||
        !prepare("INSERT OR REPLACE INTO kv(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)",
                 &put_))
      return failed(why, sqlite3_errcode(db_));
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    return Opened::Ok;
  }

  bool move_aside(std::string& aside, std::string& problem) {
    for (int n = 1;; ++n) {
      aside = path_ + ".damaged-" + std::to_string(n);
      if (!path_exists(aside)) break;
    }
    std::error_code ec;
    fs::rename(path_, aside, ec);
    if (ec) {
      problem = ec.message();
      return false;
    }
    // The journal files belong to the damaged file; a fresh file must not pick them up.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
      std::string from = path_ + suffix;
      if (path_exists(from)) {
        fs::rename(from, aside + suffix, ec);
        if (ec) fs::remove(from, ec);
      }
    }
    return true;
  }

  void close() {
    for (sqlite3_stmt** st : {&begin_, &commit_, &rollback_, &clear_, &del_, &put_}) {
      sqlite3_finalize(*st);
      *st = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
  }

  std::string path_;
  std::string vfs_;
  bool first_load_ = true;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;
  sqlite3_stmt* del_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
};

}  // namespace

std::unique_ptr<StoreBackend> sqlite_backend(const std::string& path, const std::string& vfs) {
  return std::make_unique<SqliteBackend>(path, vfs);
}

std::string default_store_path() {
  if (char* pref = SDL_GetPrefPath("Pinfall", "pinfall")) {
    std::string dir = pref;
    SDL_free(pref);
    if (!dir.empty()) return dir + "progress.db";
  }
  const char* home = std::getenv("HOME");
  std::string base = home && *home ? std::string(home) + "/.local/share/pinfall/" : std::string();
  return base + "progress.db";
}

}  // namespace pf
