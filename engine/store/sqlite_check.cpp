// Checking and reading a progress file: nothing here writes to it, so a file found wrong is kept
// aside exactly as it was found.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/store/sqlite.h"

namespace pf::sqlite_store {

const char* const kCreateTable =
    "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, ival INTEGER, fval REAL, sval TEXT)";

Opened classify(int rc) {
  switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    // Our statements are fixed and sound: a plain error while checking or reading comes from what
    // the file holds ("unsupported file format", a schema naming an unknown collation).
    case SQLITE_ERROR:
    case SQLITE_FORMAT: return Opened::Damaged;
    // Nothing here comes from the place: a damaged file gives these as readily (a record that
    // claims more than memory holds), so they are tried again before the file is blamed.
    case SQLITE_NOMEM:
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
    case SQLITE_MISMATCH:
    case SQLITE_CONSTRAINT:
    case SQLITE_SCHEMA:
    case SQLITE_INTERNAL:
    case SQLITE_NOTFOUND: return Opened::Suspect;
    default: return Opened::Unavailable;
  }
}

int exec(sqlite3* db, const char* sql, std::string* first) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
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

namespace {

Opened failed(sqlite3* db, int rc, std::string& why) {
  why = sqlite3_errmsg(db);
  return classify(rc);
}

std::string text_of(sqlite3_stmt* st, int col) {
  const unsigned char* t = sqlite3_column_text(st, col);
  return t ? std::string(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(st, col)))
           : std::string();
}

// A key as a message shows it: at most 40 bytes, control bytes as '?'.
std::string shown(const std::string& key) {
  std::string s = key.substr(0, 40);
  for (char& c : s)
    if ((unsigned char)c < 0x20 || c == 0x7f) c = '?';
  return "'" + s + (key.size() > 40 ? "...'" : "'");
}

const char* kind_name(int t) {
  switch (t) {
    case SQLITE_INTEGER: return "an integer";
    case SQLITE_FLOAT: return "a real";
    case SQLITE_TEXT: return "text";
    case SQLITE_BLOB: return "a blob";
    default: return "NULL";
  }
}

}  // namespace

Opened check_file(sqlite3* db, bool& have_table, int& version, std::string& why) {
  have_table = false;
  version = 0;
  std::string check;
  // The full check, not quick_check: a file whose index disagrees with its table passes the
  // quick one, reads fine, and then refuses every write as malformed.
  if (int rc = exec(db, "PRAGMA integrity_check", &check)) return failed(db, rc, why);
  if (check != "ok") {
    why = "integrity check: " + check;
    return Opened::Damaged;
  }
  std::string stamp;
  if (int rc = exec(db, "PRAGMA user_version", &stamp)) return failed(db, rc, why);
  version = std::atoi(stamp.c_str());
  if (version < 0) {
    why = "user_version " + stamp + " is no version of this game";
    return Opened::Damaged;
  }
  if (version > kSchemaVersion) {
    have_table = true;
    return Opened::Newer;
  }

  // Ours is exactly the kv table and the index of its key. SQLite's own tables (statistics from
  // ANALYZE) change nothing; any other table, index, view or trigger is another program's.
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_master", -1, &st, nullptr);
  if (rc != SQLITE_OK) return failed(db, rc, why);
  std::string others;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const std::string type = text_of(st, 0), name = text_of(st, 1), sql = text_of(st, 2);
    const bool has_sql = sqlite3_column_type(st, 2) != SQLITE_NULL;
    if (type == "table" && name == "kv") {
      if (sql != kCreateTable) {
        sqlite3_finalize(st);
        why = "wrong schema: table kv is \"" + sql + "\"";
        return Opened::Damaged;
      }
      have_table = true;
    } else if (type == "index" && name == "sqlite_autoindex_kv_1" && !has_sql) {
    } else if (type == "table" && name.rfind("sqlite_", 0) == 0) {
    } else {
      if (!others.empty()) others += ", ";
      others += type + " " + shown(name);
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return failed(db, rc, why);
  if (!others.empty()) {
    why = "wrong schema: it also holds " + others;
    return Opened::Damaged;
  }
  return Opened::Ok;
}

namespace {

// One row of kv, checked against what its type writes; false with `why` when it holds anything else.
bool parse_row(sqlite3_stmt* st, StoreEntry& e, std::string& why) {
  if (sqlite3_column_type(st, 0) != SQLITE_TEXT) {
    why = std::string("a key is ") + kind_name(sqlite3_column_type(st, 0)) + ", not text";
    return false;
  }
  e.key = text_of(st, 0);
  if (sqlite3_column_type(st, 1) != SQLITE_INTEGER) {
    why = "key " + shown(e.key) + " has a type that is " + kind_name(sqlite3_column_type(st, 1));
    return false;
  }
  const int64_t type = sqlite3_column_int64(st, 1);
  const int ival = sqlite3_column_type(st, 2), fval = sqlite3_column_type(st, 3), sval = sqlite3_column_type(st, 4);
  const int64_t i = sqlite3_column_int64(st, 2);
  auto column = [&](const char* col, int kind, const char* want) {
    // An integer of the right kind can only be out of range: show it.
    const std::string held = kind == SQLITE_INTEGER && col[0] == 'i' ? std::to_string(i) : kind_name(kind);
    why = "key " + shown(e.key) + " of type " + std::to_string(type) + " holds " + held + " in " + col + ", not " + want;
    return false;
  };
  if (type == 0) {
    if (ival != SQLITE_INTEGER || i < INT32_MIN || i > INT32_MAX) return column("ival", ival, "a 32-bit integer");
    if (fval != SQLITE_NULL) return column("fval", fval, "NULL");
    if (sval != SQLITE_NULL) return column("sval", sval, "NULL");
    e.value = StoreValue::of_int(int32_t(i));
  } else if (type == 1) {
    if (ival != SQLITE_INTEGER || i < 0 || i > int64_t(UINT32_MAX)) return column("ival", ival, "the 32 bits of a float");
    if (fval != SQLITE_FLOAT && fval != SQLITE_NULL) return column("fval", fval, "a real");
    if (sval != SQLITE_NULL) return column("sval", sval, "NULL");
    const uint32_t bits = uint32_t(i);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    e.value = StoreValue::of_float(f);
  } else if (type == 2) {
    if (sval != SQLITE_TEXT) return column("sval", sval, "text");
    if (ival != SQLITE_NULL) return column("ival", ival, "NULL");
    if (fval != SQLITE_NULL) return column("fval", fval, "NULL");
    e.value = StoreValue::of_string(text_of(st, 4));
  } else {
    why = "key " + shown(e.key) + " has unknown type " + std::to_string(type);
    return false;
  }
  return true;
}

}  // namespace

Opened read_rows(sqlite3* db, std::vector<StoreEntry>& out, std::string& why, bool strict) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, type, ival, fval, sval FROM kv", -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    if (strict) return failed(db, rc, why);
    return (rc & 0xff) == SQLITE_ERROR ? Opened::Newer : failed(db, rc, why);  // no kv of ours in it
  }
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    StoreEntry e;
    if (parse_row(st, e, why)) {
      out.push_back(std::move(e));
    } else if (strict) {
      sqlite3_finalize(st);
      return Opened::Damaged;
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return failed(db, rc, why);
  return strict ? Opened::Ok : Opened::Newer;
}

}  // namespace pf::sqlite_store
