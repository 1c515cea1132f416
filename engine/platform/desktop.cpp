// The desktop back end: a resizable window on X11 or Wayland, the renderer that fits the machine
// (renderer_choice.h), a loop that never runs more than 60 frames a second and waits by sleeping
// (pacing.h), going idle while nothing on the screen changes, and the desktop's outside services
// (links open through xdg-open, app links fall back to their web addresses, the package manager
// knows no apps, adverts are placeholders the renderer draws).
//
// Limits: without vsync the frame time follows the cap, not the display; the sleep is as precise
// as the system's timer (a few tens of microseconds on Linux).
#include <SDL.h>
#include <unistd.h>
#if defined(__unix__) && !defined(__ANDROID__)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/core/log.h"
#include "engine/platform/backend.h"
#include "engine/platform/pacing.h"
#include "engine/services/services.h"
#include "engine/platform/window_settings.h"

namespace pf {

// ---------------------------------------------------------------- the window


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

// The size asked for (the last one, or the reference screen's), smaller to fit the desktop.
void backend_window_size(int& w, int& h, Uint32&) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && (usable.w < w || usable.h < h)) {
    float s = std::min(float(usable.w) / w, float(usable.h) * 0.95f / h);
    w = std::max(kMinWindowW, int(w * s));
    h = std::max(kMinWindowH, int(h * s));
  }
}

void backend_opened(Window::Impl&) {}

namespace {

// The name OpenGL gives its driver, asked through the renderer's own context ("" if it is not
// an OpenGL renderer).
std::string gl_driver_name(SDL_Renderer* r) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return "";
  using GetString = const unsigned char* (*)(unsigned int);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* s = get ? get(0x1F01 /* GL_RENDERER */) : nullptr;
  return s ? reinterpret_cast<const char*>(s) : "";
}

SDL_Renderer* software_renderer(SDL_Window* win) {
  // Straight into the window's picture: no texture of it uploaded through OpenGL each frame.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

SDL_Renderer* backend_renderer(SDL_Window* win, RendererChoice want, std::string* how) {
  if (want == RendererChoice::Auto) {
    if (auto_guess(std::getenv("LIBGL_ALWAYS_SOFTWARE"), gpu_device_present()) == RendererChoice::Software) {
      *how = "software (no GPU here)";
      if (SDL_Renderer* r = software_renderer(win)) return r;
    } else if (SDL_Renderer* r = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)) {
      std::string gl = gl_driver_name(r);
      if (!cpu_gl_renderer(gl)) {
        *how = "accelerated" + (gl.empty() ? std::string() : " (" + gl + ")");
        return r;
      }
      SDL_DestroyRenderer(r);
      *how = "software (OpenGL here is " + gl + ", on the CPU)";
      if (SDL_Renderer* s = software_renderer(win)) return s;
    }
  } else if (want == RendererChoice::Accelerated) {
    if (SDL_Renderer* r = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)) {
      *how = "accelerated";
      return r;
    }
    log_line(std::string("warning: no accelerated renderer (") + SDL_GetError() + "); drawing in software");
  }
  *how = "software";
  return software_renderer(win);
}

void Window::run(Engine& e, std::function<void()> done) {
  Impl& w = *impl_;
  e.router().set_device(InputDevice::Mouse);  // a desktop is played with the mouse until told otherwise
  const FramePacer pacer;
  while (step(e)) {
    e.services().links().poll();
    if (w.paused) {
      // Nothing runs until the window comes back: sleep until an event comes.
      SDL_WaitEventTimeout(nullptr, 250);
      continue;
    }
    double now = now_seconds();
    FrameWait wait = frame_wait(w.still_frames, pacer.next_start(w.frame_start, now) - now, e.seconds_to_timed_change());
    if (wait.seconds <= 0) continue;
    if (wait.idle) {
      // Nothing moves on the screen: the next frame comes with input, a timed sequence or the tick.
      SDL_WaitEventTimeout(nullptr, std::max(1, int(wait.seconds * 1000.0 + 0.5)));
    } else {
      // At most 60 frames a second, also without vsync (timed calls follow game time).
      std::this_thread::sleep_for(std::chrono::duration<double>(wait.seconds));
    }
  }
  if (done) done();
}

