// The aiming guide: while the launcher ball waits, a dotted line shows where it would fall if it
// were launched now, up to the first thing it would touch. The fall is worked out with the
// game's own physics step on a copy of the world (Physics::predict_fall), every `every` frames;
// the played world is never touched. It shows when the player's settings ask for it, and on a
// level that teaches it (`hint`) whatever they say; never once the ball is away.
#pragma once
#include <vector>

#include "engine/scene/component.h"

namespace pf {

class aimguide : public Component {
 public:
  Object* ball = nullptr;
  std::vector<Object*> dots;  // placed along the fall, `spacing` world units apart
  bool hint = false;
  int32_t every = 3;
  int32_t steps = 300;  // the longest fall looked at, in frames
  float spacing = 0.4f;

  void start() override;
  void update() override;

 private:
  void hide();
  void place();
  std::vector<Vec2> path_;
  int32_t wait_ = 0;
  bool shown_ = false;
};

}  // namespace pf
