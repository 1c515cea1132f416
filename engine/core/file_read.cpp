/*
 * Collects a file in blocks of up to 16384 bytes, the last trimmed to what `max` still allows.
 */
#include "engine/core/file_read.h"

#include <cstdio>

namespace pf {

bool read_file(const std::string& path, std::string& out, size_t max) {
  out.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[16384];
  bool ok = true;
  while (out.size() < max) {
    size_t want = max - out.size() < sizeof buf ? max - out.size() : sizeof buf;
    size_t n = std::fread(buf, 1, want, f);
    out.append(buf, n);
    // A short count means end of file or an error.
    if (n < want) {
      ok = !std::ferror(f);
      break;
    }
  }
  std::fclose(f);
  if (!ok) out.clear();
  return ok;
}

}  // namespace pf
