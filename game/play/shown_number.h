// A number in a text widget, in the game's number form, written only when it changed (compared
// bit for bit), so that a still screen renders no text again.
#pragma once
#include <cstring>

#include "engine/core/numtext.h"
#include "engine/scene/object.h"

namespace pf {

struct ShownNumber {
  bool shown = false;
  float value = 0;

  void show(Object* text, float v) {
    if (!text || !text->exists() || !text->text) return;
    if (shown && std::memcmp(&v, &value, sizeof v) == 0) return;
    char buf[48];
    int n = number_text(v, buf, sizeof buf);
    text->text->set(buf, size_t(n));
    shown = true;
    value = v;
  }
};

}  // namespace pf
