// Turning SDL's events into the game's: mouse button 1 is touch 0, fingers are touches 1..9, keys
// go down once per press (and come up), gamepads (SDL's game controllers) come and go and give
// their buttons and axes by name, and window events pause or resume the frames. Kept apart from the
// window so that it can be fed made-up events.
//
// SDL makes mouse events out of touches (which == SDL_TOUCH_MOUSEID) and, if asked, touches out
// of the mouse (touchId == SDL_MOUSE_TOUCHID); both copies are dropped, so that one press is never
// seen twice.
#pragma once
#include <SDL.h>

#include <string>
#include <vector>

#include "engine/scene/input.h"
#include "engine/core/letterbox.h"

namespace pf {

struct PlatformEvent {
  enum class Kind { None, Touch, Key, Quit, Pause, Resume, Fullscreen, PadButton, PadAxis, PadAdded, PadRemoved };
  Kind kind = Kind::None;
  int touch_id = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 pos;          // reference pixels, origin bottom-left
  std::string key;   // SDL's key name ("D", "Escape", "Space", ...), or the gamepad button or axis ("a", "leftx")
  bool down = true;  // a key or gamepad button went down (else up)
  float value = 0;   // a gamepad axis, -1..1
  int device = 0;    // PadAdded: the device index to open; PadRemoved: the instance id that went
  bool back = false; // Escape or the Android back key: the scene's back / pause button
};

class EventTranslator {
 public:
  // `lb` maps window coordinates (those of mouse events) to reference pixels.
  PlatformEvent translate(const SDL_Event& e, const Letterbox& lb);
  // The touches held now (to be cancelled when the frames stop); forgets them.
  std::vector<int> release_all();

 private:
  struct Finger {
    SDL_TouchID device;
    SDL_FingerID finger;
    int id;
  };
  PlatformEvent touch(int id, TouchPhase phase, Vec2 pos);
  bool mouse_down_ = false;
  std::vector<Finger> fingers_;
};

constexpr int kMaxFingers = 9;  // touch ids 1..9; 0 is the mouse

// The gamepads plugged in (SDL game controllers): opened as they come (SDL reports those there at
// the start as coming too), closed as they go. Every open gamepad plays.
class Gamepads {
 public:
  Gamepads() = default;
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;
  // PadAdded: opens device `index`. Its name, or "" when it cannot be opened.
  std::string open(int index);
  // PadRemoved: closes the gamepad with this instance id. True when it was one of these.
  bool close(int instance);
  void close_all();
  size_t count() const { return pads_.size(); }

 private:
  std::vector<SDL_GameController*> pads_;
};

}  // namespace pf
