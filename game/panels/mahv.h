// Fades its sprite along a smooth-step curve and removes its object 5 seconds after its first
// frame.
#pragma once

#include "engine/scene/component.h"

namespace pf {

class mahv : public Component {
 public:
  Sprite sprite;
  float duration = 5;
  float startTime = 0;

  void start() override;
  void update() override;
};

}  // namespace pf
