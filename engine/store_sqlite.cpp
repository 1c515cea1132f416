// The progress file: one SQLite table of typed values, WAL journal, one transaction per flush.
//
//   kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, ival INTEGER, fval REAL, sval TEXT)
//
// type 0 = int (ival), 1 = float, 2 = string (sval). A float keeps its exact 32-bit pattern in
// ival (so NaN payloads and -0 survive; SQLite would turn a NaN REAL into NULL) and its value in
// fval for anyone looking at the file with the sqlite3 shell.
#include <SDL.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/log.h"
#include "engine/store.h"

namespace pf {
namespace {

namespace fs = std::filesystem;

constexpr int kBusyTimeoutMs = 50;
// We checkpoint ourselves at quiet moments (wal_autocheckpoint=0 keeps that work off the frame
// path). Should nobody do so for a very long time, fold the journal in once it gets this big
// (pages of 4 KiB) so the -wal file stops growing.
constexpr int kWalSafetyPages = 8192;

// Busy: someone else holds the file. Bad: the file is not a store of ours. Disk: the file reads
// fine but could not be set up for writing (a full or failing disk).
enum class Opened { Ok, Busy, Bad, Disk };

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
  SqliteBackend(std::string path, std::string vfs) : path_(std::move(path)), vfs_(std::move(vfs)) {}
  ~SqliteBackend() override { close(); }

  std::string where() const override { return path_; }

  bool load(std::vector<StoreEntry>& out, std::string& problem) override {
    out.clear();
    close();
    std::error_code ec;
    fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);

    std::error_code size_ec;
    const bool had_data = path_exists(path_) && fs::file_size(path_, size_ec) > 0 && !size_ec;
    std::string why;
    Opened r = open_db(why, &out);
    if (r == Opened::Ok) return true;
    close();
    out.clear();
    if (r == Opened::Disk && !had_data) {
      // A new file could not be set up: there was nothing to read, so nothing is lost by starting
      // empty. write() sets the file up at a later flush, once the disk takes it.
      return true;
    }
    if (r == Opened::Busy || r == Opened::Disk || !path_exists(path_)) {
      // Someone else holds the file, or there is nothing there to blame: leave it alone.
      problem = why;
      return false;
    }

    std::string aside;
    if (!move_aside(aside, problem)) {
      problem = "it is damaged (" + why + ") and could not be moved aside: " + problem;
      return false;
    }
    log_line("warning: progress store " + path_ + " is damaged (" + why + "); kept it as " + aside +
             " and started empty");
    r = open_db(why, &out);
    if (r == Opened::Ok) return true;
    close();
    out.clear();
    problem = "could not create a fresh file: " + why;
    return false;
  }

  bool write(bool clear_first, const std::vector<const StoreEntry*>& changes,
             const std::vector<std::string>& removed, std::string& problem) override {
    if (!db_) {
      std::string why;
      if (open_db(why, nullptr) != Opened::Ok) {
        close();
        problem = why;
        return false;
      }
    }
    if (!step(begin_)) return fail(problem);
    if (clear_first && !step(clear_)) return fail(problem);
    for (const std::string& k : removed) {
      sqlite3_bind_text(del_, 1, k.data(), int(k.size()), SQLITE_STATIC);
      if (!step(del_)) return fail(problem);
    }
    for (const StoreEntry* e : changes) {
      const StoreValue& v = e->value;
      sqlite3_bind_text(put_, 1, e->key.data(), int(e->key.size()), SQLITE_STATIC);
      // Every parameter is bound each time: a stale SQLITE_STATIC text would point at freed memory.
      switch (v.type) {
        case StoreType::Int:
          sqlite3_bind_int(put_, 2, 0);
          sqlite3_bind_int64(put_, 3, v.i);
          sqlite3_bind_null(put_, 4);
          sqlite3_bind_null(put_, 5);
          break;
        case StoreType::Float: {
          uint32_t bits;
          std::memcpy(&bits, &v.f, sizeof bits);
          sqlite3_bind_int(put_, 2, 1);
          sqlite3_bind_int64(put_, 3, int64_t(bits));
          sqlite3_bind_double(put_, 4, double(v.f));
          sqlite3_bind_null(put_, 5);
          break;
        }
        case StoreType::String:
          sqlite3_bind_int(put_, 2, 2);
          sqlite3_bind_null(put_, 3);
          sqlite3_bind_null(put_, 4);
          sqlite3_bind_text(put_, 5, v.s.data(), int(v.s.size()), SQLITE_STATIC);
          break;
      }
      if (!step(put_)) return fail(problem);
    }
    if (!step(commit_)) return fail(problem);
    return true;
  }

  void checkpoint() override {
    if (db_) sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  }

 private:
  // Runs a statement that is prepared once and kept; true when it finished without error.
  static bool step(sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
  }

