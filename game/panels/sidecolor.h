// Cycles its object's colour through a list, blending from each entry to the next over `speed`
// seconds of game time. The first blend is timed from the start of the game (startTime is 0 until
// the first advance).
#pragma once
#include <cstdint>
#include <vector>

#include "engine/scene/component.h"

namespace pf {

class sidecolor : public Component {
 public:
  std::vector<Color> m_colors;
  int32_t Index = 0;
  float speed = 1;
  int32_t nextIndex = 0;
  float startTime = 0;
  float progress = 0;

  void start() override;
  void update() override;
};

}  // namespace pf
