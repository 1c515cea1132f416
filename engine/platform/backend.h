// What the window back ends share, and what each of them provides (desktop.cpp, web.cpp). Only
// the files of engine/platform/ include this.
#pragma once
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/events.h"
#include "engine/platform/notice_overlay.h"
#include "engine/platform/window.h"
#include "engine/render/render.h"
#include "engine/scene/ui.h"

namespace pf {

struct Window::Impl {
  SDL_Window* win = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<Renderer> renderer;
  EventTranslator events;
  bool paused = false;
  bool fullscreen = false;
  // Asked for fullscreen, which is only believed once the window covers its display: without a
  // window manager an X window asked to go fullscreen stays the size it was.
  double fullscreen_check_at = -1;  // when to look (seconds); < 0: nothing to check
  bool fullscreen_seen = false;     // the window was seen covering its display
  Gamepads pads;
  bool pads_ready = false;
  std::string settings_file;           // window_settings.h; "" keeps nothing
  int windowed_w = 0, windowed_h = 0;  // the size to come back to from fullscreen
  double last = -1;              // when the last frame started (seconds); < 0: none yet
  double frame_start = 0;        // when the frame of the last step() started
  bool present_anyway = true;    // the window must be shown again although nothing changed
  NoticeOverlay notice;          // the progress store's word to the player
  int still_frames = 0;          // frames in a row whose picture did not change
  int calm_frames = 0;           // frames in a row with no input in which nothing moved (pacing.h)
  double slow_wall = 0;          // real time held back while a scene's frames show slowed down

  ~Impl();
  Letterbox mouse_letterbox() const;
  void stop_frames(Engine& e);
  void resume_frames(Engine& e);
  void handle(Engine& e, const PlatformEvent& p);
  // The window was uncovered, resized or had its picture lost: drawn whole and shown again.
  void window_event(const SDL_Event& ev);
  // Shows the picture: the software renderer only the rectangles that changed.
  void present();
  std::vector<SDL_Rect> shown;  // scratch
  void toggle_fullscreen();
  // After a fullscreen request: true if the window covers its display now. Otherwise the window
  // goes back to a window of its windowed size, and fullscreen is off.
  bool fullscreen_took();
  // Keeps the windowed size and the fullscreen choice for the next start.
  void save_settings();
};

// Seconds on a steady clock.
double now_seconds();

// --- each back end provides these ---

// False, with `error`, when there is nothing to show a window on.
bool backend_can_open(std::string* error);
// The size and flags of the new window.
void backend_window_size(int& w, int& h, Uint32& flags);
// The window's renderer as `want` asks (renderer_choice.h); `how` says in a few words what was
// taken and why. nullptr when none can be made.
SDL_Renderer* backend_renderer(SDL_Window* win, RendererChoice want, std::string* how);
// The window's size as the display shows it, where that can be asked (X11); false elsewhere.
bool backend_shown_size(SDL_Window* win, int& w, int& h);
// Called once the window and its renderer exist.
void backend_opened(Window::Impl& w);

}  // namespace pf
