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

  // What the last placing of a pop-up that is over went by: while all of it holds, placing it
  // again would change nothing. (Compared byte for byte: it has no padding.)
  struct Settled {
    const Object* cam;
    uint32_t cam_moved;
    float cam_size;
    int screen_w, screen_h;
    uint32_t moved;
    float size_y;
    Color color;
    float rise, life, fade, ceiling;
  };
  static_assert(sizeof(Settled) == sizeof(void*) + 14 * 4, "Settled is compared byte for byte");
  Settled settled_by(const Object& o, const Object* cam) const;
  void place(Object& o);
  Settled settled_at_{};
  bool settled_ = false;
};

}  // namespace pf
