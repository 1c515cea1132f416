// The first look at a level: on a player's first attempt at it (the store holds no attempt and no
// win of it, and the next level is not open yet), labels point at the goal ("love") and at each
// stretch of spikes (the ground, "zamin"), found by their tags and placed over them on the screen.
// They go at the first press or release of the ball, or after `seconds` of real time, fading
// over `fade`; while the game is paused they hide and those seconds stand still. They never move
// or flash, so reduced motion shows them the same. The labels are canvas objects: nothing of the
// play is touched, no number drawn.
//
// `goal` and each of `spikes` is a label whose first child, if any, is its pointer; the pointer
// is set under the label, over the middle of what it points at as far as that is on the screen.
// Spike stretches past the labels given go unlabelled; labels past the stretches found hide.
#pragma once
#include <vector>

#include "engine/scene/component.h"
#include "engine/store/store.h"

namespace pf {

class firstlook : public Component {
 public:
  int32_t level = 0;
  Object* ball = nullptr;
  Object* goal = nullptr;
  std::vector<Object*> spikes;
  float seconds = 8;
  float fade = 0.4f;
  float gap = 6;  // reference pixels between a pointer's tip and what it points at

  void start() override;
  void update() override;

 private:
  void place();
  void set_alpha(float k);
  struct Faded {
    Object* o;
    float sprite_a, text_a;
  };
  std::vector<Faded> faded_;
  float shown_ = 0;   // real seconds shown
  float left_ = -1;   // seconds of the fade still to run; below 0 until it begins
  bool hidden_ = false;  // hidden while the game is paused
  Vec3 camera_at_;
};

// True while level n (1..105) is still to be tried: no ball of it released yet, never won, and
// the level after it not open.
bool first_attempt(const Store& st, int n);

}  // namespace pf
