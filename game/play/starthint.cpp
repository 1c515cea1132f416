/*
 * Waits for a touch, then runs `left_` down, scaling the text's alpha with it until the object is
 * made inactive.
 */
#include "game/play/starthint.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace pf {

void starthint::start() {
  if (object().text) text_alpha_ = object().text->color.a;
}

void starthint::update() {
  if (left_ < 0) {
    if (touch_count() == 0) return;
    left_ = fade;
  }
  left_ -= engine().time().real_dt;
  Object& o = object();
  // With a `fade` of 0 the object hides in the very frame of the touch.
  if (left_ <= 0) {
    o.set_active(false);
    return;
  }
  float k = fade > 0 ? left_ / fade : 0;
  if (o.text) o.text->color.a = text_alpha_ * k;
}

PF_REGISTER(starthint, [](TypeBuilder<starthint>& t) { t.field("fade", &starthint::fade); });

}  // namespace pf
