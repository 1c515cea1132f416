// The drop ball: swims on its carrier until a finger touches the screen (the carrier stops) and
// leaves it (the ball drops). Pins only, no pegs; the goal adds 1 to the level state `sec`
// seconds after every goal contact, the ground sets it to 0.
#pragma once
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace pf {

class DropBall : public Component {
 public:
  Object* ss = nullptr;
  Object* women = nullptr;
  float sec = 3;
  Sprite pins;
  Sprite lover;
  float z = 0;

  void update() override;
  void on_collision(Object& other) override;
  void on_trigger(Object& other) override;
};

}  // namespace pf
