/*
 * Each request passed on to glibc first adds one to a shared counter through note(). Freeing
 * leaves the counter alone, so it is a running total of requests, not of live blocks: a caller
 * reads allocations() before and after some work and takes the difference.
 */
#include "bench/alloc_count.h"

#include <atomic>
#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define PF_NO_MALLOC_COUNT 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__GLIBC__)
#define PF_NO_MALLOC_COUNT 1
#endif

namespace {
// Constant-initialised, so allocations made by static constructors before main are counted too.
std::atomic<long long> g_allocations{0};
}

namespace bench {
long long allocations() { return g_allocations.load(std::memory_order_relaxed); }
#ifdef PF_NO_MALLOC_COUNT
bool counting() { return false; }
#else
bool counting() { return true; }
#endif
}  // namespace bench

#ifndef PF_NO_MALLOC_COUNT
// glibc's own allocator under its internal names; the program's malloc stands in front of it for
// every library of the process (symbol interposition), glibc's own internal calls included.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

namespace {
inline void note() { g_allocations.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

void* malloc(size_t n) {
  note();
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  note();
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  note();
  return __libc_realloc(p, n);
}
void* reallocarray(void* p, size_t n, size_t size) {
  // Refuses a product that would wrap round: with a 64-bit size_t and size 16, n may be at most
  // 2^60 - 1. Testing size first avoids a division by zero.
  if (size && n > size_t(-1) / size) return nullptr;
  note();
  return __libc_realloc(p, n * size);
}
void free(void* p) { __libc_free(p); }
void* memalign(size_t align, size_t n) {
  note();
  return __libc_memalign(align, n);
}
void* aligned_alloc(size_t align, size_t n) {
  note();
  return __libc_memalign(align, n);
}
int posix_memalign(void** out, size_t align, size_t n) {
  // A power of two shares no bit with the number below it: 32 & 31 is 0, but 24 & 23 is 16, so 24
  // is refused.
  if (align < sizeof(void*) || (align & (align - 1)) != 0) return 22;  // EINVAL
  note();
  void* p = __libc_memalign(align, n);
  // Null for zero bytes is not a failure: it is stored and 0 returned.
  if (!p && n) return 12;  // ENOMEM
  *out = p;
  return 0;
}
void* valloc(size_t n) {
  note();
  return __libc_memalign(4096, n);
}
}
#endif
