// The progress file: opening it (and keeping a damaged one aside), one transaction per flush,
// checkpoints at quiet moments. What the file holds and how it is checked: sqlite.h.
#include "engine/store/sqlite.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/store/run_lock.h"

namespace pf {
namespace {

namespace fs = std::filesystem;
using sqlite_store::Opened;

// How long every save waits for another process's lock (the first open waits longer, its
// patience). Opening again after a failure does not wait: it happens on the frame path, and the
// next frame tries again.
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
  SqliteBackend(std::string path, std::string vfs, int patience_ms, bool locked = true)
      : path_(std::move(path)), vfs_(std::move(vfs)), patience_ms_(patience_ms), locked_(locked) {
    sqlite_store::keep_memory();
  }
  ~SqliteBackend() override { close(); }

  std::string where() const override { return path_; }

  // ---- opening ----

  StoreLoad load(std::vector<StoreEntry>& out) override {
    out.clear();
    close();
    const int patience = first_load_ ? patience_ms_ : 0;
    // Read again after the start could not: only read, for the run may not take what it finds.
    const bool again = !first_load_;
    first_load_ = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience);
    StoreLoad r;
    std::error_code ec;
    fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    // A device or a pipe is nobody's progress (and SQLite would make its journal beside it). A
    // folder is someone's mistake that may yet be put right: tried again.
    struct stat sb;
    if (stat(path_.c_str(), &sb) == 0 && !S_ISREG(sb.st_mode) && !S_ISDIR(sb.st_mode)) {
      r.kind = StoreLoad::NotRead;
      r.problem = "it is not a regular file";
      return r;
    }
    const bool theirs = locked_ && lock_.take(path_, patience) == RunLock::Theirs;
    read_only_ = theirs || again;
    // Nothing there, in a place that takes files (its lock is made): saving makes it.
    if (again && lock_.state() == RunLock::Mine && !path_exists(path_)) return r;

    // Closed, and nothing half-read kept: what an open that did not succeed leaves.
    auto left_empty = [&](StoreLoad::Kind kind) {
      close();
      out.clear();
      r.kind = kind;
      return r;
    };
    // What was read, as this run may use it.
    auto read = [&]() {
      // A connection that only read is made again for writing when saving.
      if (read_only_) close();
      if (theirs) {
        close();
        r.kind = StoreLoad::Kept;
        r.problem = RunLock::theirs_problem();
        r.notice = RunLock::theirs_notice();
      }
      return r;
    };
    std::string why;
    switch (open_checked(why, &out, deadline)) {
      case Opened::Ok: return read();
      case Opened::Disk:
        // Nothing there to read: start empty; write() sets the file up once the disk takes it.
        left_empty(StoreLoad::Read);
        return read();
      case Opened::Newer:
        close();
        r.kind = StoreLoad::Kept;
        r.problem = "it was made by a newer version of Pinfall (schema " + std::to_string(version_) +
                    "); it is read where it can be and left as it is";
        r.notice = "The progress file is from a newer Pinfall:\nprogress made now is not saved into it";
        return r;
      case Opened::Unavailable:
      case Opened::Suspect:
        r.problem = theirs ? RunLock::theirs_problem() + ", and it could not be read: " + why : why;
        r.notice = theirs ? RunLock::theirs_notice() : "";
        r.again = !theirs;
        return left_empty(StoreLoad::NotRead);
      case Opened::Damaged: break;
    }
    left_empty(StoreLoad::NotRead);
    if (theirs) {
      // Not ours to move: the run that holds it reads it (or will find it damaged itself).
      r.problem = RunLock::theirs_problem() + ", and it reads as damaged: " + why;
      r.notice = RunLock::theirs_notice();
      return r;
    }
    if (!path_exists(path_)) {
      r.problem = why;  // the journal alone looked wrong; there is no file to keep aside
      r.again = true;
      return r;
    }
    std::string aside, problem;
    if (!move_aside(aside, problem)) {
      r.problem = "it is damaged (" + why + ") and could not be moved aside: " + problem;
      return r;
    }
    log_line("warning: progress store " + path_ + " is damaged (" + why + "); kept it as " + aside +
             " and started empty");
    read_only_ = false;  // a fresh file in its place
    switch (open_checked(why, &out, deadline)) {
      case Opened::Ok:
        r.kind = StoreLoad::Read;
        return r;
      case Opened::Disk: return left_empty(StoreLoad::Read);
      default:
        r.problem = "could not create a fresh file: " + why;
        r.again = true;
        return left_empty(StoreLoad::NotRead);
    }
  }

