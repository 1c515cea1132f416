// The finger paddle: while a finger is on the screen the paddle slides along x towards the point
// under it (velocity = distance x moveSpeed) and stops when the finger is lifted; it wobbles about
// the vertical axis by up to `z` degrees. Entering a trigger tagged "sa7" adds 1 to the level state.
// The scene may bound the paddle to a lane. The paddle is in play once `ball` is away (at once
// without one): from then on the arrow keys and the stick steer it as a finger would, and stay
// on until the scene ends, so that a ball coming to rest in the goal does not lift the finger.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class DragFingerMove : public Component {
 public:
  Object* rb = nullptr;  // the object whose body is moved (the paddle's own)
  float moveSpeed = 10;
  // The lane: the paddle's centre follows the finger only between these world x (unbounded unless
  // the scene sets them), so that it never leaves the field or crushes the ball against a wall.
  float left = -1e30f, right = 1e30f;
  float z = 0;  // wobble amplitude, degrees
  float p = 0;  // this frame's wobble angle
  Object* ball = nullptr;  // the ball waiting on its carrier: until it drops, the arrows do nothing

  void start() override;
  void update() override;
  void on_trigger(Object& other) override;
};

}  // namespace pf
