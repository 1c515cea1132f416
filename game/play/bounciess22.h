// The launcher ball: waits on its carrier until the launch button's `shooti`, then falls under
// physics through pins and coloured pegs. Pegs bank their points and leave a pop-up; the goal
// ("love") adds 1 to the level state `sec` seconds later (once per ball), the ground ("zamin")
// sets it to 0.
#pragma once
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace pf {

class LauncherBall : public Component {
 public:
  Object* ss = nullptr;     // the ball
  Object* women = nullptr;  // removed at the goal
  float sec = 3;
  Sprite pins;   // after a pin or peg contact
  Sprite lover;  // at the goal
  int32_t zz7 = 0;  // pop-up height above the ball
  const Template* p10000 = nullptr;
  const Template* p15000 = nullptr;
  const Template* p5000 = nullptr;
  const Template* p50 = nullptr;
  const Template* p100 = nullptr;
  const Template* p20000 = nullptr;
  const Template* p150 = nullptr;

  void shooti() { shoot = true; }

  void update() override;
  void on_collision(Object& other) override;
  void on_trigger(Object& other) override;

  // Working values (registered, so the console and tests can read them).
  bool shoot = false;
  bool l = true;
  float z = 0;

 private:
  void main2();
  void peg(float points, const Template* popup);
};

}  // namespace pf