  bool fail(std::string& problem) {
    problem = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) step(rollback_);
    return false;
  }

  Opened failed(std::string& why, int rc) {
    why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? Opened::Busy : Opened::Bad;
  }

  // Runs sql; the first column of its first row (if any) goes to `first`.
  int exec(const char* sql, std::string* first = nullptr) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    bool got = false;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      if (first && !got) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        *first = t ? reinterpret_cast<const char*>(t) : "";
      }
      got = true;
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  bool prepare(const char* sql, sqlite3_stmt** st) {
    return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr) == SQLITE_OK;
  }

  // Opens the file and checks it is ours; with `out`, reads every row too. Nothing is changed in
  // the file before those checks pass, so a damaged file is kept aside exactly as it was found.
  Opened open_db(std::string& why, std::vector<StoreEntry>* out) {
    if (!vfs_.empty() && !sqlite3_vfs_find(vfs_.c_str())) {
      why = "no SQLite VFS named '" + vfs_ + "'";
      return Opened::Busy;  // nothing wrong with the file: leave it where it is
    }
    int rc = sqlite3_open_v2(path_.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             vfs_.empty() ? nullptr : vfs_.c_str());
    if (rc != SQLITE_OK) return failed(why, rc);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    std::string check;
    // The full check, not quick_check: a file whose index disagrees with its table passes the
    // quick one, reads fine, and then refuses every write as malformed.
    if ((rc = exec("PRAGMA integrity_check", &check)) != SQLITE_OK) return failed(why, rc);
    if (check != "ok") {
      why = "integrity check: " + check;
      return Opened::Bad;
    }
    bool have_table = false;
    if (!schema_ok(why, have_table)) return Opened::Bad;
    if (have_table && out) {
      Opened r = read_all(*out, why);
      if (r != Opened::Ok) return r;
    }

    // Not fatal when refused (a read-only file still loads; saving then warns).
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    exec("PRAGMA wal_autocheckpoint=0");
    sqlite3_wal_hook(db_, wal_hook, nullptr);
    if (!have_table) {
      rc = exec(
          "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, "
          "ival INTEGER, fval REAL, sval TEXT)");
      if (rc != SQLITE_OK) {
        Opened r = failed(why, rc);
        return r == Opened::Busy ? r : Opened::Disk;
      }
    }

    if (!prepare("BEGIN IMMEDIATE", &begin_) || !prepare("COMMIT", &commit_) ||
        !prepare("ROLLBACK", &rollback_) || !prepare("DELETE FROM kv", &clear_) ||
        !prepare("DELETE FROM kv WHERE key = ?1", &del_) ||
        !prepare("INSERT OR REPLACE INTO kv(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)",
                 &put_))
      return failed(why, sqlite3_errcode(db_));
    return Opened::Ok;
  }

  // A fresh file has no tables; ours has exactly kv with our columns. Anything else is some other
  // program's file.
  bool schema_ok(std::string& why, bool& have_table) {
    static const char* const kColumns[] = {"key", "type", "ival", "fval", "sval"};
    std::string others;
    int rc = exec("SELECT group_concat(name, ', ') FROM sqlite_master "
                  "WHERE type = 'table' AND name <> 'kv' AND name NOT LIKE 'sqlite_%'",
                  &others);
    if (rc != SQLITE_OK) {
      why = sqlite3_errmsg(db_);
      return false;
    }
    if (!others.empty()) {
      why = "wrong schema: unknown tables " + others;
      return false;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA table_info(kv)", -1, &st, nullptr) != SQLITE_OK) {
      why = sqlite3_errmsg(db_);
      return false;
    }
    std::string seen;
    bool ok = true;
    int n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 1);
      std::string name = t ? reinterpret_cast<const char*>(t) : "";
      int pk = sqlite3_column_int(st, 5);
      if (!seen.empty()) seen += ", ";
      seen += name;
      if (n >= 5 || name != kColumns[n] || (pk != 0) != (n == 0)) ok = false;
      ++n;
    }
    sqlite3_finalize(st);
    have_table = n > 0;
    if (!have_table) return true;
    if (n != 5) ok = false;
    if (!ok) why = "wrong schema: table kv has columns (" + seen + ")";
    return ok;
  }

  Opened read_all(std::vector<StoreEntry>& out, std::string& why) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, type, ival, sval FROM kv", -1, &st, nullptr);
    if (rc != SQLITE_OK) return failed(why, rc);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      StoreEntry e;
      const char* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      e.key.assign(k ? k : "", size_t(sqlite3_column_bytes(st, 0)));
      int type = sqlite3_column_int(st, 1);
      int64_t ival = sqlite3_column_int64(st, 2);
      if (type == 0) {
        e.value.type = StoreType::Int;
        e.value.i = int32_t(ival);
      } else if (type == 1) {
        e.value.type = StoreType::Float;
        uint32_t bits = uint32_t(ival);
        std::memcpy(&e.value.f, &bits, sizeof bits);
      } else if (type == 2) {
        e.value.type = StoreType::String;
        const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
        e.value.s.assign(s ? s : "", size_t(sqlite3_column_bytes(st, 3)));
      } else {
        sqlite3_finalize(st);
        why = "key '" + e.key + "' has unknown type " + std::to_string(type);
        return Opened::Bad;
      }
      out.push_back(std::move(e));
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return failed(why, rc);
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
