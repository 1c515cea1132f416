// Keeps the game stopped (time scale 0) in every frame in which its object is active; hiding the
// object does not bring time back.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class timescalestop : public Component {
 public:
  void update() override;
};

}  // namespace pf
