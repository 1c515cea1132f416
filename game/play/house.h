// A house that shows another picture once something tagged "love" bumps into it.
#pragma once
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace pf {

class house : public Component {
 public:
  Object* ss = nullptr;  // whose sprite changes
  Sprite lover;          // the picture after the contact

  void on_collision(Object& other) override;
};

}  // namespace pf
