// The rotator: turns its object about its own z axis by `turn` degrees per second of game time.
// A scene that holds one starts unpaused.
#pragma once
#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace pf {

class Rotator : public Component {
 public:
  float turn = 0;  // degrees per second

  void start() override;
  void update() override;

 private:
  // The turn of one frame, made once: at a steady frame time it is the same every frame, and
  // making it costs a sine and a cosine.
  float step_degrees_ = 0;
  Quat step_;
};

}  // namespace pf
