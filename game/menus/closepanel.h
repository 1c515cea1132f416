// Closes the panel it sits on: the button operation `close` asks, the next frame step hides the
// object. For panels that no other menu closes (the gift's help card).
#pragma once
#include "engine/scene/component.h"

namespace pf {

class closepanel : public Component {
 public:
  bool closing = false;  // close asked for

  void update() override;
  void close() { closing = true; }
};

}  // namespace pf
