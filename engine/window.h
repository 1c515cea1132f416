// The game in a window: a resizable portrait window showing the 720 x 1280 reference screen
// letterboxed, the mouse as touch 0, fingers as touches, keys, and the frame loop (real frame
// time clamped to 1/3 s, vsync, at most 60 frames a second). Frames stop while the window is
// minimised or has lost focus (the store is flushed then); F11 or Alt+Enter toggles fullscreen;
// Escape clicks the scene's back / pause button. The window opens at the size and fullscreen
// choice it was last closed with (window_settings.h), allows high-DPI drawing, and carries the
// game's icon and window class.
#pragma once
#include <memory>
#include <string>

namespace pf {

class Engine;

struct WindowOptions {
  std::string title = "Pinfall";
  std::string app_id;         // the window class / app id: the desktop file's name
  std::string icon;           // the window icon: a sprite in the asset folder
  std::string settings_file;  // where the last size and fullscreen choice are kept ("" none)
  bool fullscreen = false;    // start in fullscreen whatever was kept
};

class Window {
 public:
  // nullptr with `error` (one line) when there is no display to open a window on.
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Runs the engine's current scene until the window is closed or the game quits.
  void run(Engine& engine);

  struct Impl;

 private:
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace pf
