// The splash: moves on to the hub `l` seconds of game time after its first frame, or at once on a
// touch; it acts only while the game runs at time scale 1.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class changesplash : public Component {
 public:
  float l = 0;  // seconds before the hub is loaded

  void update() override;

 private:
  void main2();
};

}  // namespace pf
