#include "game/play/pegflash.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/core/settings.h"
#include "engine/scene/registry.h"

namespace pf {

void pegflash::start() {
  scale_ = object().local_scale();
  color_ = object().color;
}

void pegflash::on_collision(Object&) {
  if (seconds <= 0 || player_settings().reduced_motion) return;  // with reduced motion: no flash
  left_ = seconds;
  wake();
}

void pegflash::update() {
  // Between flashes there is nothing to do until the next hit.
  if (left_ <= 0) {
    idle_until_woken();
    return;
  }
  left_ = std::max(0.0f, left_ - frame_time());
  float k = seconds > 0 ? left_ / seconds : 0;  // 1 at the hit, 0 when over
  Object& o = object();
  o.set_local_scale(scale_ * (1 + swell * k));
  o.set_color({color_.r + (1 - color_.r) * k * 0.7f, color_.g + (1 - color_.g) * k * 0.7f,
               color_.b + (1 - color_.b) * k * 0.7f, color_.a});
}

PF_REGISTER(pegflash, [](TypeBuilder<pegflash>& t) {
  t.field("seconds", &pegflash::seconds).field("swell", &pegflash::swell);
});

}  // namespace pf
