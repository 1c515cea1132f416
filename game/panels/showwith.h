// Shows objects while another is shown: each frame the objects of `shown` take the active state
// of `source`, and those of `hidden` the opposite (the refill strips on the level tiles come with
// the refill dialog, and the level numbers under them go).
#pragma once
#include <vector>

#include "engine/component.h"

namespace pf {

class showwith : public Component {
 public:
  Object* source = nullptr;
  std::vector<Object*> shown;
  std::vector<Object*> hidden;

  void update() override;
};

}  // namespace pf
