/*
 * Puts the bytes into a temporary file in the target's own folder, syncs and closes it, then
 * renames it over the target, so a reader opens either the old content or the new. A failure along
 * the way removes the temporary file and reports the errno of the step that failed first.
 */
#include "engine/core/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pf {

namespace {

bool fail(std::string* error, const std::string& path, const std::string& why) {
  if (error) *error = "cannot write " + path + ": " + why;
  return false;
}

// The whole buffer, through short writes and interruptions.
bool write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      // A write of 0 bytes sets no errno, so one is supplied for the caller's message.
      if (w == 0) errno = ENOSPC;
      return false;
    }
    p += w;
    n -= size_t(w);
  }
  return true;
}

}  // namespace

bool write_file_atomically(const std::string& path, const void* data, size_t size, std::string* error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return fail(error, path, "not a regular file");
  // A name of this process's own; one left by a run that was killed is taken over.
  const std::string tmp = path + ".tmp-" + std::to_string(::getpid());
  ::unlink(tmp.c_str());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return fail(error, path, std::strerror(errno));
  bool ok = write_all(fd, static_cast<const char*>(data), size) && ::fsync(fd) == 0;
  // The later close() and unlink() may change errno, so the value is kept here.
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return fail(error, path, std::strerror(saved));
  }
  return true;
}

}  // namespace pf
