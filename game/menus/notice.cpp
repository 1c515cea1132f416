/*
 * Runs a timed note on a text object that callers may share, and shortens large scores. Each
 * caller keeps its own Notice: show_notice() fills it, and run_notice() counts it down as long as
 * the caller keeps calling it with the time passed.
 */
#include "game/menus/notice.h"

#include <algorithm>
#include <cmath>

#include "engine/core/i18n.h"
#include "engine/core/numtext.h"
#include "engine/engine.h"

namespace pf {

namespace {
Object* text_of(Object* o) { return o && o->exists() && o->text ? o : nullptr; }

// Still the words this caller put there: nobody took the note over since.
bool owns(const Notice& n, Object* note) {
  Object* t = text_of(note);
  return t && t->text->text == n.words;
}
}  // namespace

void show_notice(Notice& n, Object* note, const std::string& words, float seconds) {
  Object* t = text_of(note);
  if (!t) return;
  t->text->set(words);
  t->set_active(true);
  n.words = words;
  n.left = seconds;
}

bool run_notice(Notice& n, Object* note, float dt, bool tapped) {
  if (n.left <= 0) return false;
  // The note now holds other words, so only this countdown ends; hiding the object here would cut
  // the newer message short.
  if (!owns(n, note)) {
    n.left = 0;
    return false;
  }
  n.left = tapped ? 0 : n.left - dt;
  if (n.left > 0) return true;
  n.left = 0;
  note->set_active(false);
  return false;
}

bool tapped_this_frame() {
  const Input& in = input();
  return in.has_keys() ||
         std::any_of(in.touches().begin(), in.touches().end(), [](const Touch& t) { return t.phase == TouchPhase::Began; });
}

std::string short_points(float v) {
  // Negated so that NaN, which fails the comparison, also goes to number_text.
  if (!(std::fabs(v) >= 1000)) return number_text(v);
  const bool mega = std::fabs(v) >= 1e6f;
  // Tenths of the unit, cut toward zero.
  const double tenths = std::trunc(double(v) / (mega ? 1e5 : 1e2));
  // For 12345, tenths is 123, whole 12 and tenth 3: "12.3k". For 399999, tenths is 3999: "399.9k".
  const long long whole = static_cast<long long>(tenths / 10);
  const int tenth = static_cast<int>(std::llabs(static_cast<long long>(tenths) % 10));
  std::string s = (tenths < 0 && whole == 0 ? "-" : "") + std::to_string(whole);
  if (tenth != 0) s += decimal_separator() + std::to_string(tenth);
  return s + (mega ? "M" : "k");
}

}  // namespace pf
