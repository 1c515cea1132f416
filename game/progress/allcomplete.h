// The moment after the last level is won: the first time the hub opens with every level won (as
// Records counts them), `moment` shows for `seconds` (or until closed) and the store remembers it was
// shown ("finale"), so it comes once. An erase forgets both.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class allcomplete : public Component {
 public:
  Object* moment = nullptr;
  float seconds = 4;

  void start() override;
};

}  // namespace pf
