// Tints its object magenta with a green part that grows with the time since its first frame
// multiplied by the frame time (red, blue and alpha are far above full and show as full).
#pragma once

#include "engine/scene/component.h"

namespace pf {

class colorimage : public Component {
 public:
  float duration = 5;
  float startTime = 0;

  void start() override;
  void update() override;
};

}  // namespace pf
