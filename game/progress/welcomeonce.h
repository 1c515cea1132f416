// The welcome is for a player who has not won a level yet (a first run, or after erasing): when
// it starts, its object hides itself if level 2 is already open.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class welcomeonce : public Component {
 public:
  void start() override;
};

}  // namespace pf
