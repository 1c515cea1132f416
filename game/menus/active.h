// Shows or hides an object that a scene may have left unset.
#pragma once
#include "engine/object.h"

namespace pf {

inline void set_shown(Object* o, bool on) {
  if (o) o->set_active(on);
}

}  // namespace pf
