// Shows the advert banner at the bottom centre of the screen, when the component is made and again
// before its first frame.
#pragma once

#include "engine/scene/component.h"

namespace pf {

class AdManager : public Component {
 public:
  void awake() override;
  void start() override;

 private:
  void show();
};

}  // namespace pf
