// The quick ways through an attempt: R (and the gamepad's Y, which the platform turns into R)
// plays the level again at once, and once the ball is in the goal waiting for its gain, `skip`
// shows over the field: a tap on it runs the rest of the wait at once, undrawn, so the attempt
// ends exactly as it would have (same frames, points and outcome). The tap itself never reaches
// the field, where it could have dropped the ball again.
#pragma once
#include <string>

#include "engine/scene/component.h"

namespace pf {

class quickend : public Component {
 public:
  std::string thislevel;   // the scene R loads
  Object* skip = nullptr;  // the press-anywhere button shown while the wait runs
  float sec = 3;           // the wait the ball's goal starts (the ball's own `sec`)

  void start() override;
  void update() override;
  void on_trigger(Object& other) override;
  void skipwait() { skip_asked_ = true; }

 private:
  bool in_goal_ = false;
  bool skip_asked_ = false;
};

}  // namespace pf
