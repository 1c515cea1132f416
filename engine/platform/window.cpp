// What every window back end shares: the SDL window and its renderer, events turned into touches
// and keys, and step(), one pass of the loop.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "engine/core/paths.h"
#include "engine/core/log.h"
#include "engine/platform/backend.h"
#include "engine/services/services.h"
#include "engine/core/stop_signals.h"
#include "engine/platform/window_settings.h"
#include "engine/platform/advert_overlay.h"
#include "engine/platform/notice_overlay.h"

namespace pf {

namespace {
constexpr double kFirstFrame = 1.0 / 60.0;  // the frame time of a first frame or one after a stop
// How long a window manager may take to make a window fullscreen before we look.
constexpr double kFullscreenGrace = 0.5;
}

double now_seconds() {
  static const double freq = double(SDL_GetPerformanceFrequency());
  return double(SDL_GetPerformanceCounter()) / freq;
}

Window::Impl::~Impl() {
  save_settings();
  pads.close_all();
  if (pads_ready) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  renderer.reset();
  if (sdl) SDL_DestroyRenderer(sdl);
  if (win) SDL_DestroyWindow(win);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Letterbox Window::Impl::mouse_letterbox() const {
  int w = kRefW, h = kRefH;
  SDL_GetWindowSize(win, &w, &h);
  return Letterbox::fit(w, h);
}

void Window::Impl::toggle_fullscreen() {
  if (!fullscreen) SDL_GetWindowSize(win, &windowed_w, &windowed_h);
  fullscreen = !fullscreen;
  fullscreen_seen = false;
  fullscreen_check_at = fullscreen ? now_seconds() + kFullscreenGrace : -1;
  SDL_SetWindowFullscreen(win, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  // Back from fullscreen at the size it had (a window that opened in fullscreen has none of its
  // own for SDL to go back to).
  if (!fullscreen && windowed_w > 0 && windowed_h > 0) SDL_SetWindowSize(win, windowed_w, windowed_h);
}

bool Window::Impl::fullscreen_took() {
  fullscreen_check_at = -1;
  int w = 0, h = 0;
  SDL_Rect display{};
  int index = SDL_GetWindowDisplayIndex(win);
  // Where the real size cannot be asked, SDL's word is taken.
  if (!backend_shown_size(win, w, h) || index < 0 || SDL_GetDisplayBounds(index, &display) != 0 ||
      (w >= display.w && h >= display.h)) {
    fullscreen_seen = true;
    return true;
  }
  log_line("warning: fullscreen did not take (the window is " + std::to_string(w) + "x" + std::to_string(h) +
           " on a display of " + std::to_string(display.w) + "x" + std::to_string(display.h) +
           "; is there no window manager?): playing in a window");
  fullscreen = false;
  SDL_SetWindowFullscreen(win, 0);
  if (windowed_w > 0 && windowed_h > 0) SDL_SetWindowSize(win, windowed_w, windowed_h);
  if (renderer) renderer->invalidate();
  present_anyway = true;
  still_frames = 0;
  return false;
}

void Window::Impl::save_settings() {
  if (settings_file.empty() || !win) return;
  // Fullscreen is kept for the next start only if it really was.
  if (fullscreen && !fullscreen_seen) fullscreen_took();
  if (!fullscreen) SDL_GetWindowSize(win, &windowed_w, &windowed_h);
  WindowSettings ws;
  ws.width = windowed_w;
  ws.height = windowed_h;
  ws.fullscreen = fullscreen;
  std::string error;
  if (!save_window_settings(settings_file, ws, &error)) log_line("warning: the window's size is not kept: " + error);
}

void Window::Impl::stop_frames(Engine& e) {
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

void Window::Impl::resume_frames(Engine& e) {
  if (!paused) return;
  paused = false;
  last = -1;  // the time away is not a frame
  present_anyway = true;
  still_frames = 0;
  calm_frames = 0;
  e.audio().suspend(false);
}

void Window::Impl::handle(Engine& e, const PlatformEvent& p) {
  switch (p.kind) {
    case PlatformEvent::Kind::Touch:
      // To the advert, a panel, a button or the field (engine/input/router.h).
      e.router().touch(e, p.touch_id, p.phase, p.pos);
      break;
    case PlatformEvent::Kind::Key:
      if (p.down) e.router().key(e, p.key);
      else e.router().key_up(e, p.key);
      break;
    case PlatformEvent::Kind::PadButton:
      e.router().pad_button(e, p.key, p.down);
      break;
    case PlatformEvent::Kind::PadAxis:
      e.router().pad_axis(e, p.key, p.value);
      break;
    case PlatformEvent::Kind::PadAdded: {
      std::string name = pads.open(p.device);
      if (!name.empty()) log_line("gamepad: " + name);
      break;
    }
    case PlatformEvent::Kind::PadRemoved:
      if (pads.close(p.device)) e.router().pad_gone(e);  // what it held is let go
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
      toggle_fullscreen();
      break;
    case PlatformEvent::Kind::None:
      break;
  }
}

void Window::Impl::present() {
  if (!renderer->software() || present_anyway) {
    SDL_RenderPresent(sdl);
    return;
  }
  SDL_RenderFlush(sdl);
  shown.clear();
  for (const PixelRect& r : renderer->changed_rects()) shown.push_back({r.x, r.y, r.w, r.h});
  if (!shown.empty() && SDL_UpdateWindowSurfaceRects(win, shown.data(), int(shown.size())) != 0) SDL_RenderPresent(sdl);
}

void Window::Impl::window_event(const SDL_Event& ev) {
  bool lost = ev.type == SDL_RENDER_TARGETS_RESET || ev.type == SDL_RENDER_DEVICE_RESET;
  if (ev.type == SDL_WINDOWEVENT) {
    switch (ev.window.event) {
      case SDL_WINDOWEVENT_EXPOSED:
        present_anyway = true;
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_RESIZED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
        lost = true;
        break;
      default:
        break;
    }
  }
  if (!lost) return;
  if (renderer) renderer->invalidate();
  present_anyway = true;
  still_frames = 0;
  calm_frames = 0;
}

namespace {
// What SDL itself says about each display the environment names, once it has fallen back to a
// driver that draws nowhere (an X server that refuses us, say).
std::string why_no_display() {
  std::string why;
  const char* const drivers[][2] = {{"x11", "DISPLAY"}, {"wayland", "WAYLAND_DISPLAY"}};
  for (const auto& d : drivers) {
    const char* where = std::getenv(d[1]);
    if (!where || !*where) continue;
    SDL_ClearError();
    std::string said;
    if (SDL_VideoInit(d[0]) == 0) {
      SDL_VideoQuit();
      said = "it opens now";
    } else {
      said = SDL_GetError();
      if (said.empty()) said = "SDL gives no reason";
    }
    why += (why.empty() ? "" : "; ") + std::string(d[1]) + "=" + where + ": " + said;
  }
  return why.empty() ? "DISPLAY and WAYLAND_DISPLAY are not set" : why;
}
}  // namespace

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string* error) {
  if (!backend_can_open(error)) return nullptr;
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
    if (error) *error = "no display: " + why_no_display();
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  // The size and choice it was last closed with, else the reference screen's size.
  WindowSettings kept = load_window_settings(o.settings_file);
  int w = kept.has_size() ? kept.width : kRefW, h = kept.has_size() ? kept.height : kRefH;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
  backend_window_size(w, h, flags);
  impl->fullscreen = o.fullscreen || kept.fullscreen;
  if (impl->fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    impl->fullscreen_check_at = now_seconds() + kFullscreenGrace;
  }
  impl->win = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!impl->win) {
    if (error) *error = std::string("no display: cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  impl->settings_file = o.settings_file;
  impl->windowed_w = w;
  impl->windowed_h = h;
  SDL_SetWindowMinimumSize(impl->win, kMinWindowW, kMinWindowH);
  if (!o.icon.empty()) {
    std::string file = asset_dir() + "/" + o.icon + ".png";
    if (SDL_Surface* icon = IMG_Load(file.c_str())) {
      SDL_SetWindowIcon(impl->win, icon);
      SDL_FreeSurface(icon);
    } else {
      log_line("warning: no window icon: " + file + ": " + IMG_GetError());
    }
  }
  std::string how;
  impl->sdl = backend_renderer(impl->win, o.renderer, &how);
  if (!impl->sdl) {
    if (error) *error = std::string("cannot draw in the window: ") + SDL_GetError();
    return nullptr;
  }
  impl->renderer = Renderer::on(impl->sdl);
  log_line("renderer: " + how);
  // Gamepads come and go while the game runs (SDL reports those already there as added too).
  impl->pads_ready = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!impl->pads_ready) log_line(std::string("warning: no gamepads: ") + SDL_GetError());
  backend_opened(*impl);
  return std::unique_ptr<Window>(new Window(std::move(impl)));
}

bool Window::step(Engine& e) {
  Impl& w = *impl_;
  if (!e.render) {
    e.render = [&e, &w] {
      if (w.present_anyway) w.renderer->show_again();
      if (e.scene()) {
        Overlay over = advert_overlay(e.services().ads().display());
        // Where progress goes, when the player should know (another run holds the file, ...).
        w.notice.add_to(over, e.store().notice());
        w.renderer->draw(*e.scene(), &over, e.router().focused());
      }
      // A picture that did not change is not shown again (the window still shows it).
      bool changed = !e.scene() || w.renderer->stats().changed;
      w.still_frames = changed ? 0 : w.still_frames + 1;
      bool moved = !e.scene() || (changed && w.renderer->stats().moved);
      w.calm_frames = moved ? 0 : w.calm_frames + 1;
      if (changed || w.present_anyway) w.present();
      w.present_anyway = false;
    };
  }
  SDL_Event ev;
  while (!e.quit_requested && SDL_PollEvent(&ev)) {
    w.window_event(ev);
    PlatformEvent p = w.events.translate(ev, w.mouse_letterbox());
    if (p.kind != PlatformEvent::Kind::None) w.calm_frames = 0;  // input: full rate again
    w.handle(e, p);
  }
  // SDL turns SIGTERM and SIGINT into a quit event; the others the program catches come here.
  if (stop_signal()) e.request_quit();
  if (e.quit_requested) {
    e.render = nullptr;
    return false;
  }
  if (w.paused) return true;  // nothing runs until the window comes back
  double t = now_seconds();
  if (w.fullscreen_check_at >= 0 && t >= w.fullscreen_check_at) w.fullscreen_took();
  double wall = w.last < 0 ? kFirstFrame : t - w.last;
  w.last = t;
  w.frame_start = t;
  // Slow motion is the display's alone: the game's frames take the steps they always take, each
  // shown `slow` times longer (the real time between them handed on divided by it).
  float slow = e.scene() ? e.scene()->display_slowdown : 1;
  if (slow > 1) {
    w.slow_wall += wall;
    if (w.slow_wall < double(slow) * kFirstFrame) {
      w.still_frames = 0;
      return true;
    }
    wall = w.slow_wall / double(slow);
  }
  w.slow_wall = 0;
  e.set_real_dt(float(wall));
  e.frame();  // presses on the buttons of a scene that goes end with it (the engine's router)
  if (e.quit_requested) {
    e.render = nullptr;
    return false;
  }
  return true;
}

}  // namespace pf
