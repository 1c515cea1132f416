// The rotator: turns its object about its own z axis by `turn` degrees per second of game time.
// A scene that holds one starts unpaused.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class Rotator : public Component {
 public:
  float turn = 0;  // degrees per second

  void start() override;
  void update() override;
};

}  // namespace pf
