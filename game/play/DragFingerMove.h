// The finger paddle: while a finger is on the screen the paddle slides along x towards the point
// under it (velocity = distance x moveSpeed) and stops when the finger is lifted; it wobbles about
// the vertical axis by up to `z` degrees. Entering a trigger tagged "sa7" adds 1 to the level state.
// With a `half_field` the paddle follows the finger only as far as the side walls at x = +-half_field:
// a finger at the screen's edge brings it against a wall, not into it.
#pragma once
#include "engine/component.h"

namespace pf {

class DragFingerMove : public Component {
 public:
  Object* rb = nullptr;  // the object whose body is moved (the paddle's own)
  float moveSpeed = 10;
  float z = 0;  // wobble amplitude, degrees
  float p = 0;  // this frame's wobble angle
  float half_field = 0;  // world units; 0: no walls to keep to

  void start() override;
  void update() override;
  void on_trigger(Object& other) override;
};

}  // namespace pf
