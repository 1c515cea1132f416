#include "game/progress/lockednote.h"

#include <string>

#include "engine/core/i18n.h"
#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace pf {

namespace {
Object* text_of(Object* o) {
  if (!o || !o->exists()) return nullptr;
  return o->text ? o : nullptr;
}
}  // namespace

void lockednote::update() {
  if (tapped) {
    tapped = false;
    if (Object* t = text_of(note)) {
      t->text->set(with_numbers(N_("Win level %d first"), {std::to_string(level > 1 ? level - 1 : 1)}));
      note->set_active(true);
      left_ = seconds;
    }
  }
  if (left_ <= 0) {
    idle_until_woken();
    return;
  }
  left_ -= engine().time().real_dt;
  if (left_ <= 0 && note) note->set_active(false);
}

PF_REGISTER(lockednote, [](TypeBuilder<lockednote>& t) {
  t.field("level", &lockednote::level)
      .field("note", &lockednote::note)
      .field("seconds", &lockednote::seconds)
      .op("tap", [](lockednote& c) { c.tapped = true; });
});

}  // namespace pf