  // ---- saving ----

  bool write(bool clear_first, const std::vector<const StoreEntry*>& changes,
             const std::vector<std::string>& removed, std::string& problem) override {
    // Only the run that holds the file writes it.
    if (locked_ && lock_.take(path_, 0) != RunLock::Mine) {
      problem = lock_.state() == RunLock::Theirs ? RunLock::theirs_problem()
                                                 : "its lock file " + path_ + ".lock cannot be made";
      return false;
    }
    if (!db_) {
      std::string why;
      read_only_ = false;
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

  bool save_beside(const std::vector<StoreEntry>& all, std::string& where, std::string& problem) override {
    // A name nobody has: made empty here first, so that two runs never pick the same one.
    for (int n = 1;; ++n) {
      where = path_ + ".unsaved-" + std::to_string(n);
      int fd = ::open(where.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd >= 0) {
        ::close(fd);
        break;
      }
      if (errno != EEXIST || n >= 10000) {
        problem = std::strerror(errno);
        return false;
      }
    }
    bool ok = false;
    {
      SqliteBackend beside(where, vfs_, 0, false);
      std::vector<StoreEntry> none;
      if (beside.load(none).kind == StoreLoad::Read) {
        std::vector<const StoreEntry*> ptrs;
        for (const StoreEntry& e : all) ptrs.push_back(&e);
        ok = beside.write(true, ptrs, {}, problem);
        if (ok) beside.checkpoint();
      } else {
        problem = "it could not be made";
      }
    }
    if (!ok) {
      std::error_code ec;
      for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(where + suffix, ec);
    }
    return ok;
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
    // A connection that can only read (the file or its folder was read-only when it opened) is
    // made again at the next save, so that saving works once the place takes writes.
    if (sqlite3_db_readonly(db_, "main") == 1) close();
    return false;
  }

  Opened failed(std::string& why, int rc) {
    why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    return sqlite_store::classify(rc);
  }

  bool prepare(const char* sql, sqlite3_stmt** st) {
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr) == SQLITE_OK;
  }

  // open_db, tried again while it fails in a way that may pass; the same failure on every try
  // makes the file damaged. Waits for another process's lock until `deadline`.
  Opened open_checked(std::string& why, std::vector<StoreEntry>* out,
                      std::chrono::steady_clock::time_point deadline) {
    constexpr int kTries = 3;
    std::string first;
    for (int t = 1;; ++t) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      Opened o = open_db(why, out, int(std::max<int64_t>(left.count(), 0)));
      if (o == Opened::Unavailable && !read_only_ && !busy(last_rc_)) {
        // Perhaps it can be read although not written (a read-only folder or file).
        close();
        if (out) out->clear();
        std::string ro_why;
        read_only_ = true;
        Opened ro = open_db(ro_why, out, 0);
        if (ro == Opened::Unavailable && journal_empty()) {
          // SQLite reads a journalled file only where it can make the journal's index beside it
          // (not in a read-only folder); with no journal to follow, the file alone is all of it.
          close();
          if (out) out->clear();
          immutable_ = true;
          ro = open_db(ro_why, out, 0);
          immutable_ = false;
        }
        read_only_ = false;  // (it was, to come here)
        if (ro != Opened::Unavailable) {
          o = ro;
          why = ro_why;
        }
        // What it holds is read; saving opens it again, for writing, once the place takes it.
        if (o == Opened::Ok) close();
      }
      if (o != Opened::Suspect) return o;
      close();
      if (out) out->clear();
      if (t == 1) first = why;
      else if (why != first) return Opened::Unavailable;
      if (t == kTries) {
        why += ", on each of " + std::to_string(kTries) + " tries";
        return Opened::Damaged;
      }
    }
  }

