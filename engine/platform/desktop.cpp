// The desktop back end: a resizable window on X11 or Wayland, a loop that waits for vsync and
// never runs more than 60 frames a second, and the desktop's outside services (links open through
// SDL_OpenURL, the package manager knows no apps, adverts are placeholders the renderer draws).
//
// Limits: the frame cap busy-waits its last fraction of a millisecond; without vsync the frame
// time follows the cap, not the display.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/platform/backend.h"
#include "engine/services.h"
#include "engine/window_settings.h"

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

// On Linux and the BSDs SDL hands the link to xdg-open (the link one argument of its own, no
// shell) and cannot tell whether xdg-open is there at all: look for it, so that a missing one is
// one clear warning instead of links that silently do nothing.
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

// Opens links with the desktop's handler for their scheme, through SDL_OpenURL, once the link
// filter of every opener has let them through (engine/services.h).
class SdlLinkOpener : public LinkOpener {
 protected:
  void open_allowed(const std::string& link) override {
    if (missing_) return;
    if (link_helper_missing()) {
      missing_ = true;
      log_line("warning: xdg-open is not installed; links cannot be opened");
      return;
    }
    if (SDL_OpenURL(link.c_str()) != 0) log_line(std::string("warning: could not open the link: ") + SDL_GetError());
  }

 private:
  bool missing_ = false;
};

// The desktop has no package manager with apps in it: every launch falls back to its web address.
class DesktopAppBridge : public RecordingAppBridge {};

}  // namespace

std::unique_ptr<Services> desktop_services() {
  return std::make_unique<Services>(std::make_unique<SdlLinkOpener>(), std::make_unique<DesktopAppBridge>(),
                                    placeholder_ads());
}

}  // namespace pf
