#include "game/panels/mahv.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace pf {

void mahv::start() {
  sprite = object().sprite;
  startTime = game_clock();
}

void mahv::update() {
  float t = std::clamp(((game_clock() - startTime) / duration) * frame_time(), 0.0f, 1.0f);
  float s = 3 * t * t - 2 * t * t * t;
  object().set_color({1, 1, 1, 1 - s});
  // Asked again every frame; the first request, made at the first frame, is the one that counts.
  destroy(&object(), 5);
}

PF_REGISTER(mahv, [](TypeBuilder<mahv>& t) {
  t.field("sprite", &mahv::sprite).field("duration", &mahv::duration).field("startTime", &mahv::startTime);
});

}  // namespace pf
