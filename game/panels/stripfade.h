// Cards on a sliding strip fade out away from the middle of their frame: a card whose centre is
// within `near` pixels of x = `centre` shows fully, one `far` pixels away or more not at all, so
// that only the card in view shows and the cards beside it never spill over the frame's edges.
// Everything on a card fades with it.
#pragma once
#include <vector>

#include "engine/scene/component.h"

namespace pf {

class stripfade : public Component {
 public:
  float centre = 360;
  float near = 40;
  float far = 200;

  void start() override;
  void update() override;

 private:
  struct Part {
    Object* object;
    Object* card;
    float alpha, text_alpha;
  };
  std::vector<Part> parts_;
};

}  // namespace pf
