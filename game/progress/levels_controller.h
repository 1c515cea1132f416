// The completion key of a level scene: key D marks the next level open and goes back to the hub.
#pragma once
#include <string>

#include "engine/scene/component.h"

namespace pf {

class levels_controller : public Component {
 public:
  std::string nextlevel;  // the level key that D opens ("level2" in level 1)

  void update() override;
};

}  // namespace pf
