// The shaker: one step of 0.2 units along the object's own x axis every frame, alternately
// towards -x and back, whatever the time scale.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class Shaker : public Component {
 public:
  bool up = false;  // which way the next step goes

  void update() override;

 private:
  void shake_step();
};

}  // namespace pf