  // No journal beside the file, or an empty one: the file holds all there is.
  bool journal_empty() const {
    std::error_code ec;
    for (const char* suffix : {"-wal", "-journal"}) {
      const std::string j = path_ + suffix;
      if (path_exists(j) && (!fs::is_regular_file(j, ec) || fs::file_size(j, ec) != 0 || ec)) return false;
    }
    return true;
  }

  // A path as a file: URI holds it (every byte but the plainest escaped).
  static std::string uri_path(const std::string& p) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : p) {
      if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
        out += char(c);
      } else {
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 15];
      }
    }
    return out;
  }

  static bool busy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

  // Opens the file and checks it is ours; with `out`, reads every row too. Nothing is changed in
  // the file before those checks pass, so a damaged file is kept aside exactly as it was found;
  // nothing at all when it is opened only to be read (read_only_: another run holds it) or comes
  // from a newer version.
  Opened open_db(std::string& why, std::vector<StoreEntry>* out, int patience_ms) {
    last_rc_ = SQLITE_OK;
    if (!vfs_.empty() && !sqlite3_vfs_find(vfs_.c_str())) {
      why = "no SQLite VFS named '" + vfs_ + "'";
      return Opened::Unavailable;  // nothing wrong with the file: leave it where it is
    }
    int mode = read_only_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    std::string name = path_;
    if (immutable_) {
      name = "file:" + uri_path(path_) + "?immutable=1";
      mode = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    }
    int rc = sqlite3_open_v2(name.c_str(), &db_, mode | SQLITE_OPEN_NOMUTEX, vfs_.empty() ? nullptr : vfs_.c_str());
    // Opening reads nothing yet: whatever fails here is the place, not what the file holds.
    if (rc != SQLITE_OK) {
      last_rc_ = rc;
      why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      return Opened::Unavailable;
    }
    sqlite3_busy_timeout(db_, patience_ms);
    // Closing the last connection would fold the journal into the main file: not before the
    // file has passed its checks, or a file kept aside as damaged would not be the one found.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    bool have_table = false;
    Opened r = sqlite_store::check_file(db_, have_table, version_, why);
    if (r == Opened::Newer) {
      if (out) {
        r = sqlite_store::read_rows(db_, *out, why, false);
        if (r != Opened::Newer) out->clear();
      }
      return r;
    }
    if (r != Opened::Ok) return remember(r);
    if (have_table && out) {
      r = sqlite_store::read_rows(db_, *out, why);
      if (r != Opened::Ok) return remember(r);
    }
    // A file SQLite will only read although it may be written (its header names a newer write
    // format) would refuse every save for ever.
    if (!read_only_ && sqlite3_db_readonly(db_, "main") == 1 && access(path_.c_str(), W_OK) == 0) {
      why = "a file format this SQLite can read but not write";
      return Opened::Damaged;
    }
    if (read_only_) return Opened::Ok;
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
        return busy(rc) ? Opened::Unavailable : Opened::Disk;
      }
    }
    // Files made before the schema was stamped are of this version too.
    if (version_ < sqlite_store::kSchemaVersion)
      sqlite_store::exec(db_, ("PRAGMA user_version=" + std::to_string(sqlite_store::kSchemaVersion)).c_str());

    if (!prepare("BEGIN IMMEDIATE", &begin_) || !prepare("COMMIT", &commit_) ||
        !prepare("ROLLBACK", &rollback_) || !prepare("DELETE FROM kv", &clear_) ||
        !prepare("DELETE FROM kv WHERE key = ?1", &del_) ||
        !prepare("INSERT OR REPLACE INTO kv(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)",
                 &put_))
      return failed(why, sqlite3_errcode(db_));
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    return Opened::Ok;
  }

  Opened remember(Opened r) {
    if (db_) last_rc_ = sqlite3_errcode(db_);
    return r;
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
  int patience_ms_;
  bool locked_;           // takes the run lock (a file saved beside another has none)
  RunLock lock_;
  bool read_only_ = false;  // opened only to be read
  bool immutable_ = false;  // read as a file nothing else changes (no journal to follow)
  int version_ = 0;         // the file's user_version
  int last_rc_ = SQLITE_OK;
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

std::unique_ptr<StoreBackend> sqlite_backend(const std::string& path, const std::string& vfs, int patience_ms) {
  return std::make_unique<SqliteBackend>(path, vfs, patience_ms);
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
