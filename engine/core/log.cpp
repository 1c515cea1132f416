#include "engine/core/log.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/core/crash.h"

namespace pf {
namespace {
constexpr size_t kMaxKept = 10000;
std::vector<std::string>& lines() {
  // Room for all it keeps from the start: a line in play (short ones fit in the string itself)
  // then costs no allocation.
  static std::vector<std::string> l = [] {
    std::vector<std::string> v;
    v.reserve(kMaxKept);
    return v;
  }();
  return l;
}
bool quiet = false;

// The run's log file: written a line at a time, unbuffered, so that it holds what came before a
// crash.
struct LogFile {
  std::string path;
  long max = 0, written = 0;
  int fd = -1;
  bool open_anew(std::string* error) {
    if (fd >= 0) close(fd);
    std::rename(path.c_str(), (path + ".1").c_str());  // fails harmlessly when there is none
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    written = 0;
    if (fd < 0 && error) *error = "cannot write " + path + ": " + std::strerror(errno);
    return fd >= 0;
  }
  void write_line(const std::string& line) {
    if (fd < 0) return;
    if (written + long(line.size()) + 1 > max && written > 0 && !open_anew(nullptr)) return;
    iovec parts[2] = {{const_cast<char*>(line.data()), line.size()}, {const_cast<char*>("\n"), 1}};
    if (writev(fd, parts, 2) > 0) written += long(line.size()) + 1;
  }
};
LogFile log_file;
}  // namespace

void log_line(const std::string& line) {
  // Quiet (the console, the playtest) still shows warnings and errors on standard error.
  if (!quiet || line.rfind("warning", 0) == 0 || line.rfind("error", 0) == 0)
    std::fprintf(stderr, "%s\n", line.c_str());
  crash_note_log_line(line);
  log_file.write_line(line);
  auto& l = lines();
  if (l.size() >= kMaxKept) l.erase(l.begin(), l.begin() + kMaxKept / 2);
  l.push_back(line);
}

std::vector<std::string> take_log() {
  auto& l = lines();
  std::vector<std::string> out(std::make_move_iterator(l.begin()), std::make_move_iterator(l.end()));
  l.clear();  // its room stays
  return out;
}

void set_log_quiet(bool q) { quiet = q; }

bool set_log_file(const std::string& path, long max_bytes, std::string* error) {
  log_file.path = path;
  log_file.max = max_bytes;
  return log_file.open_anew(error);
}

}  // namespace pf
