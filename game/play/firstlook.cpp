#include "game/play/firstlook.h"

#include <algorithm>
#include <cmath>

#include "engine/core/letterbox.h"
#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "engine/scene/ui.h"
#include "game/play/UIManager.h"
#include "game/play/ball_common.h"
#include "game/progress/keys.h"
#include "game/tags.h"

namespace pf {

bool first_attempt(const Store& st, int n) {
  if (n < 1 || n > 105) return false;
  if (st.get_int(tries_key(n)) > 0 || level_won(st, n)) return false;
  return n == 105 || !level_open(st, n + 1);
}

namespace {

struct ScreenBox {
  float x0, y0, x1, y1;  // reference pixels, origin bottom-left
};

ScreenBox on_screen(const Object& cam, Vec3 centre, float w, float h) {
  Vec2 a = world_to_screen(cam, centre + Vec3{-w / 2, -h / 2, 0});
  Vec2 b = world_to_screen(cam, centre + Vec3{w / 2, h / 2, 0});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Sets the label over `what`: its pointer (first child) just above the middle of the part of
// `what` that is on the screen, the label above the pointer and kept on the screen. False (and
// nothing moved) when none of it is on the screen.
bool point_at(Object& label, const ScreenBox& what, float gap) {
  float x0 = std::max(what.x0, 0.0f), x1 = std::min(what.x1, float(kRefW));
  if (x1 <= x0 || what.y1 < 0 || what.y0 > float(kRefH)) return false;
  UiRect lr = ui_rect(label);
  float pointer_w = 0, pointer_h = 0;
  Object* pointer = label.children().empty() ? nullptr : label.children()[0];
  if (pointer) {
    UiRect pr = ui_rect(*pointer);
    pointer_w = std::min(pr.w, x1 - x0);
    pointer_h = pr.h;
  }
  // Over the middle of the whole stretch where that is on the screen, else as near it as it goes.
  float x = std::clamp((what.x0 + what.x1) / 2, x0 + pointer_w / 2, x1 - pointer_w / 2);
  const float margin = 8;
  float cx = std::clamp(x, margin + lr.w / 2, float(kRefW) - margin - lr.w / 2);
  float cy = what.y1 + gap + pointer_h + lr.h / 2;
  Vec3 at{cx, cy, label.local_position().z};
  if (label.local_position().x != at.x || label.local_position().y != at.y) label.set_local_position(at);
  if (pointer) {
    Vec3 p{x - cx, -lr.h / 2 - pointer_h / 2, pointer->local_position().z};
    if (pointer->local_position().x != p.x || pointer->local_position().y != p.y) pointer->set_local_position(p);
  }
  return true;
}

}  // namespace

void firstlook::start() {
  if (!first_attempt(store(), level)) {
    object().set_active(false);
    return;
  }
  auto keep = [this](Object* label) {
    if (!label) return;
    for (Object* o : {label, label->children().empty() ? nullptr : label->children()[0]})
      if (o) faded_.push_back({o, o->color.a, o->text ? o->text->color.a : 0.0f});
  };
  keep(goal);
  for (Object* s : spikes) keep(s);
  place();
}

// The goal's picture, or its collider where it has none; each box collider of the ground.
void firstlook::place() {
  const Object* cam = main_camera();
  if (!cam) return;
  camera_at_ = cam->position();
  const Object* goal_obj = nullptr;
  size_t stretch = 0;
  for (const auto& up : scene().objects()) {
    const Object& o = *up;
    if (!o.exists() || !o.active() || o.ui) continue;
    if (o.tag == tag::kGoal && !goal_obj) goal_obj = &o;
    if (o.tag != tag::kGround) continue;
    for (const ColliderDef& c : o.colliders) {
      if (c.shape != ColliderDef::Shape::Box || stretch >= spikes.size()) continue;
      Object* label = spikes[stretch];
      if (!label) continue;
      Vec3 s = o.lossy_scale();
      ScreenBox b = on_screen(*cam, o.position() + Vec3{c.offset.x * s.x, c.offset.y * s.y, 0}, c.w * std::fabs(s.x),
                              c.h * std::fabs(s.y));
      if (point_at(*label, b, gap)) ++stretch;
    }
  }
  for (size_t i = stretch; i < spikes.size(); ++i)
    if (spikes[i]) spikes[i]->set_active(false);
  if (goal) {
    bool shown = false;
    if (goal_obj) {
      Vec3 s = goal_obj->lossy_scale();
      float w = goal_obj->size.x * std::fabs(s.x), h = goal_obj->size.y * std::fabs(s.y);
      if (goal_obj->sprite.name.empty() && !goal_obj->colliders.empty() &&
          goal_obj->colliders[0].shape == ColliderDef::Shape::Box) {
        w = goal_obj->colliders[0].w * std::fabs(s.x);
        h = goal_obj->colliders[0].h * std::fabs(s.y);
      }
      shown = point_at(*goal, on_screen(*cam, goal_obj->position(), w, h), gap);
    }
    if (!shown) goal->set_active(false);
  }
}

void firstlook::update() {
  if (UIManager::sa >= 2 || UIManager::sa <= 0) {  // the level is over
    object().set_active(false);
    return;
  }
  // Paused (the pause panel, the settings over it, the window out of focus) the labels hide and
  // their seconds stand still: a player who pauses before launching has not read them yet, and
  // finds them again on resuming.
  const bool paused = engine().time().scale == 0;
  if (paused != hidden_) {
    hidden_ = paused;
    set_alpha(paused ? 0 : left_ < 0 || fade <= 0 ? 1 : left_ / fade);
  }
  if (paused) return;
  if (left_ < 0) {
    bool released = pf::ball::released(ball);
    shown_ += engine().time().real_dt;
    if (!released && touch_count() == 0 && shown_ < seconds) {
      // The camera follows the ball only once it falls; the labels go with the view if it moves.
      if (const Object* cam = main_camera(); cam && cam->position() != camera_at_) place();
      return;
    }
    left_ = fade;
  }
  left_ -= engine().time().real_dt;
  if (left_ <= 0) {
    object().set_active(false);
    return;
  }
  set_alpha(fade > 0 ? left_ / fade : 0);
}

// The labels and their pointers fade together, from the colours the scene gave them.
void firstlook::set_alpha(float k) {
  for (const Faded& f : faded_) {
    Color c = f.o->color;
    c.a = f.sprite_a * k;
    f.o->set_color(c);
    if (f.o->text) f.o->text->color.a = f.text_a * k;
  }
}

PF_REGISTER(firstlook, [](TypeBuilder<firstlook>& t) {
  t.field("level", &firstlook::level)
      .field("ball", &firstlook::ball)
      .field("goal", &firstlook::goal)
      .field("spikes", &firstlook::spikes)
      .field("seconds", &firstlook::seconds)
      .field("fade", &firstlook::fade)
      .field("gap", &firstlook::gap);
});

}  // namespace pf
