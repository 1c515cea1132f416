#include "game/progress/bankedscore.h"

#include <cstring>

#include "engine/engine.h"
#include "engine/core/numtext.h"
#include "engine/scene/registry.h"

namespace pf {

void bankedscore::update() {
  if (!text || !text->text) return;
  float v = store().get_float("score");
  if (shown_ && std::memcmp(&v, &value_, sizeof v) == 0) return;
  char buf[48];
  int n = number_text(v, buf, sizeof buf);
  text->text->set(buf, size_t(n));
  shown_ = true;
  value_ = v;
}

PF_REGISTER(bankedscore, [](TypeBuilder<bankedscore>& t) { t.field("text", &bankedscore::text); });

}  // namespace pf
