// The level board of the hub: marks level 1 open, takes the lock cover off every open level and
// gives each level button the handler that loads its level while the level's key reads "on".
#pragma once
#include <array>

#include "engine/scene/component.h"

namespace pf {

class levels_menu : public Component {
 public:
  static constexpr int kLevels = 105;

  // levels[N - 1] is the button of level N (field "levelsN"); lo[N - 1] its lock cover ("loN").
  std::array<Object*, kLevels> levels{};
  std::array<Object*, kLevels> lo{};

  void start() override;

  // What a click on the button of level N does (the handler the board attaches).
  static void open_level(int n);
};

}  // namespace pf
