#include "engine/core/stop_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace pf {
namespace {

volatile sig_atomic_t g_caught = 0;
int g_pipe[2] = {-1, -1};

void on_signal(int sig) {
  const int saved = errno;
  if (!g_caught) g_caught = sig;
  if (g_pipe[1] >= 0) {
    const char c = 1;
    ssize_t ignored = write(g_pipe[1], &c, 1);  // a full pipe is readable already
    (void)ignored;
  }
  errno = saved;
}

}  // namespace

void catch_stop_signals(std::initializer_list<int> signals) {
  if (g_pipe[0] < 0 && pipe(g_pipe) == 0) {
    for (int fd : g_pipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  for (int s : signals) sigaddset(&sa.sa_mask, s);
  for (int s : signals) {
    // One ignored when the program started stays ignored: `nohup`, or a job started in the
    // background, asked for that.
    struct sigaction was {};
    if (sigaction(s, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
    sigaction(s, &sa, nullptr);
  }
}

int stop_signal() { return g_caught; }

int stop_signal_fd() { return g_pipe[0]; }

void die_of(int sig) {
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  std::_Exit(128 + sig);  // a signal whose default is to go on
}

}  // namespace pf
