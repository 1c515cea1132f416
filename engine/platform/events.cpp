/*
 * Turns SDL's input, window and app events into the engine's own platform events, one in and at
 * most one out, and keeps the open game controllers. Translation carries state between calls:
 * whether the left mouse button is held and which fingers are down, so a move or release without a
 * known press yields an event whose kind was never set. Positions pass through the letterbox given
 * with each call. Controller events are merely reported here; opening and closing the device are
 * separate calls, and closing takes a different number than opening.
 */
#include "engine/platform/events.h"

#include <algorithm>

namespace pf {

// Id 0 is the mouse; fingers get 1 to kMaxFingers, so the two can never share an id.
PlatformEvent EventTranslator::touch(int id, TouchPhase phase, Vec2 pos) {
  PlatformEvent p;
  p.kind = PlatformEvent::Kind::Touch;
  p.touch_id = id;
  p.phase = phase;
  p.pos = pos;
  return p;
}

PlatformEvent EventTranslator::translate(const SDL_Event& e, const Letterbox& lb) {
  PlatformEvent none;
  switch (e.type) {
    case SDL_QUIT: {
      none.kind = PlatformEvent::Kind::Quit;
      return none;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL can mimic a mouse from touches, and touches from a mouse (the SDL_MOUSE_TOUCHID test
      // below). Both echoes are dropped, or one press would arrive as two touches.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return none;
      Vec2 p = lb.to_reference(float(e.button.x), float(e.button.y));
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        mouse_down_ = true;
        return touch(0, TouchPhase::Began, p);
      }
      if (!mouse_down_) return none;
      mouse_down_ = false;
      return touch(0, TouchPhase::Ended, p);
    }
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse_down_) return none;
      return touch(0, TouchPhase::Moved, lb.to_reference(float(e.motion.x), float(e.motion.y)));
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const SDL_TouchFingerEvent& f = e.tfinger;
      if (f.touchId == SDL_MOUSE_TOUCHID) return none;
      // SDL gives finger positions as fractions of the window, while the letterbox wants window
      // units as for the mouse: 0.5 across a window 1280 wide becomes 640.
      Vec2 p = lb.to_reference(f.x * float(lb.win_w), f.y * float(lb.win_h));
      auto it = std::find_if(fingers_.begin(), fingers_.end(),
                             [&](const Finger& g) { return g.device == f.touchId && g.finger == f.fingerId; });
      if (e.type == SDL_FINGERDOWN) {
        // A second press of a finger already held counts as a move, so that no touch begins twice
        // under one id.
        if (it != fingers_.end()) return touch(it->id, TouchPhase::Moved, p);
        // The lowest free id is taken: with fingers 1 and 2 down, lifting 1 gives the next finger
        // 1 again while 2 keeps its own.
        for (int id = 1; id <= kMaxFingers; ++id) {
          bool taken = std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& g) { return g.id == id; });
          if (taken) continue;
          fingers_.push_back({f.touchId, f.fingerId, id});
          return touch(id, TouchPhase::Began, p);
        }
        return none;  // more fingers than touches
      }
      if (it == fingers_.end()) return none;
      // Copied before the erase below, which invalidates the iterator.
      int id = it->id;
      if (e.type == SDL_FINGERMOTION) return touch(id, TouchPhase::Moved, p);
      fingers_.erase(it);
      return touch(id, TouchPhase::Ended, p);
    }
    case SDL_KEYDOWN: {
      // Holding a key down makes SDL repeat the press; the first one alone counts.
      if (e.key.repeat) return none;
      SDL_Keycode k = e.key.keysym.sym;
      bool alt_enter = (k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT);
      if (k == SDLK_F11 || alt_enter) {
        none.kind = PlatformEvent::Kind::Fullscreen;
        return none;
      }
      const char* name = SDL_GetKeyName(k);
      if (!name || !*name) return none;
      none.kind = PlatformEvent::Kind::Key;
      none.key = name;
      none.back = k == SDLK_ESCAPE || k == SDLK_AC_BACK;
      return none;
    }
    case SDL_KEYUP: {
      const char* name = SDL_GetKeyName(e.key.keysym.sym);
      if (!name || !*name) return none;
      none.kind = PlatformEvent::Kind::Key;
      none.key = name;
      none.down = false;
      return none;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const char* name = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(e.cbutton.button));
      if (!name) return none;
      none.kind = PlatformEvent::Kind::PadButton;
      none.key = name;
      none.down = e.type == SDL_CONTROLLERBUTTONDOWN;
      return none;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const char* name = SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(e.caxis.axis));
      if (!name) return none;
      // Each sign has its own divisor so that both ends land exactly on -1 and 1; dividing -32768
      // by 32767 would overshoot to about -1.00003.
      none.kind = PlatformEvent::Kind::PadAxis;
      none.key = name;
      // -32768..32767 to -1..1
      none.value = e.caxis.value < 0 ? float(e.caxis.value) / 32768.0f : float(e.caxis.value) / 32767.0f;
      return none;
    }
    case SDL_CONTROLLERDEVICEADDED:
      none.kind = PlatformEvent::Kind::PadAdded;
      // For an added controller this is SDL's device index, which open() takes; for a removed one
      // it is the instance id, which close() looks for. The two are not interchangeable.
      none.device = e.cdevice.which;
      return none;
    case SDL_CONTROLLERDEVICEREMOVED:
      none.kind = PlatformEvent::Kind::PadRemoved;
      none.device = e.cdevice.which;
      return none;
    case SDL_WINDOWEVENT: {
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          none.kind = PlatformEvent::Kind::Pause;
          return none;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          none.kind = PlatformEvent::Kind::Resume;
          return none;
        default:
          return none;
      }
    }
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      none.kind = PlatformEvent::Kind::Pause;
      return none;
    case SDL_APP_DIDENTERFOREGROUND:
      none.kind = PlatformEvent::Kind::Resume;
      return none;
    default:
      return none;
  }
}

Gamepads::~Gamepads() { close_all(); }

// Emptying the list makes a second call, such as the destructor's, do nothing.
void Gamepads::close_all() {
  for (SDL_GameController* c : pads_) SDL_GameControllerClose(c);
  pads_.clear();
}

std::string Gamepads::open(int index) {
  SDL_GameController* c = SDL_GameControllerOpen(index);
  if (!c) return "";
  // The same device reported twice is opened once (SDL counts the opens of one controller).
  for (SDL_GameController* p : pads_)
    if (p == c) {
      // Gives back just the extra open; the listed one still holds the controller, so its name can
      // be read afterwards.
      SDL_GameControllerClose(c);
      return SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "gamepad";
    }
  pads_.push_back(c);
  const char* name = SDL_GameControllerName(c);
  return name && *name ? name : "gamepad";
}

// Returns false if no open controller has this instance id.
bool Gamepads::close(int instance) {
  for (size_t i = 0; i < pads_.size(); ++i)
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads_[i])) == instance) {
      SDL_GameControllerClose(pads_[i]);
      pads_.erase(pads_.begin() + long(i));
      return true;
    }
  return false;
}

// Hands back the ids still held and forgets them without making Ended events, so ending those
// touches is up to the caller. Their later moves and releases from SDL are then ignored.
std::vector<int> EventTranslator::release_all() {
  std::vector<int> ids;
  if (mouse_down_) ids.push_back(0);
  for (const Finger& f : fingers_) ids.push_back(f.id);
  mouse_down_ = false;
  fingers_.clear();
  return ids;
}

}  // namespace pf
