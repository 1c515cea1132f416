/*
 * Clears the lock objects of refilled levels: start() goes through the whole range once, update()
 * looks at level 17 alone, so another level's refill stored meanwhile takes effect at the next
 * start().
 */
#include "game/unlocks/shopping.h"

#include <string>

#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "game/progress/keys.h"

namespace pf {

bool shopping::l11 = false;
int32_t shopping::i = 0;

// n must lie in kFirst..kLast, as it picks the slot unchecked: 17 uses slot 1, 52 slot 36.
void shopping::check(int n) {
  if (!refill_stored(store(), n)) return;
  destroy(LEV[size_t(n - kFirst)]);
  destroy(REFILBTTN[size_t(n - kFirst)]);
}

void shopping::start() {
  for (int n = kFirst; n <= kLast; ++n) check(n);
}

void shopping::update() { check(17); }

namespace {
struct Register {
  Register() {
    TypeInfo& t = Registry::get().add("shopping");
    t.make = [] { return std::unique_ptr<Component>(new shopping()); };
    for (int k = 0; k < shopping::kCount; ++k) {
      std::string num = std::to_string(k + shopping::kFirst);
      // The accessor captures nothing, so the slot k is handed over separately as the last
      // argument.
      t.fields.push_back(FieldInfo::element("LEV" + num, Kind::Object, [](Component& c, size_t i) -> void* {
        return &static_cast<shopping&>(c).LEV[i];
      }, size_t(k)));
      t.fields.push_back(FieldInfo::element("REFILBTTN" + num, Kind::Object, [](Component& c, size_t i) -> void* {
        return &static_cast<shopping&>(c).REFILBTTN[i];
      }, size_t(k)));
    }
    TypeBuilder<shopping>(t).global("l11", &shopping::l11).global("i", &shopping::i);
  }
} register_shopping;
}  // namespace

}  // namespace pf
