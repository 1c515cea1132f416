// Inside the SQLite back end of the progress store: what the file must look like and how its
// errors are told apart. Used by sqlite.cpp (opening, saving, checkpoints) and
// sqlite_check.cpp (checking and reading a file) and sqlite_memory.cpp (SQLite's
// memory); nothing else includes it but the store's tests.
//
// The file holds one table of typed values:
//
//   kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, ival INTEGER, fval REAL, sval TEXT)
//
// type 0 = int (ival), 1 = float, 2 = string (sval). A float keeps its exact 32-bit pattern in
// ival (so NaN payloads and -0 survive; SQLite would turn a NaN REAL into NULL) and its value in
// fval for anyone looking at the file with the sqlite3 shell. Columns a type does not use are NULL.
// The file's user_version is kSchemaVersion (0 in files made before it was stamped): a file with a
// larger one comes from a newer version of the game, which may have added to it.
#pragma once
#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/store/store.h"

namespace pf::sqlite_store {

// The table exactly as SQLite keeps its text in sqlite_master. A file whose kv table has any
// other text (types, constraints, STRICT, another key order), or that holds anything else but
// SQLite's own tables, is some other schema.
extern const char* const kCreateTable;
constexpr int kSchemaVersion = 1;

// What opening a file found.
enum class Opened {
  Ok,
  // It could not be opened or read now (locked, no permission, a folder, out of file handles,
  // a failing disk): nothing is wrong with what it holds, so it is left alone and tried again.
  Unavailable,
  // SQLite read it and found it corrupt, not a database, or a database of another schema.
  Damaged,
  // It reads fine (and holds nothing yet) but could not be set up for writing: a full or
  // read-only disk. Saving sets it up once the disk takes it.
  Disk,
  // Checking or reading it failed in a way that may pass (out of memory, a value too big): tried
  // again, and damaged if it fails the same way every time.
  Suspect,
  // A newer version's file (user_version past ours): read where its kv table can be, never written.
  Newer,
};

// Damaged for the codes that say the bytes are wrong (corrupt, not a database, a format or schema
// SQLite cannot read); Suspect for those that a damaged file gives as readily as a passing want
// (no memory, too big, ...); anything else (busy, locked, cannot open, I/O, permissions) is
// Unavailable.
Opened classify(int rc);

// Runs sql to the end; the first column of its first row (if any) goes to `first`.
int exec(sqlite3* db, const char* sql, std::string* first = nullptr);

// Checks an open file: SQLite's full integrity check, its version, then (for a file of this
// version) the exact schema. have_table is false for a file with nothing in it yet (a new file, or
// one left empty). Newer for a newer version's file (its schema is its own); `version` is set.
Opened check_file(sqlite3* db, bool& have_table, int& version, std::string& why);

// Reads every row. A row whose columns hold other kinds of value than its type writes (a text
// where an int belongs, a NULL key, an unknown type) makes the file Damaged: nothing is coerced.
// Not strict (a newer version's file): such rows are left out, and a kv table that cannot be read
// as ours reads as empty.
Opened read_rows(sqlite3* db, std::vector<StoreEntry>& out, std::string& why, bool strict = true);

// Hands SQLite the kept blocks of sqlite_memory.cpp for all its memory, once, before its
// first use in the process (afterwards SQLite refuses, and keeps malloc).
void keep_memory();
// The allocator itself, for its tests.
const sqlite3_mem_methods& kept_memory();

}  // namespace pf::sqlite_store
