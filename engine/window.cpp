#include "engine/window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "engine/events.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/services.h"
#include "engine/ui.h"
#include "engine/window_settings.h"

namespace pf {

namespace {
constexpr double kFrameCap = 1.0 / 60.0;
}

struct Window::Impl {
  SDL_Window* win = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<Renderer> renderer;
  EventTranslator events;
  ButtonPresser presser;
  bool paused = false;
  bool fullscreen = false;
  std::string settings_file;
  int windowed_w = 0, windowed_h = 0;  // the size to come back to from fullscreen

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

  // Remembers the windowed size and the fullscreen choice for the next start.
  void save_settings() {
    if (settings_file.empty() || !win) return;
    WindowSettings ws;
    ws.fullscreen = fullscreen;
    if (!fullscreen) SDL_GetWindowSize(win, &windowed_w, &windowed_h);
    ws.width = windowed_w;
    ws.height = windowed_h;
    std::string error;
    if (!save_window_settings(settings_file, ws, &error)) log_line("warning: window size not kept: " + error);
  }

  void stop_frames(Engine& e) {
    if (paused) return;
    paused = true;
    // Fingers lifted while away would never end: cancel what is held.
    for (int id : events.release_all()) {
      e.input().push_touch(id, TouchPhase::Canceled, {});
      if (e.scene()) presser.touch(*e.scene(), id, TouchPhase::Canceled, {}, e.input());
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

  // While the full-screen advert shows, new presses go to it, not to the game: a press on its
  // close box closes it. Lifts and cancels still reach the game, so no touch is left held.
  bool advert_takes(Engine& e, const PlatformEvent& p) {
    AdService& ads = e.services().ads();
    if (!ads.display().interstitial_visible) return false;
    if (p.phase == TouchPhase::Ended || p.phase == TouchPhase::Canceled) return false;
    if (p.phase == TouchPhase::Began && AdDisplay::close_rect.contains(p.pos.x, p.pos.y)) ads.close_interstitial();
    return true;
  }

  void handle(Engine& e, const PlatformEvent& p) {
    switch (p.kind) {
      case PlatformEvent::Kind::Touch:
        if (advert_takes(e, p)) break;
        e.input().push_touch(p.touch_id, p.phase, p.pos);
        if (e.scene()) presser.touch(*e.scene(), p.touch_id, p.phase, p.pos, e.input());
        break;
      case PlatformEvent::Kind::Key:
        if (p.back && e.services().ads().display().interstitial_visible) {
          e.services().ads().close_interstitial();  // back closes the full-screen advert first
          break;
        }
        e.input().push_key(p.key);
        if (p.back && e.scene())
          if (Object* b = back_button(*e.scene())) e.input().push_click(b);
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
        if (!fullscreen) SDL_GetWindowSize(win, &windowed_w, &windowed_h);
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
  // The window class (X11) and app id (Wayland) name the desktop file; a value the user set wins.
  if (!o.app_id.empty()) {
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", o.app_id.c_str(), 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", o.app_id.c_str(), 0);
  }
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
  impl->settings_file = o.settings_file;
  WindowSettings saved = load_window_settings(o.settings_file);
  // The size it was last closed at, else as large as the reference screen; smaller either way to
  // fit the desktop.
  int w = saved.has_size() ? saved.width : kRefW, h = saved.has_size() ? saved.height : kRefH;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && (usable.w < w || usable.h < h)) {
    float s = std::min(float(usable.w) / w, float(usable.h) * 0.95f / h);
    w = std::max(kMinWindowW, int(w * s));
    h = std::max(kMinWindowH, int(h * s));
  }
  impl->windowed_w = w;
  impl->windowed_h = h;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
  impl->fullscreen = o.fullscreen || saved.fullscreen;
  if (impl->fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  impl->win = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!impl->win) {
    if (error) *error = std::string("no display: cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  if (!o.icon.empty()) {
    std::string file = asset_dir() + "/" + o.icon + ".png";
    if (SDL_Surface* icon = IMG_Load(file.c_str())) {
      SDL_SetWindowIcon(impl->win, icon);
      SDL_FreeSurface(icon);
    } else {
      log_line("warning: no window icon: " + file + ": " + IMG_GetError());
    }
  }
  SDL_SetWindowMinimumSize(impl->win, kMinWindowW, kMinWindowH);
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
  const Scene* scene = e.scene();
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
    if (e.scene() != scene) {
      // Presses on the old scene's buttons end with it.
      w.presser.reset();
      scene = e.scene();
    }
    // At most 60 frames a second, also without vsync (timed calls follow game time).
    double spare = kFrameCap - (now() - t);
    if (spare > 0.0015) SDL_Delay(Uint32((spare - 0.001) * 1000.0));
    while (now() - t < kFrameCap - 0.0002) {
    }
  }
  e.render = nullptr;
  w.save_settings();
}

}  // namespace pf
