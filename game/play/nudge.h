// The nudge: a released ball that has lain still for `rest` seconds of play outside the goal gets
// a small hop, towards the middle of the field first and then the other way each time. A round pin
// has a top where a ball can come to balance; nothing else in a level holds a ball still, and
// with the nudge no ball waits there for good.
#pragma once
#include "engine/scene/component.h"
#include "engine/core/math.h"

namespace pf {

class nudge : public Component {
 public:
  float rest = 2;       // seconds lying still before the hop
  float reach = 0.05f;  // world units: a ball that moves less than this is lying still
  float hop_x = 1.2f;   // the hop: velocity added, world units a second
  float hop_y = 1.5f;
  float below = -1e9f;  // a ball lower than this is in the goal and left alone
  int nudges = 0;       // hops given so far
  float still = 0;      // seconds lain still
  Vec3 from;            // where the ball lies still

  void update() override;
};

}  // namespace pf
