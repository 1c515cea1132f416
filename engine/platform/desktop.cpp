// The desktop back end: a resizable window on X11 or Wayland, a loop that waits for vsync and
// never runs more than 60 frames a second, and the desktop's outside services (links open through
// xdg-open, the package manager knows no apps, adverts are placeholders the renderer draws).
//
// Limits: the frame cap busy-waits its last fraction of a millisecond; without vsync the frame
// time follows the cap, not the display.
#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/platform/backend.h"
#include "engine/services.h"

extern char** environ;

namespace pf {

// ---------------------------------------------------------------- the window

namespace {
constexpr double kFrameCap = 1.0 / 60.0;
}

bool backend_can_open(std::string* error) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) {
    if (error) *error = std::string("no display (SDL_VIDEODRIVER=") + driver + ")";
    return false;
  }
  if (!driver && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    if (error) *error = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
    return false;
  }
  return true;
}

// As large as the reference screen, or smaller to fit the desktop.
void backend_window_size(int& w, int& h, Uint32&) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && (usable.w < w || usable.h < h)) {
    float s = std::min(float(usable.w) / kRefW, float(usable.h) * 0.95f / kRefH);
    w = std::max(180, int(kRefW * s));
    h = std::max(320, int(kRefH * s));
  }
}

void backend_opened(Window::Impl&) {}

void Window::run(Engine& e, std::function<void()> done) {
  Impl& w = *impl_;
  while (step(e)) {
    if (w.paused) {
      // Nothing runs until the window comes back: sleep until an event comes.
      SDL_WaitEventTimeout(nullptr, 250);
      continue;
    }
    // At most 60 frames a second, also without vsync (timed calls follow game time).
    const double t = w.frame_start;
    double spare = kFrameCap - (now_seconds() - t);
    if (spare > 0.0015) SDL_Delay(Uint32((spare - 0.001) * 1000.0));
    while (now_seconds() - t < kFrameCap - 0.0002) {
    }
  }
  if (done) done();
}

std::unique_ptr<Services> platform_services() { return desktop_services(); }

// ---------------------------------------------------------------- outside services

namespace {

// Starts `xdg-open LINK` (the link is one argument; no shell is involved) and does not wait for
// it. Children that have ended are reaped, without blocking, at the next open and at the end.
class XdgLinkOpener : public LinkOpener {
 public:
  ~XdgLinkOpener() override { reap(); }

  void open(const std::string& link) override {
    reap();
    log_line("open " + link_for_log(link));
    if (!safe_link(link)) {
      log_line("warning: not opening a link that is empty, starts with '-' or holds control characters");
      return;
    }
    if (missing_) return;

    posix_spawn_file_actions_t files;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&files);
    posix_spawnattr_init(&attr);
    // The child reads nothing from us and keeps our standard output clean.
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    // Signals we ignore or block stay ours: the child starts with the defaults.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string prog = "xdg-open";
    std::string arg = link;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xdg-open", &files, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    if (rc == 0) {
      children_.push_back(pid);
    } else if (rc == ENOENT) {
      missing_ = true;
      log_line("warning: xdg-open is not installed; links cannot be opened");
    } else {
      log_line(std::string("warning: could not start xdg-open: ") + std::strerror(rc));
    }
  }

 private:
  void reap() {
    for (size_t i = 0; i < children_.size();) {
      int status = 0;
      pid_t r = waitpid(children_[i], &status, WNOHANG);
      if (r == 0) {
        ++i;  // still running
      } else {
        children_[i] = children_.back();  // ended (or not ours any more)
        children_.pop_back();
      }
    }
  }
  std::vector<pid_t> children_;
  bool missing_ = false;
};

// The desktop has no package manager with apps in it: every launch falls back to its web address.
class DesktopAppBridge : public RecordingAppBridge {};

}  // namespace

std::unique_ptr<Services> desktop_services() {
  return std::make_unique<Services>(std::make_unique<XdgLinkOpener>(), std::make_unique<DesktopAppBridge>(),
                                    placeholder_ads());
}

}  // namespace pf
