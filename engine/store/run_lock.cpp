#include "engine/store/run_lock.h"

#include <chrono>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace pf {

#ifdef __EMSCRIPTEN__

RunLock::~RunLock() = default;

// The page asked for its lock before the game started; a page that could not ask (no Web Locks)
// counts as the only one.
RunLock::State RunLock::take(const std::string&, int) {
  if (state_ == None) state_ = EM_ASM_INT({ return Module.pinfallStoreOwner === false ? 0 : 1; }) ? Mine : Theirs;
  return state_;
}

std::string RunLock::theirs_notice() { return "Pinfall is open in another tab:\nprogress made here is not saved"; }
std::string RunLock::theirs_problem() { return "Pinfall is open in another tab with this progress"; }

#else

RunLock::~RunLock() {
  if (fd_ >= 0) close(fd_);
}

RunLock::State RunLock::take(const std::string& path, int patience_ms) {
  if (state_ == Mine) return state_;
  const std::string file = path + ".lock";
  if (fd_ < 0) {
    fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // A read-only folder may still hold the lock file of an earlier run.
    if (fd_ < 0) fd_ = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) return state_ = None;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patience_ms);
  for (;;) {
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return state_ = Mine;
    if (errno != EWOULDBLOCK && errno != EINTR) return state_ = None;
    if (std::chrono::steady_clock::now() >= deadline) return state_ = Theirs;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string RunLock::theirs_notice() {
  return "Pinfall is already running with this progress file:\nprogress made here is not saved";
}
std::string RunLock::theirs_problem() { return "Pinfall is already running with this progress file"; }

#endif

}  // namespace pf
