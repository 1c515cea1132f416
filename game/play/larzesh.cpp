#include "game/play/larzesh.h"

#include "engine/scene/registry.h"

namespace pf {

void larzesh::update() {
  if (up) {
    object().translate_local({0.2f, 0, 0});
    up = false;
  } else {
    object().translate_local({-0.2f, 0, 0});
    up = true;
  }
}

PF_REGISTER(larzesh, [](TypeBuilder<larzesh>& t) { t.field("up", &larzesh::up); });

}  // namespace pf
