// A close button's component: `close` asks to hide `target` (its own object when unset), which
// the next frame step does.
#pragma once
#include "engine/component.h"

namespace pf {

class dismiss : public Component {
 public:
  Object* target = nullptr;
  bool closing = false;  // a close waiting to be served

  void update() override;
  void close() { closing = true; }
};

}  // namespace pf
