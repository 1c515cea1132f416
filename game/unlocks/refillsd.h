// The refill panels refillsd9 .. refillsd52, one class per gated level n, written once here.
// A panel is opened by `open` (shows the refill dialog and lets the countdown run); while opened
// it shows its waiting object as long as the countdown has time left and its ready object once it
// has run out. When it has run out and `backrefil` was pressed, the panel stores n under "DELn"
// and removes its own object and N.
#pragma once
#include "engine/scene/component.h"
#include "engine/engine.h"
#include "game/progress/keys.h"
#include "game/unlocks/Timer15.h"
#include "game/unlocks/openclosesd.h"
#include "game/menus/active.h"

namespace pf {

template <int n>
class refillsd : public Component {
 public:
  static_assert(n >= 9 && n <= 52, "refill panels exist for levels 9 to 52");
  static bool l;      // opened (field "l<n>" of the class)
  static int32_t i;   // declared by every panel class; unused

  Object* ready = nullptr;    // "z_<n>" ("z" in refillsd17)
  Object* waiting = nullptr;  // "z_1" ("z_9" in refillsd17)
  Object* N = nullptr;        // removed with the panel at the unlock
  bool menus = false;         // "menus<n>" ("menus" in refillsd17): an open waiting to be served
  bool backrefill = false;    // open the level as soon as the countdown has run out; never lowered
  Object* main = nullptr;     // the refill dialog

  void start() override { l = false; }
  void update() override {
    if constexpr (n == 16) step16();
    else step();
  }
  void open() { menus = true; }
  void backrefil() { backrefill = true; }

 private:
  void show_waiting() {
    set_shown(waiting, true);
    set_shown(ready, false);
  }
  void show_ready() {
    set_shown(waiting, false);
    set_shown(ready, true);
  }
  void serve_open() {
    if (!menus) return;
    openclosesd::sd = 0;
    set_shown(main, true);
    l = true;
    menus = false;
  }
  void step() {
    if (!l) show_waiting();
    serve_open();
    if (!l) return;
    if (Timer15::mins3 > 0) {
      show_waiting();
      return;
    }
    show_ready();
    if (backrefill) unlock();
  }
  // Level 16's panel leaves its views alone while it is not opened and the countdown has run out.
  void step16() {
    serve_open();
    if (l) {
      if (Timer15::mins3 > 0) {
        show_waiting();
      } else {
        show_ready();
        if (backrefill) unlock();
      }
    }
    if (!l && Timer15::mins3 > 0) show_waiting();
  }
  void unlock() {
    store().set_int(refill_key(n), n);
    destroy(&object());
    destroy(N);
  }
};

template <int n> bool refillsd<n>::l = false;
template <int n> int32_t refillsd<n>::i = 0;

// Lowers the opened flags l9 .. l52 (a close of the refill dialog).
void clear_refill_opened_flags();

}  // namespace pf
