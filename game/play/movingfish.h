// The swimming carrier: moves the waiting ball along x at `z` units per second and turns it round
// at the two wall triggers ("divarerast" on the right, "divarechap" on the left).
#pragma once
#include "engine/scene/component.h"

namespace pf {

class SwimmingCarrier : public Component {
 public:
  float z = 0;  // speed along x; its sign is the direction

  void update() override;
  void on_trigger(Object& other) override;
};

}  // namespace pf
