// What SQLite itself says of a store file, and another connection in its way, for the tests that
// kill, starve or block the store.
#pragma once
#include <gtest/gtest.h>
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

// Another connection on the file holding a transaction open until released, as another process
// in the middle of a write would; `begin` is the SQL that opens it and takes its lock.
class HeldTransaction {
 public:
  HeldTransaction(const std::string& path, const char* begin) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, begin, nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~HeldTransaction() { release(); }
  HeldTransaction(const HeldTransaction&) = delete;
  HeldTransaction& operator=(const HeldTransaction&) = delete;
  void release() {
    if (db_) {
      EXPECT_EQ(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(db_);
    }
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace pf::test
