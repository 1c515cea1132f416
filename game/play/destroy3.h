// Removes its object 5 seconds (game time) after its first frame.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class destroy3 : public Component {
 public:
  void update() override;
};

}  // namespace pf
