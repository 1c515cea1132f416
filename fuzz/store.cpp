// A store file of any bytes: opening it with the SQLite back end reads everything or keeps the
// file aside and starts empty; a change then flushes and reads back in a new run.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log.h"
#include "engine/store.h"

namespace {
namespace fs = std::filesystem;

const fs::path& dir() {
  static const fs::path d = [] {
    char tmpl[] = "/tmp/pinfall_fuzz_store_XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    return fs::path(tmpl);
  }();
  return d;
}

void empty_dir() {
  std::error_code ec;
  for (auto& e : fs::directory_iterator(dir(), ec)) fs::remove_all(e.path(), ec);
}

struct Cleanup {
  ~Cleanup() {
    std::error_code ec;
    fs::remove_all(dir(), ec);
  }
} cleanup_at_exit;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  pf::set_log_quiet(true);
  empty_dir();
  const std::string path = (dir() / "progress.db").string();
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  size_t kept = 0;
  {
    pf::Store st(pf::sqlite_backend(path));
    kept = st.entries().size();
    for (const auto& e : st.entries()) {
      // Every value reads back with its own type.
      switch (e.value.type) {
        case pf::StoreType::Int:
          if (st.get_int(e.key) != e.value.i) __builtin_trap();
          break;
        case pf::StoreType::Float: break;
        case pf::StoreType::String:
          if (st.get_string(e.key) != e.value.s) __builtin_trap();
          break;
      }
    }
    (void)st.dump_json();
    st.set_string("fuzz-key", "fuzz value");
    st.set_int("level1", 7);
    if (!st.flush()) __builtin_trap();  // a usable file (or a fresh one) always takes a change
  }
  {
    pf::Store again(pf::sqlite_backend(path));
    if (again.get_string("fuzz-key") != "fuzz value" || again.get_int("level1") != 7) __builtin_trap();
    if (again.entries().size() < 2 || again.entries().size() > kept + 2) __builtin_trap();
  }
  pf::take_log();
  return 0;
}