std::unique_ptr<Services> platform_services() { return desktop_services(); }

// ---------------------------------------------------------------- outside services

namespace {

// On Linux and the BSDs links go to xdg-open: look for it first, so that a missing one is one
// clear warning instead of a failure for every link.
bool link_helper_missing() {
#if defined(__unix__) && !defined(__ANDROID__)
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (dir.empty()) dir = ".";
    if (access((dir + "/xdg-open").c_str(), X_OK) == 0) return false;
    start = end + 1;
  }
  return true;
#else
  return false;
#endif
}

#if defined(__unix__) && !defined(__ANDROID__)

// Opens links with xdg-open, the desktop's handler for their scheme, once the link filter of
// every opener has let them through (engine/services/services.h). The link is xdg-open's one
// argument (no shell sees it). xdg-open tells by its exit whether anything opened the link; a
// browser it starts may keep it running, so the exit is heard later, in poll(), never waited
// for. An app link nothing here opens (fb://, market://) gives way to its web address.
class XdgLinkOpener : public LinkOpener {
 public:
  void poll(bool wait) override {
    // Opening a web address adds to the list while it is walked: go by index.
    for (size_t i = 0; i < pending_.size();) {
      int status = 0;
      pid_t r = waitpid(pending_[i].pid, &status, wait ? 0 : WNOHANG);
      if (r == 0) {
        ++i;
        continue;
      }
      Pending p = pending_[i];
      pending_.erase(pending_.begin() + long(i));
      if (r == p.pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) continue;
      std::string how = r != p.pid            ? std::string("lost: ") + std::strerror(errno)
                        : WIFEXITED(status)   ? "exit status " + std::to_string(WEXITSTATUS(status))
                                              : "killed by signal " + std::to_string(WTERMSIG(status));
      if (!p.web.empty()) {
        log_line("nothing here opens " + link_for_log(p.link) + " (xdg-open " + how + "); opening its web address");
        open(p.web);
      } else {
        log_line("warning: could not open " + link_for_log(p.link) + " (xdg-open " + how + ")");
      }
    }
  }

 protected:
  void open_allowed(const std::string& link, const std::string& web_address) override {
    if (missing_) return;
    if (link_helper_missing()) {
      missing_ = true;
      log_line("warning: xdg-open is not installed; links cannot be opened");
      return;
    }
    // Its words and those of the browser it starts would only clutter the game's own output.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    std::string name = "xdg-open", arg = link;
    char* argv[] = {name.data(), arg.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xdg-open", &quiet, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (rc != 0) {
      log_line("warning: could not open " + link_for_log(link) + " (xdg-open: " + std::strerror(rc) + ")");
      return;
    }
    pending_.push_back({pid, link, web_address});
  }

 private:
  struct Pending {
    pid_t pid;
    std::string link, web;
  };
  std::vector<Pending> pending_;
  bool missing_ = false;
};

#else

// Elsewhere SDL hands the link to the system, which says nothing of how it went.
class XdgLinkOpener : public LinkOpener {
 protected:
  void open_allowed(const std::string& link, const std::string&) override {
    if (SDL_OpenURL(link.c_str()) != 0)
      log_line("warning: could not open " + link_for_log(link) + ": " + SDL_GetError());
  }
};

#endif

// The desktop has no package manager with apps in it: every launch falls back to its web address.
class DesktopAppBridge : public RecordingAppBridge {};

}  // namespace

std::unique_ptr<Services> desktop_services() {
  return std::make_unique<Services>(std::make_unique<XdgLinkOpener>(), std::make_unique<DesktopAppBridge>(),
                                    placeholder_ads());
}

}  // namespace pf
