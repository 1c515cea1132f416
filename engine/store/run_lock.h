// One run at a time on a progress file: the run that holds its lock for its whole life is the only
// one that writes the file. On the desktop the lock is PATH.lock beside it (flock, so a run that
// ends in any way, a kill included, lets go of it); in a web page it is the page's (the first tab
// open on a profile holds it, see web/tab-lock.js).
#pragma once
#include <string>

namespace pf {

class RunLock {
 public:
  enum State {
    None,    // not taken (yet): there is no place for it
    Mine,    // this run holds it
    Theirs,  // another run holds it
  };
  RunLock() = default;
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // Takes the lock of the file at `path`, waiting up to `patience_ms` for another run to let go.
  // Once Mine it stays so.
  State take(const std::string& path, int patience_ms);
  State state() const { return state_; }
  // What the player is told when another run holds it, and its one line for the log.
  static std::string theirs_notice();
  static std::string theirs_problem();

 private:
  State state_ = None;
  int fd_ = -1;
};

}  // namespace pf
