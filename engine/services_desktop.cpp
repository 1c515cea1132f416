// The desktop set of outside services: links open through SDL_OpenURL, the package manager knows
// no apps, and adverts are placeholders the renderer draws.
#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/log.h"
#include "engine/services.h"

namespace pf {
namespace {

// On Linux and the BSDs SDL hands the link to xdg-open (the link one argument of its own, no
// shell) and cannot tell whether xdg-open is there at all: look for it once, so that a missing
// one is one clear warning instead of links that silently do nothing.
bool link_helper_missing() {
#if defined(__unix__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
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

// Opens links with the desktop's handler for their scheme, through SDL_OpenURL, after the link
// checks: an empty link, one that starts with '-' or one that holds control characters is refused.
class SdlLinkOpener : public LinkOpener {
 public:
  void open(const std::string& link) override {
    log_line("open " + link);
    if (!safe_link(link)) {
      log_line("warning: not opening a link that is empty, starts with '-' or holds control characters");
      return;
    }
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
  return std::make_unique<Services>(std::make_unique<SdlLinkOpener>(), std::make_unique<DesktopAppBridge>(),
                                    std::make_unique<PlaceholderAdService>());
}

std::unique_ptr<Services> screenshot_services() {
  return std::make_unique<Services>(std::make_unique<RecordingLinkOpener>(), std::make_unique<RecordingAppBridge>(),
                                    std::make_unique<PlaceholderAdService>());
}

}  // namespace pf
