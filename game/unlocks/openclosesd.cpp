/*
 * Turns the requests raised by open() and close() into changes of the dialog at the next update(),
 * lowering each once served.
 */
#include "game/unlocks/openclosesd.h"

#include "engine/scene/registry.h"
#include "game/unlocks/refillsd.h"

namespace pf {

int32_t openclosesd::sd = 0;

void openclosesd::update() {
  if (Button2) {
    if (main) main->set_active(true);
    // Served once, so that a later close keeps the dialog hidden.
    Button2 = false;
  }
  // Handled after the open request, so when both are raised before one update the dialog ends
  // hidden and sd ends at 1.
  if (Button1) {
    sd = 1;
    clear_refill_opened_flags();
    if (main) main->set_active(false);
    Button1 = false;
  }
}

PF_REGISTER(openclosesd, [](TypeBuilder<openclosesd>& t) {
  t.field("main", &openclosesd::main)
      .field("Button1", &openclosesd::Button1)
      .field("Button2", &openclosesd::Button2)
      .op("open", &openclosesd::open)
      .op("close", &openclosesd::close)
      .global("sd", &openclosesd::sd);
});

}  // namespace pf
