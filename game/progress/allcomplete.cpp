#include "game/progress/allcomplete.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "game/progress/keys.h"

namespace pf {

void allcomplete::start() {
  Store& st = store();
  if (!moment || st.get_int(kFinaleKey) == 1) return;
  // Every level, by the records Records counts: the timed unlock and the gift open later levels
  // without the earlier ones being won.
  for (int n = 1; n <= 105; ++n)
    if (!level_won(st, n)) return;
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
