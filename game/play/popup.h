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

  // What placing an ended pop-up reads, and what its object was left with: while all of it
  // stays the same, placing it again would write what is there.
  struct Rest {
    uint32_t at = 0;  // the pop-up's transform version
    Color color;
    float size_y = 0;
    float rise = 0, life = 0, fade = 0, ceiling = 0;
    const Object* cam = nullptr;  // under a ceiling: the camera, its transform version and size
    uint32_t cam_at = 0;
    float cam_size = 0;
    int screen_w = 0, screen_h = 0;
  };
  void note_rest(const Object& o);
  bool at_rest(const Object& o) const;
  Rest rest_;
  bool resting_ = false;
};

}  // namespace pf
