// Showing, hiding and asking about an object that a scene may have left unset.
#pragma once
#include "engine/scene/object.h"

namespace pf {

inline void set_shown(Object* o, bool on) {
  if (o) o->set_active(on);
}

// A number into a text a scene may have left unset; the text writes it only when it changed
// (TextWidget::set_number), so a still screen renders no text again.
inline void show_number(Object* o, float v) {
  if (o && o->exists() && o->text) o->text->set_number(v);
}

// Set, not destroyed, and active here and in every parent.
inline bool is_shown(const Object* o) { return o && o->exists() && o->active(); }

}  // namespace pf
