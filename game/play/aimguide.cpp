/*
 * Lays a row of dots along the predicted fall of a ball that is still kinematic. Each frame
 * update() decides whether the guide is wanted, hides it at once if not, and otherwise lets
 * place() refresh it at intervals. A guide that was hidden is placed without waiting, because the
 * countdown only applies while `shown_` is set.
 */
#include "game/play/aimguide.h"

#include <cmath>

#include "engine/core/settings.h"
#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "game/menus/active.h"
#include "game/play/UIManager.h"

namespace pf {

void aimguide::start() { hide(); }

void aimguide::hide() {
  for (Object* d : dots) set_shown(d, false);
  shown_ = false;
}

void aimguide::update() {
  // The guide is only dots to look at: where nobody looks, its prediction is not worth stepping.
  bool wanted = (hint || player_settings().aiming_guide) && !engine().unseen && ball && ball->exists() &&
                ball->physics_body && is_kinematic(*ball) && UIManager::sa == 1 && time_scale() == 1;
  if (!wanted) {
    if (shown_) hide();
    return;
  }
  // With `every` at 3 the countdown gives 2, 1 and 0, so two frames are skipped and the third
  // places the dots again.
  if (shown_ && --wait_ > 0) return;
  wait_ = every;
  place();
}

// The dots go along the predicted fall at equal distances, the last where it first touches.
void aimguide::place() {
  float dt = engine().time().real_dt;
  // A frame time of 0 could not advance the fall, so a sixtieth of a second stands in.
  engine().physics().predict_fall(*ball, dt > 0 ? dt : 1.0f / 60.0f, steps, path_);
  size_t k = 0;
  float along = 0, next = spacing;
  Vec3 at = ball->position();
  Vec2 prev{at.x, at.y};
  for (const Vec2& p : path_) {
    float dx = p.x - prev.x, dy = p.y - prev.y;
    float seg = std::sqrt(dx * dx + dy * dy);
    // One segment may hold several dots, hence a loop. With `along` 0.3, `next` 0.4 and `seg` 0.2,
    // t is 0.5 and the dot lands half way. Testing `seg` first avoids dividing by zero.
    while (seg > 0 && k < dots.size() && along + seg >= next) {
      float t = (next - along) / seg;
      if (Object* d = dots[k++]) {
        d->set_position({prev.x + dx * t, prev.y + dy * t, 0});
        set_shown(d, true);
      }
      next += spacing;
    }
    along += seg;
    prev = p;
  }
  for (; k < dots.size(); ++k) set_shown(dots[k], false);
  shown_ = true;
}

PF_REGISTER(aimguide, [](TypeBuilder<aimguide>& t) {
  t.field("ball", &aimguide::ball)
      .field("dots", &aimguide::dots)
      .field("hint", &aimguide::hint)
      .field("every", &aimguide::every)
      .field("steps", &aimguide::steps)
      .field("spacing", &aimguide::spacing);
});

}  // namespace pf
