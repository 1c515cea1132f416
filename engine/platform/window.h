// The platform under the game: the window its frames are shown in and the loop that decides when
// a frame runs. One interface, a back end per file:
//
//   window.cpp   what every window shares: the SDL window and renderer, the 720 x 1280 reference
//                screen letterboxed, the mouse as touch 0, fingers as touches, keys, and step()
//   desktop.cpp  a resizable desktop window; the loop waits for vsync and caps at 60 frames a
//                second; links open through SDL_OpenURL
//   web.cpp      a canvas in a web page; the browser calls step() once per animation frame; the
//                store is synced to IndexedDB; links open in a new tab
//
// Headless runs (the console, screenshots, the playtest) have no window: they call
// Engine::frame() themselves with a fixed frame time.
//
// Frames stop while the window is minimised or has lost focus (the store is flushed then);
// Escape clicks the scene's back / pause button; F11 or Alt+Enter toggles fullscreen. The window
// opens at the size and fullscreen choice it was last closed with (window_settings.h), allows
// high-DPI drawing, and carries the game's icon and window class. Engine::frame() orders a frame; the loops here
// only decide when to call it.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/renderer_choice.h"

namespace pf {

class Engine;
class Services;

struct WindowOptions {
  std::string title = "Pinfall";
  std::string app_id;         // the window class (X11) / app id (Wayland): the desktop file's name
  std::string icon;           // the window icon: a sprite of the asset folder
  std::string settings_file;  // where the last size and fullscreen choice are kept ("" nowhere)
  bool fullscreen = false;    // start in fullscreen, whatever was kept
  RendererChoice renderer = RendererChoice::Auto;  // renderer_choice.h
};

class Window {
 public:
  // nullptr with `error` (one line) when there is no display to open a window on.
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // One pass of the loop: the events that came, then one frame of the engine's current scene
  // unless the frames are stopped. Returns false once the game has quit.
  bool step(Engine& engine);

  // Runs frames until the window is closed or the game quits, then calls `done` (which may
  // destroy this window and the engine). On the desktop run() returns after `done`. In a page it
  // returns at once and the browser runs the frames: whatever they use must outlive the caller.
  void run(Engine& engine, std::function<void()> done);

  struct Impl;

 private:
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The outside services of this platform: on the desktop desktop_services(), in a page links open
// in a new tab.
std::unique_ptr<Services> platform_services();

}  // namespace pf
