#include "game/play/popup.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace pf {

void popup::start() {
  Object& o = object();
  from_ = o.position();
  scale_ = o.local_scale();
  alpha_ = o.color.a;
  age_ = 0;
  resting_ = false;
  update();
}

void popup::update() {
  if (life <= 0) return;
  Object& o = object();
  age_ = std::min(life, age_ + frame_time());
  // Over, it stays where it ended: placed the same way every frame, it does not move (and is
  // not drawn again), unless what placed it there changed (the camera under a ceiling, its
  // size, scale or tint, its fields). It waits there for destroy3 most of its life, so that
  // placing is skipped while nothing it reads changed.
  bool over = age_ == life;
  if (over && resting_ && at_rest(o)) return;
  place(o);
  resting_ = over;
  if (over) note_rest(o);
}

void popup::note_rest(const Object& o) {
  Rest& r = rest_;
  r.at = o.transform_version();
  r.color = o.color;
  r.size_y = o.size.y;
  r.rise = rise;
  r.life = life;
  r.fade = fade;
  r.ceiling = ceiling;
  r.cam = ceiling > 0 ? main_camera() : nullptr;
  if (r.cam) {
    r.cam_at = r.cam->transform_version();
    r.cam_size = camera_size(*r.cam);
    r.screen_w = screen_width();
    r.screen_h = screen_height();
  }
}

// The cheap and likely changes first; the camera is looked for last.
bool popup::at_rest(const Object& o) const {
  const Rest& r = rest_;
  if (o.transform_version() != r.at || !same_bits(o.color, r.color) || !same_bits(o.size.y, r.size_y)) return false;
  if (!same_bits(rise, r.rise) || !same_bits(life, r.life) || !same_bits(fade, r.fade) ||
      !same_bits(ceiling, r.ceiling))
    return false;
  const Object* cam = ceiling > 0 ? main_camera() : nullptr;
  if (cam != r.cam) return false;
  return !cam || (cam->transform_version() == r.cam_at && same_bits(camera_size(*cam), r.cam_size) &&
                  screen_width() == r.screen_w && screen_height() == r.screen_h);
}

void popup::place(Object& o) {
  float t = age_ / life;
  float eased = 1 - (1 - t) * (1 - t);
  Vec3 at = from_ + Vec3{0, rise * eased, 0};
  // Pops in: from half its size past full size in the first 0.12 s, back to full size by 0.3 s.
  float s = age_ < 0.12f ? 0.5f + (age_ / 0.12f) * 0.75f : age_ < 0.3f ? 1.25f - (age_ - 0.12f) / 0.18f * 0.25f : 1.0f;
  o.set_local_scale(scale_ * s);
  if (ceiling > 0) {
    if (Object* cam = main_camera()) {
      // The line's height in the world does not depend on where along it one looks.
      float top = screen_to_world(*cam, {0, ceiling}, at.z).y - o.size.y * o.lossy_scale().y / 2;
      at.y = std::min(at.y, top);
    }
  }
  o.set_position(at);
  float left = life - age_;
  o.set_color({o.color.r, o.color.g, o.color.b, fade > 0 && left < fade ? alpha_ * left / fade : alpha_});
}

PF_REGISTER(popup, [](TypeBuilder<popup>& t) {
  t.field("rise", &popup::rise).field("life", &popup::life).field("fade", &popup::fade).field("ceiling", &popup::ceiling);
});

}  // namespace pf
