// What SQLite itself says of a store file, for the tests that kill or starve the store.
#pragma once
#include <sqlite3.h>

#include <string>

namespace pf::test {

// The first line of PRAGMA integrity_check on an open database ("ok" when sound).
inline std::string integrity_of(sqlite3* db) {
  std::string result;
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
    result = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
  else
    result = sqlite3_errmsg(db);
  sqlite3_finalize(q);
  return result;
}

// The same for a file. Opened for writing, so that a journal left by a killed process is rolled
// in as the game itself would.
inline std::string integrity(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) result = integrity_of(db);
  sqlite3_close(db);
  return result;
}

}  // namespace pf::test
