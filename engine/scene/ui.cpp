#include "engine/scene/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/object.h"
#include "engine/scene/scene.h"

namespace pf {

UiRect ui_rect(const Object& o) {
  Vec3 p = o.position();
  Vec3 s = o.lossy_scale();
  return {p.x, p.y, o.size.x * std::fabs(s.x), o.size.y * std::fabs(s.y)};
}

namespace {

bool visible(const Object& o) { return o.exists() && o.active_self() && !o.destroy_requested(); }

void add_tree(Object* o, std::vector<Object*>& out) {
  out.push_back(o);
  const auto& ch = o->children();
  // Children are usually already in order; sort only when some sibling asks otherwise.
  bool sorted = true;
  for (size_t i = 1; i < ch.size() && sorted; ++i) sorted = !draws_before(ch[i], ch[i - 1]);
  if (sorted) {
    for (Object* c : ch)
      if (visible(*c)) add_tree(c, out);
    return;
  }
  // draws_before is a total order (scene order last), so any sort gives the same list. A few
  // siblings are sorted on the stack: this runs every frame and allocates nothing.
  constexpr size_t kOnStack = 64;
  if (ch.size() <= kOnStack) {
    Object* order[kOnStack];
    std::copy(ch.begin(), ch.end(), order);
    std::sort(order, order + ch.size(), draws_before);
    for (size_t i = 0; i < ch.size(); ++i)
      if (visible(*order[i])) add_tree(order[i], out);
    return;
  }
  std::vector<Object*> order(ch.begin(), ch.end());
  std::sort(order.begin(), order.end(), draws_before);
  for (Object* c : order)
    if (visible(*c)) add_tree(c, out);
}

}  // namespace

void canvas_order(const Scene& s, std::vector<Object*>& out) {
  out.clear();
  for (Object* r : s.roots())
    if (r->ui && visible(*r)) out.push_back(r);
  size_t n = out.size();
  if (n == 0) return;
  // A total order (scene order last): sort gives what a stable sort would, without the buffer a
  // stable sort allocates.
  std::sort(out.begin(), out.end(), draws_before);
  // Each canvas is expanded after the list of roots; the roots' list then goes.
  for (size_t i = 0; i < n; ++i) add_tree(out[i], out);
  out.erase(out.begin(), out.begin() + long(n));
}

namespace {

bool inside(const Object* o, const Object* panel) {
  for (; o; o = o->parent())
    if (o == panel) return true;
  return false;
}

Object* front_panel(const std::vector<Object*>& order) {
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if ((*it)->modal) return *it;
  return nullptr;
}

}  // namespace

Object* open_panel(const Scene& s) {
  std::vector<Object*> order;
  canvas_order(s, order);
  return front_panel(order);
}

Object* open_panel(const std::vector<Object*>& order) { return front_panel(order); }

PressTarget press_target(const Scene& s, Vec2 p) {
  std::vector<Object*> order;
  canvas_order(s, order);
  return press_target(order, p);
}

PressTarget press_target(const std::vector<Object*>& order, Vec2 p) {
  Object* panel = front_panel(order);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Object* o = *it;
    if (panel && !inside(o, panel)) continue;
    if (o->passthrough || (o->sprite.name.empty() && !o->button)) continue;
    if (!ui_rect(*o).contains(p)) continue;
    for (Object* b = o; b; b = b->parent())
      if (b->button) return {b->button->interactable ? b : nullptr, true};
    break;  // something without a button is in front
  }
  return {nullptr, panel != nullptr};
}

Object* button_at(const Scene& s, Vec2 p) { return press_target(s, p).button; }

void ButtonPresser::touch(const Scene& s, int id, TouchPhase phase, Vec2 p, Input& input) {
  auto it = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.id == id; });
  if (phase == TouchPhase::Began) {
    if (it != held_.end()) {
      if (it->scene == &s && it->button->exists() && it->button->button) it->button->button->pressed = false;
      held_.erase(it);
    }
    if (Object* b = button_at(s, p)) {
      b->button->pressed = true;
      held_.push_back({id, b, &s});
    }
    return;
  }
  if (it == held_.end()) return;
  if (phase == TouchPhase::Moved || phase == TouchPhase::Stationary) return;
  Held h = *it;
  held_.erase(it);
  if (h.scene != &s || !h.button->exists() || !h.button->button) return;
  h.button->button->pressed = false;
  if (phase == TouchPhase::Ended && h.button->active() && h.button->button->interactable &&
      ui_rect(*h.button).contains(p))
    input.push_click(h.button);
}

void ButtonPresser::reset() { held_.clear(); }

namespace {

// The front-most shown button with the flag that a press could reach now.
Object* marked_button(const Scene& s, bool ButtonWidget::*flag) {
  std::vector<Object*> order;
  canvas_order(s, order);
  Object* panel = front_panel(order);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Object* o = *it;
    if (panel && !inside(o, panel)) continue;
    if (o->button && o->button->interactable && (*o->button).*flag) return o;
  }
  return nullptr;
}

}  // namespace

Object* back_button(const Scene& s) {
  if (Object* b = marked_button(s, &ButtonWidget::back)) return b;
  if (Object* b = marked_button(s, &ButtonWidget::pause)) return b;
  Object* panel = open_panel(s);
  for (const char* path : {"Canvas/Pause", "Canvas/Back"}) {
    Object* o = s.find(path);
    if (o && o->exists() && o->active() && o->button && (!panel || inside(o, panel))) return o;
  }
  return nullptr;
}

Object* pause_button(const Scene& s) { return marked_button(s, &ButtonWidget::pause); }

}  // namespace pf
