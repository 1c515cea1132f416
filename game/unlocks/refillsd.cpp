/*
 * Registers each panel class under its own name and lowers all their opened flags together. Both
 * jobs expand the same Members sequence, so a panel that is registered is also one that a close
 * resets.
 */
#include "game/unlocks/refillsd.h"

#include <string>
#include <utility>

#include "engine/scene/registry.h"

namespace pf {

namespace {

template <int n>
void register_panel() {
  using P = refillsd<n>;
  const std::string num = std::to_string(n);
  TypeInfo& info = Registry::get().add("refillsd" + num);
  info.make = [] { return std::unique_ptr<Component>(new P()); };
  TypeBuilder<P> t(info);
  if constexpr (n == 17) {
    t.field("z", &P::ready).field("z_9", &P::waiting).field("N", &P::N).field("menus", &P::menus);
  } else {
    t.field("z_" + num, &P::ready).field("z_1", &P::waiting).field("N", &P::N).field("menus" + num, &P::menus);
  }
  t.field("backrefill", &P::backrefill)
      .field("main", &P::main)
      .op("open", &P::open)
      .op("backrefil", &P::backrefil)
      .global("l" + num, &P::l)
      .global("i", &P::i);
}

// Index k stands for level k + 9: 0 gives refillsd9 and 43 gives refillsd52, the two ends the
// class's static_assert allows.
template <int... k>
void register_all(std::integer_sequence<int, k...>) {
  (register_panel<k + 9>(), ...);
}

template <int... k>
void clear_all(std::integer_sequence<int, k...>) {
  ((refillsd<k + 9>::l = false), ...);
}

using Members = std::make_integer_sequence<int, 44>;  // levels 9 .. 52

// Constructing this static object does the registering; nothing has to call it.
struct Register {
  Register() { register_all(Members{}); }
} register_refill_panels;

}  // namespace

void clear_refill_opened_flags() { clear_all(Members{}); }

}  // namespace pf
