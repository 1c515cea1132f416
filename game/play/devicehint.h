// Words a hint for the device the player last pressed with: its text becomes `touch`, `mouse`,
// `keyboard` or `gamepad` (the English source; drawn in the player's language), and follows the
// player from one device to another. An empty wording keeps the text the scene gave.
#pragma once
#include <string>

#include "engine/scene/component.h"

namespace pf {

class devicehint : public Component {
 public:
  std::string touch, mouse, keyboard, gamepad;

  void update() override;

 private:
  int shown_ = -1;  // the device whose wording is shown
};

}  // namespace pf
