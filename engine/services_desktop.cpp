// The desktop set of outside services: links open through xdg-open, the package manager knows no
// apps, and adverts are placeholders the renderer draws.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/log.h"
#include "engine/services.h"

extern char** environ;

namespace pf {
namespace {

// Starts `xdg-open LINK` (the link is one argument; no shell is involved) and does not wait for
// it. Children that have ended are reaped, without blocking, at the next open and at the end.
class XdgLinkOpener : public LinkOpener {
 public:
  ~XdgLinkOpener() override { reap(); }

  void open(const std::string& link) override {
    reap();
    log_line("open " + link);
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

// Placeholder adverts, offline: the banner at the bottom centre and a closable full-screen
// interstitial, both drawn by the renderer from display().
class PlaceholderAdService : public AdService {
 public:
  void set_key(const std::string& key) override {
    log_line("ads: set key " + advert_key_preview(key));
    keyed_ = true;
  }
  void initialise() override {
    log_line("ads: initialise");
    initialised_ = true;
  }
  void show_banner(int32_t h, int32_t v) override {
    log_line("ads: banner " + std::to_string(h) + " " + std::to_string(v));
    if (!keyed_) return;
    display_.banner_visible = true;
    display_.banner_h = h;
    display_.banner_v = v;
  }
  void preload_interstitial() override {
    log_line("ads: preload interstitial");
    if (keyed_ && initialised_) loaded_ = true;  // nothing to fetch offline
  }
  void show_interstitial() override {
    log_line("ads: show interstitial");
    if (!loaded_) return;  // not ready: nothing is shown
    loaded_ = false;
    display_.interstitial_visible = true;
  }

 private:
  bool keyed_ = false, initialised_ = false, loaded_ = false;
};

}  // namespace

std::unique_ptr<Services> desktop_services() {
  return std::make_unique<Services>(std::make_unique<XdgLinkOpener>(), std::make_unique<DesktopAppBridge>(),
                                    std::make_unique<PlaceholderAdService>());
}

std::unique_ptr<Services> screenshot_services() {
  return std::make_unique<Services>(std::make_unique<RecordingLinkOpener>(), std::make_unique<RecordingAppBridge>(),
                                    std::make_unique<PlaceholderAdService>());
}

}  // namespace pf
