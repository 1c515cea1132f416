// The gift's info panel: `open` shows the object N.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class refill_gift2 : public Component {
 public:
  Object* N = nullptr;
  bool menus10 = false;

  void update() override;
  void open() { menus10 = true; }
};

}  // namespace pf
