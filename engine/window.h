// The game in a window: a resizable portrait window showing the 720 x 1280 reference screen
// letterboxed, the mouse as touch 0, fingers as touches, keys, and the frame loop (real frame
// time clamped to 1/3 s, vsync, at most 60 frames a second). Frames stop while the window is
// minimised or has lost focus (the store is flushed then); F11 toggles fullscreen; Escape clicks
// the scene's back / pause button.
#pragma once
#include <memory>
#include <string>

namespace pf {

class Engine;

struct WindowOptions {
  std::string title = "Pinfall";
  bool fullscreen = false;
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
