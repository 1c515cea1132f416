// Shows a full-screen (interstitial) advert when the component is made: set the key, initialise,
// preload, show, without waiting for the preload.
#pragma once

#include "engine/scene/component.h"

namespace pf {

class AdS2 : public Component {
 public:
  void awake() override;
};

}  // namespace pf
