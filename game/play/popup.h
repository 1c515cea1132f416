// How a score pop-up moves: it pops in (grows past its size and settles), rises `rise` units
// over `life` seconds, and fades out over the last `fade` seconds of that. Its removal is
// destroy3's. With a `ceiling` (reference-screen pixels from the bottom, through the main camera)
// its top edge never goes above that line: a pop-up from a pin near the HUD stops under the HUD.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class popup : public Component {
 public:
  float rise = 1.2f;
  float life = 1.2f;
  float fade = 0.4f;
  float ceiling = 0;  // 0: no ceiling

  void start() override;
  void update() override;

 private:
  Vec3 from_;
  Vec3 scale_{1, 1, 1};
  float alpha_ = 1;
  float age_ = 0;

  void place(Object& o);
};

}  // namespace pf
