// Shows the banked score (the stored "score") in a text, so that the hub says what the gift can
// be paid with. It only reads the store.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class bankedscore : public Component {
 public:
  Object* text = nullptr;

  void update() override;
};

}  // namespace pf
