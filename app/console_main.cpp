#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "app/commands.h"
#include "engine/platform/player_keeping.h"
#include "engine/console/console.h"
#include "engine/console/lines.h"
#include "engine/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/stop_signals.h"

namespace pf {

namespace {

// Lines from a descriptor, as std::getline gives them (a last line without a newline counts),
// that also stops waiting when a stop signal comes. A line too long to keep is answered here.
class Lines {
 public:
  explicit Lines(int fd) : fd_(fd) {}

  // False at the end of the input, once a stop signal was caught, or after input without end.
  bool next(std::string& line) {
    for (;;) {
      if (stop_signal()) return false;
      switch (buf_.next(line)) {
        case LineBuffer::Got::Line: return true;
        case LineBuffer::Got::TooLong:
          answer("error: a line longer than " + std::to_string(LineBuffer::kMaxLine) + " bytes was skipped");
          continue;
        case LineBuffer::Got::Endless:
          answer("error: a line longer than " + std::to_string(LineBuffer::kMaxEndless) +
                 " bytes has no end; the console stops");
          return false;
        case LineBuffer::Got::End: return false;
        case LineBuffer::Got::More: break;
      }
      if (!wait_readable()) continue;
      ssize_t n = read(fd_, chunk_, sizeof chunk_);
      if (n > 0) buf_.add(chunk_, size_t(n));
      else if (n == 0 || errno != EINTR) buf_.end();
    }
  }
  bool refused() const { return refused_; }

 private:
  void answer(const std::string& error) {
    refused_ = true;
    std::cout << error << '\n' << std::flush;
  }
  // True when the input can be read; false when a signal came first.
  bool wait_readable() {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_signal_fd(), POLLIN, 0}};
    int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, -1);
    return n > 0 && fds[0].revents != 0;
  }

  int fd_;
  LineBuffer buf_;
  char chunk_[65536];
  bool refused_ = false;
};

}  // namespace

int run_console(Args args) {
  CommonOptions o;
  std::string script;
  Options p;
  add_common_options(p, o, kStoreOptions | kSeedOption | kDtOption);
  p.positional("script", script);
  int rc = 0;
  if (!read_command_line(p, args, "pinfall console",
                         "usage: pinfall console [--store PATH | --memory] [--seed N] [--dt SECONDS] [SCRIPT]\n", rc))
    return rc;
  int in = 0;
  if (!script.empty() && (in = open(script.c_str(), O_RDONLY | O_CLOEXEC)) < 0) {
    std::fprintf(stderr, "pinfall console: cannot read script %s\n", script.c_str());
    return 2;
  }
  // Ended from outside (a terminal's Ctrl-C or hang-up, a kill, a reader that went away), the
  // console stops after the command under way, saves, and then ends as the signal would have.
  catch_stop_signals({SIGTERM, SIGINT, SIGHUP, SIGPIPE});
  set_log_quiet(true);
  start_crash_trail(o, false);
  keep_player_settings(false);  // the console's settings last for its run only
  auto store = make_store(o);
  Engine engine(*store);
  engine.set_real_dt(float(o.dt));
  random_seed(o.seed);
  Console console(engine);
  Lines lines(in);
  std::string line;
  while (!console.quit() && lines.next(line)) {
    std::string answer = console.run(line);
    if (!answer.empty()) std::cout << answer << '\n' << std::flush;
  }
  rc = console.failed() || lines.refused() ? 1 : 0;
  // Pending changes wait up to 2 s for a lock another process holds; the warning says what
  // could not be saved, and the exit code says it too.
  if (!store->flush_before_exit() && rc == 0) rc = 1;
  if (int sig = stop_signal()) die_of(sig);
  return rc;
}

}  // namespace pf
