// SQLite's memory, kept. This SQLite is built without its own small-block cache (lookaside), so
// every save asks malloc for the statement's cursors and records and gives them back at its end.
// Here blocks come in size classes and go on a free list of their class when SQLite frees them:
// the next save takes the same blocks again, and a save on the frame path allocates nothing once
// the first few are behind it. The lists hold at most what SQLite held at once at its busiest.
// Blocks past the largest class go to malloc as they are.
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/store/sqlite.h"

namespace pf::sqlite_store {

namespace {

// 16, 24, 32, 48, 64, 96, ... 64 KiB: no block is more than a third larger than asked for.
constexpr int kClasses = 25;
constexpr size_t kHeader = 16;  // the class and the size asked for; keeps malloc's alignment
constexpr size_t kBig = ~size_t(0);

size_t class_size(int c) { return size_t(c % 2 ? 24 : 16) << (c / 2); }

int class_of(size_t n) {
  for (int c = 0; c < kClasses; ++c)
    if (n <= class_size(c)) return c;
  return -1;
}

struct Kept {
  std::mutex m;
  void* free_list[kClasses] = {};
};

Kept& kept() {
  static Kept* k = new Kept;  // never destroyed: SQLite may free blocks while the program ends
  return *k;
}

size_t* header(void* p) { return reinterpret_cast<size_t*>(static_cast<char*>(p) - kHeader); }

void* block(size_t* h) { return reinterpret_cast<char*>(h) + kHeader; }

void* kept_malloc(int n) {
  size_t want = n > 0 ? size_t(n) : 1;
  int c = class_of(want);
  if (c < 0) {
    auto* h = static_cast<size_t*>(std::malloc(want + kHeader));
    if (!h) return nullptr;
    h[0] = kBig;
    h[1] = want;
    return block(h);
  }
  Kept& k = kept();
  {
    std::lock_guard<std::mutex> lock(k.m);
    if (void* p = k.free_list[c]) {
      std::memcpy(&k.free_list[c], p, sizeof(void*));
      return p;
    }
  }
  auto* h = static_cast<size_t*>(std::malloc(class_size(c) + kHeader));
  if (!h) return nullptr;
  h[0] = size_t(c);
  h[1] = class_size(c);
  return block(h);
}

void kept_free(void* p) {
  if (!p) return;
  size_t* h = header(p);
  if (h[0] == kBig) {
    std::free(h);
    return;
  }
  Kept& k = kept();
  std::lock_guard<std::mutex> lock(k.m);
  std::memcpy(p, &k.free_list[h[0]], sizeof(void*));
  k.free_list[h[0]] = p;
}

int kept_size(void* p) { return p ? int(header(p)[1]) : 0; }

void* kept_realloc(void* p, int n) {
  if (!p) return kept_malloc(n);
  size_t want = n > 0 ? size_t(n) : 1;
  size_t* h = header(p);
  if (h[0] != kBig && want <= h[1]) return p;  // it still fits its block
  void* q = kept_malloc(n);
  if (!q) return nullptr;
  std::memcpy(q, p, std::min(h[1], want));
  kept_free(p);
  return q;
}

int kept_roundup(int n) {
  int c = class_of(n > 0 ? size_t(n) : 1);
  return c < 0 ? (n + 7) & ~7 : int(class_size(c));
}

int kept_init(void*) { return SQLITE_OK; }
void kept_shutdown(void*) {}

const sqlite3_mem_methods kMethods = {kept_malloc, kept_free, kept_realloc, kept_size, kept_roundup,
                                      kept_init,   kept_shutdown, nullptr};

}  // namespace

const sqlite3_mem_methods& kept_memory() { return kMethods; }

void keep_memory() {
  static std::once_flag once;
  // Refused (and SQLite keeps malloc) if something in the process has used SQLite already.
  std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MALLOC, &kMethods); });
}

}  // namespace pf::sqlite_store
