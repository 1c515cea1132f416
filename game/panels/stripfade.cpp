/*
 * At start, flattens the tree under each card into one list with the alphas found there, which
 * update then scales by the card's distance from the centre, so the fade does not compound from
 * frame to frame.
 */
#include "game/panels/stripfade.h"

#include <cmath>

#include "engine/scene/registry.h"

namespace pf {

void stripfade::start() {
  parts_.clear();
  for (Object* card : object().children()) {
    std::vector<Object*> stack{card};
    while (!stack.empty()) {
      Object* o = stack.back();
      stack.pop_back();
      parts_.push_back({o, card, o->color.a, o->text ? o->text->color.a : 1});
      for (Object* c : o->children()) stack.push_back(c);
    }
  }
  update();
}

void stripfade::update() {
  for (Part& p : parts_) {
    if (!p.object->exists()) continue;
    float d = std::fabs(p.card->position().x - centre);
    // With near 40 and far 200, a card 120 away gets 1 - 80 / 160 = 0.5; the far <= near test
    // comes first to keep the divisor above zero.
    float k = d <= near ? 1 : d >= far || far <= near ? 0 : 1 - (d - near) / (far - near);
    p.object->set_color({p.object->color.r, p.object->color.g, p.object->color.b, p.alpha * k});
    if (p.object->text) p.object->text->color.a = p.text_alpha * k;
  }
}

PF_REGISTER(stripfade, [](TypeBuilder<stripfade>& t) {
  t.field("centre", &stripfade::centre).field("near", &stripfade::near).field("far", &stripfade::far);
});

}  // namespace pf
