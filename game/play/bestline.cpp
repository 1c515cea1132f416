#include "game/play/bestline.h"

#include <cstring>

#include "engine/core/numtext.h"
#include "engine/scene/registry.h"
#include "game/play/UIManager.h"

namespace pf {

void bestline::update() {
  if (!text || !text->exists() || !text->text) return;
  float v = UIManager::Highscore;
  if (shown_ && std::memcmp(&v, &value_, sizeof v) == 0) return;
  char buf[48];
  int n = number_text(v, buf, sizeof buf);
  text->text->set(buf, size_t(n));
  shown_ = true;
  value_ = v;
}

PF_REGISTER(bestline, [](TypeBuilder<bestline>& t) { t.field("text", &bestline::text); });

}  // namespace pf
