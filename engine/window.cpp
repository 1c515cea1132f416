#include "engine/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "engine/events.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/services.h"
#include "engine/ui.h"

namespace pf {

namespace {
constexpr double kFrameCap = 1.0 / 60.0;
}

struct Window::Impl {
  SDL_Window* win = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<Renderer> renderer;
  EventTranslator events;
  bool paused = false;
  bool fullscreen = false;

  ~Impl() {
    renderer.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (win) SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  Letterbox mouse_letterbox() const {
    int w = kRefW, h = kRefH;
    SDL_GetWindowSize(win, &w, &h);
    return Letterbox::fit(w, h);
  }

  void stop_frames(Engine& e) {
    if (paused) return;
    paused = true;
    // Fingers lifted while away would never end: cancel what is held. A level pauses with its
    // pause panel open, run into place by one still frame, so that coming back never drops the
    // player straight into play.
    if (e.router().focus_lost(e, events.release_all())) {
      e.set_real_dt(0);
      e.frame();
    }
    e.audio().suspend(true);
    e.store().flush();
    e.store().checkpoint();
  }

  void resume_frames(Engine& e) {
    if (!paused) return;
    paused = false;
    e.audio().suspend(false);
  }

  void handle(Engine& e, const PlatformEvent& p) {
    switch (p.kind) {
      case PlatformEvent::Kind::Touch:
        e.router().touch(e, p.touch_id, p.phase, p.pos);
        break;
      case PlatformEvent::Kind::Key:
        e.router().key(e, p.key);
        break;
      case PlatformEvent::Kind::Quit:
        e.request_quit();
        break;
      case PlatformEvent::Kind::Pause:
        stop_frames(e);
        break;
      case PlatformEvent::Kind::Resume:
        resume_frames(e);
        break;
      case PlatformEvent::Kind::Fullscreen:
        fullscreen = !fullscreen;
        SDL_SetWindowFullscreen(win, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        break;
      case PlatformEvent::Kind::None:
        break;
    }
  }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string* error) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) {
    if (error) *error = std::string("no display (SDL_VIDEODRIVER=") + driver + ")";
    return nullptr;
  }
  if (!driver && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    if (error) *error = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
    return nullptr;
  }
  // One press is one touch: no touches made from the mouse (mouse events made from touches are
  // dropped by the event translator).
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = std::string("no display: ") + SDL_GetError();
    return nullptr;
  }
  // Without a display SDL falls back to drivers that draw nowhere.
  const char* got = SDL_GetCurrentVideoDriver();
  if (!got || std::strcmp(got, "offscreen") == 0 || std::strcmp(got, "dummy") == 0) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (error) *error = "no display (set DISPLAY or WAYLAND_DISPLAY)";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  // As large as the reference screen, or smaller to fit the desktop.
  int w = kRefW, h = kRefH;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && (usable.w < w || usable.h < h)) {
    float s = std::min(float(usable.w) / kRefW, float(usable.h) * 0.95f / kRefH);
    w = std::max(180, int(kRefW * s));
    h = std::max(320, int(kRefH * s));
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  impl->fullscreen = o.fullscreen;
  impl->win = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!impl->win) {
    if (error) *error = std::string("no display: cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(impl->win, 180, 320);
  impl->sdl = SDL_CreateRenderer(impl->win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!impl->sdl) impl->sdl = SDL_CreateRenderer(impl->win, -1, SDL_RENDERER_SOFTWARE);
  if (!impl->sdl) {
    if (error) *error = std::string("cannot draw in the window: ") + SDL_GetError();
    return nullptr;
  }
  impl->renderer = Renderer::on(impl->sdl);
  return std::unique_ptr<Window>(new Window(std::move(impl)));
}

void Window::run(Engine& e) {
  Impl& w = *impl_;
  e.render = [&] {
    if (e.scene()) w.renderer->draw(*e.scene());
    w.renderer->draw_adverts(e.services().ads().display());
    SDL_RenderPresent(w.sdl);
  };
  const double freq = double(SDL_GetPerformanceFrequency());
  auto now = [&] { return double(SDL_GetPerformanceCounter()) / freq; };
  double last = now();
  SDL_Event ev;
  while (!e.quit_requested) {
    while (SDL_PollEvent(&ev)) w.handle(e, w.events.translate(ev, w.mouse_letterbox()));
    if (e.quit_requested) break;
    if (w.paused) {
      // Nothing runs until the window comes back.
      if (SDL_WaitEventTimeout(&ev, 250)) w.handle(e, w.events.translate(ev, w.mouse_letterbox()));
      last = now() - kFrameCap;
      continue;
    }
    double t = now();
    e.set_real_dt(float(t - last));
    last = t;
    e.frame();
    // At most 60 frames a second, also without vsync (timed calls follow game time).
    double spare = kFrameCap - (now() - t);
    if (spare > 0.0015) SDL_Delay(Uint32((spare - 0.001) * 1000.0));
    while (now() - t < kFrameCap - 0.0002) {
    }
  }
  e.render = nullptr;
}

}  // namespace pf
