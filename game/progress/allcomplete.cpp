#include "game/progress/allcomplete.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "game/progress/keys.h"

namespace pf {

void allcomplete::start() {
  Store& st = store();
  if (!moment || st.get_int(stars_key(105)) <= 0 || st.get_int(kFinaleKey) == 1) return;
  st.set_int(kFinaleKey, 1);
  moment->set_active(true);
  after(seconds, [this] {
    if (moment->exists()) moment->set_active(false);
  });
}

PF_REGISTER(allcomplete, [](TypeBuilder<allcomplete>& t) {
  t.field("moment", &allcomplete::moment).field("seconds", &allcomplete::seconds);
});

}  // namespace pf
