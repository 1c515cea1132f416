// A progress file of any bytes, with any journal (-wal) and shared-memory index (-shm) beside it.
// Opening it with the SQLite back end either reads it, or keeps it aside exactly as it was found
// and starts empty, or (a newer version's file) reads it and never writes it, or (only when
// something stands in the way) leaves it alone. Bytes alone never leave a run playing in memory
// for good (a file that fails the same way on every try is damaged). A value goes into the file
// only from a run that read it: a run that did not read it leaves it byte for byte as it was, and
// keeps its own progress beside it. Whatever happened, a new run reads exactly what the file holds.
//
// Input: one byte of flags, the main file's length and the journal's (4 bytes each, little
// endian), the main file, the journal, and the rest for the index.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/store/store.h"

namespace {
namespace fs = std::filesystem;

enum Flag : uint8_t {
  kHasWal = 1,        // write the journal part as PATH-wal (else there is none)
  kHasShm = 2,        // write the index part as PATH-shm
  kWalFolder = 4,     // a folder stands where the journal goes until the first flush is done
  kClearFirst = 8,    // clear all before this run's writes
  kRetype = 16,       // write every loaded key again with another type
  kCheckpoint = 32,   // checkpoint between two flushes
  kNoMain = 64,       // no main file (the journal and index may still be there)
  kLongValue = 128,   // one value long enough for overflow pages
};

// A fresh folder for one input, removed when the input is done: libFuzzer may end the process
// without running static destructors, and a crash leaves its files behind to look at.
struct Folder {
  fs::path path;
  Folder() {
    char tmpl[] = "/tmp/pinfall_fuzz_store_XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    path = tmpl;
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

void put_file(const fs::path& p, const uint8_t* data, size_t n) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(n));
}

std::string file_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

using State = std::map<std::string, pf::StoreValue>;

State state_of(const pf::Store& st) {
  State s;
  for (auto& e : st.entries()) s[e.key] = e.value;
  return s;
}

void check(bool ok) {
  if (!ok) __builtin_trap();
}

bool logged(const std::vector<std::string>& log, const char* part) {
  for (auto& l : log)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9 || size > (1u << 20)) return 0;
  pf::set_log_quiet(true);
  pf::take_log();
  const Folder folder;
  const uint8_t flags = data[0];
  size_t main_len = u32(data + 1), wal_len = u32(data + 5);
  const uint8_t* p = data + 9;
  size_t left = size - 9;
  main_len = std::min(main_len, left);
  wal_len = std::min(wal_len, left - main_len);
  const uint8_t *main = p, *wal = p + main_len, *shm = p + main_len + wal_len;
  const size_t shm_len = left - main_len - wal_len;

  const fs::path path = folder.path / "progress.db";
  const std::string path_s = path.string();
  if (!(flags & kNoMain)) put_file(path, main, main_len);
  if (flags & kHasWal) put_file(path_s + "-wal", wal, wal_len);
  if (flags & kHasShm) put_file(path_s + "-shm", shm, shm_len);
  const bool obstacle = flags & kWalFolder;
  if (obstacle) {
    std::error_code ec;
    fs::remove(path_s + "-wal", ec);
    fs::create_directory(path_s + "-wal", ec);
  }

  State first;
  bool wrote = false;  // the run saved into the file
  {
    pf::Store st(pf::sqlite_backend(path_s, "", 0));
    auto log = pf::take_log();
    const bool damaged = logged(log, "is damaged");
    const bool newer = logged(log, "newer version");
    if (damaged) {
      // Kept aside exactly as it was found.
      check(!obstacle);
      check(fs::exists(path_s + ".damaged-1"));
      if (!(flags & kNoMain))
        check(file_bytes(path_s + ".damaged-1") == std::string(reinterpret_cast<const char*>(main), main_len));
      if (flags & kHasWal)
        check(file_bytes(path_s + ".damaged-1-wal") == std::string(reinterpret_cast<const char*>(wal), wal_len));
      check(st.entries().empty());
    }
    if (obstacle) {
      // Nothing was blamed on the file.
      check(!fs::exists(path_s + ".damaged-1"));
    } else {
      // Bytes alone never make a file that cannot be read: it reads, it is a newer version's, or it
      // is damaged (and a fresh one takes its place).
      check(st.opened() || newer);
    }
    const bool read = st.opened();
    const std::string before = fs::exists(path) ? file_bytes(path) : std::string();
    for (const auto& e : st.entries()) {
      // Every value reads back with its own type.
      switch (e.value.type) {
        case pf::StoreType::Int: check(st.get_int(e.key) == e.value.i); break;
        case pf::StoreType::Float: break;
        case pf::StoreType::String: check(st.get_string(e.key) == e.value.s); break;
      }
    }
    check(!nlohmann::json::parse(st.dump_json(), nullptr, false).is_discarded());

    if (flags & kClearFirst) st.clear();
    if (flags & kRetype) {
      for (const auto& e : st.entries()) {
        if (e.value.type == pf::StoreType::String) st.set_int(e.key, int32_t(e.value.s.size()));
        else st.set_string(e.key, "retyped");
      }
    }
    st.set_string("fuzz-key", "fuzz value");
    st.set_int("level1", 7);
    if (flags & kLongValue) st.set_string("long", std::string(3000, 'x'));
    if (obstacle) {
      st.flush();
      std::error_code ec;
      fs::remove_all(path_s + "-wal", ec);
    }
    bool flushed = st.flush();
    wrote = st.opened();
    // A run that read the file saves into it; once it could be read, one that had not read it
    // saves into it only if it held nothing.
    check(!read || flushed);
    if (flags & kCheckpoint) {
      st.checkpoint();
      st.set_float("score", 2.5f);
      st.flush();
    }
    first = state_of(st);
    const bool saved = st.flush_before_exit(0);
    check(saved == wrote);
    if (!wrote) {
      // Never written, not even by a checkpoint: this run's progress is beside it.
      check(!fs::exists(path) || file_bytes(path) == before);
      check(fs::exists(path_s + ".unsaved-1"));
    }
  }
  if (wrote) {
    pf::Store again(pf::sqlite_backend(path_s, "", 0));
    check(again.opened());
    check(state_of(again) == first);  // exactly what the last run held
  } else {
    pf::Store beside(pf::sqlite_backend(path_s + ".unsaved-1", "", 0));
    check(beside.opened());
    check(state_of(beside) == first);  // the run's own progress, whole
  }
  pf::take_log();
  return 0;
}
