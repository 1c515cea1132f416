// Showing, hiding and asking about an object that a scene may have left unset.
#pragma once
#include "engine/scene/object.h"

namespace pf {

inline void set_shown(Object* o, bool on) {
  if (o) o->set_active(on);
}

// Set, not destroyed, and active here and in every parent.
inline bool is_shown(const Object* o) { return o && o->exists() && o->active(); }

}  // namespace pf
