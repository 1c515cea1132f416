// Layout checks of a scene as the player sees it at one window size: texts that do not fit their
// widget, widgets that overlap, widgets that leave their panel or the screen, buttons over the goal
// or the ground, and the canvas over the play field. Each finding is one line naming the objects.
//
// What counts:
// - A widget is a visible canvas object that shows something: a sprite or a text that is not
//   fully transparent. Empty holders do not count.
// - A full-screen widget is a backdrop (a background, the shade behind a dialog): it overlaps
//   nothing, and widgets drawn before it are not compared with widgets drawn after it (those sit
//   on a layer of their own).
// - A widget may sit on its parents (a panel and its children, a button and its icon); other
//   widgets may not overlap it.
// - A text must fit its widget at its own size, inside the body of the widget's picture (a
//   panel's shadow or a button's lip is no room for words). A one-line text (a number) may be
//   drawn smaller, to half its size, and never on two lines. A text that reads as a number must be
//   one-line, or a longer value would break it.
// - A widget under a panel stays inside the panel's body; every widget stays on the screen.
// - In a level, a button never covers the goal, the ground or the basin under the goal, and while
//   the level is played (`playing`) no widget covers the field where the ball swims and falls.
#pragma once
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/core/i18n.h"
#include "engine/core/letterbox.h"
#include "engine/core/settings.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "engine/render/textfit.h"
#include "engine/scene/ui.h"

namespace pf::test {

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // reference pixels, origin bottom-left
  float w() const { return x1 - x0; }
  float h() const { return y1 - y0; }
  bool overlaps(const Box& b, float slack) const {
    return std::min(x1, b.x1) - std::max(x0, b.x0) > slack && std::min(y1, b.y1) - std::max(y0, b.y0) > slack;
  }
  bool inside(const Box& b, float slack) const {
    return x0 >= b.x0 - slack && x1 <= b.x1 + slack && y0 >= b.y0 - slack && y1 <= b.y1 + slack;
  }
};

inline Box box_of(const UiRect& r) { return {r.cx - r.w / 2, r.cy - r.h / 2, r.cx + r.w / 2, r.cy + r.h / 2}; }

inline std::string describe(const Box& b) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "[%.0f..%.0f x %.0f..%.0f]", b.x0, b.x1, b.y0, b.y1);
  return buf;
}

// The part of each picture that its body fills (the rest is shadow, lip or rounded ends), as
// fractions of the drawn size: left, right, top, bottom. Taken from the sprite generator's shapes.
struct Inset {
  const char* sprite;
  float l, r, t, b;
};
inline const Inset kInsets[] = {
    {"panel", 20 / 512.f, 20 / 512.f, 16 / 512.f, 28 / 512.f},
    {"panel_dark", 20 / 512.f, 20 / 512.f, 16 / 512.f, 28 / 512.f},
    // A pill: the round ends hold no words.
    {"button", 40 / 384.f, 40 / 384.f, 10 / 128.f, 27 / 128.f},
    // A disc: the square inside it.
    {"button_round", 27 / 128.f, 27 / 128.f, 21 / 128.f, 33 / 128.f},
    {"level_button", 10 / 128.f, 10 / 128.f, 6 / 128.f, 14 / 128.f},
};

inline Box body_of(const Object& o) {
  Box b = box_of(ui_rect(o));
  for (const Inset& in : kInsets)
    if (o.sprite.name == in.sprite) {
      float w = b.w(), h = b.h();
      return {b.x0 + w * in.l, b.y0 + h * in.b, b.x1 - w * in.r, b.y1 - h * in.t};
    }
  return b;
}

inline bool is_panel(const Object& o) { return o.sprite.name == "panel" || o.sprite.name == "panel_dark"; }

inline bool shows_sprite(const Object& o) { return !o.sprite.name.empty() && o.color.a > 0.01f; }
inline bool shows_text(const Object& o) { return o.text && !o.text->text.empty() && o.text->color.a > 0.01f; }
inline bool shows(const Object& o) { return shows_sprite(o) || shows_text(o); }

inline bool is_ancestor(const Object* a, const Object* b) {
  for (const Object* p = b->parent(); p; p = p->parent())
    if (p == a) return true;
  return false;
}

// Digits with a sign, a decimal point or comma, an exponent, a colon or a thousands suffix.
inline bool reads_as_number(const std::string& s) {
  bool digit = false;
  for (char c : s) {
    if (std::isdigit(static_cast<unsigned char>(c))) digit = true;
    else if (!std::strchr(" .,:+-Ek M", c)) return false;
  }
  return digit;
}

struct TextCheck {
  TextBlock block;
  TextPlace place;
  Box drawn;  // reference pixels
};

// Lays a string out in the object's box as the renderer does at letterbox `lb`.
inline TextCheck lay_out(const Object& o, const std::string& s, const Letterbox& lb) {
  const TextWidget& tw = *o.text;
  TextCheck c;
  UiRect r = ui_rect(o);
  float bw = r.w * lb.scale, bh = r.h * lb.scale;
  float grow = float(player_settings().text_percent) / 100.0f;
  int px = int(std::lround(tw.size * grow * std::fabs(o.lossy_scale().y) * lb.scale));
  c.block = measure_text(translate(s), tw.bold, px, wrap_width(bw, tw.one_line));
  c.place = place_text(c.block, bw, bh);
  float w = c.place.w / lb.scale, h = c.place.h / lb.scale;
  float left = tw.align < 0 ? r.cx - r.w / 2 : tw.align > 0 ? r.cx + r.w / 2 - w : r.cx - w / 2;
  c.drawn = {left, r.cy - h / 2, left + w, r.cy + h / 2};
  return c;
}

// Finds what does not fit in one string of a text widget; "" when it fits.
inline std::string text_fault(const Object& o, const std::string& s, const Letterbox& lb) {
  if (s.empty()) return "";
  TextCheck c = lay_out(o, s, lb);
  if (c.block.w == 0) return "";  // no font: nothing is drawn
  const TextWidget& tw = *o.text;
  char buf[160];
  if (tw.one_line) {
    if (c.block.lines > 1) return "\"" + s + "\" is a one-line text on " + std::to_string(c.block.lines) + " lines";
    if (c.place.fit < 0.5f) {
      std::snprintf(buf, sizeof buf, "\"%s\" is drawn at %.0f%% of its size", s.c_str(), c.place.fit * 100);
      return buf;
    }
  } else {
    if (reads_as_number(s)) return "\"" + s + "\" reads as a number but may break over lines";
    if (c.place.fit < 0.999f) {
      std::snprintf(buf, sizeof buf, "\"%s\" (%d x %d px on %d lines) is larger than its box %.0f x %.0f", s.c_str(),
                    c.block.w, c.block.h, c.block.lines, ui_rect(o).w * lb.scale, ui_rect(o).h * lb.scale);
      return buf;
    }
  }
  Box body = body_of(o);
  if (!c.drawn.inside(body, 1.0f)) return "\"" + s + "\" leaves the body of its widget: " + describe(c.drawn) + " in " + describe(body);
  return "";
}

struct LayoutOptions {
  bool playing = false;                   // the level is being played: the field stays clear
  // Widgets that show numbers the game writes, each with the widest values it can show.
  std::vector<std::pair<const Object*, std::vector<std::string>>> numbers;
};

// Screen box of a world rectangle (centre, size in world units) through the main camera.
inline Box world_box(const Object& cam, Vec3 centre, float w, float h) {
  Vec2 a = world_to_screen(cam, centre + Vec3{-w / 2, -h / 2, 0});
  Vec2 b = world_to_screen(cam, centre + Vec3{w / 2, h / 2, 0});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

inline std::vector<std::string> check_layout(const Scene& s, int win_w, int win_h, const LayoutOptions& opt = {}) {
  std::vector<std::string> out;
  Letterbox lb = Letterbox::fit(win_w, win_h);
  std::vector<Object*> order;
  canvas_order(s, order);
  struct W {
    Object* o;
    Box box;
    int layer;  // backdrops passed before it in draw order
  };
  std::vector<W> ws;
  int layer = 0;
  const Box screen{0, 0, float(kRefW), float(kRefH)};
  for (Object* o : order) {
    if (!shows(*o)) continue;
    Box b = box_of(ui_rect(*o));
    if (b.w() <= 0.5f || b.h() <= 0.5f) continue;
    if (b.x0 <= 0.5f && b.y0 <= 0.5f && b.x1 >= kRefW - 0.5f && b.y1 >= kRefH - 0.5f) {
      ++layer;
      continue;
    }
    ws.push_back({o, b, layer});
  }
  for (const W& w : ws) {
    const Object& o = *w.o;
    if (!w.box.inside(screen, 0.5f)) out.push_back(o.path() + " leaves the screen: " + describe(w.box));
    for (const Object* p = o.parent(); p; p = p->parent())
      if (p->ui && is_panel(*p) && shows_sprite(*p)) {
        if (!w.box.inside(body_of(*p), 0.5f))
          out.push_back(o.path() + " " + describe(w.box) + " leaves its panel " + p->path() + " " + describe(body_of(*p)));
        break;
      }
    if (shows_text(o)) {
      std::string f = text_fault(o, o.text->text, lb);
      if (!f.empty()) out.push_back(o.path() + ": " + f);
    }
  }
  for (size_t i = 0; i < ws.size(); ++i)
    for (size_t j = i + 1; j < ws.size(); ++j) {
      const W &a = ws[i], &b = ws[j];
      if (a.layer != b.layer || !a.box.overlaps(b.box, 0.5f)) continue;
      if (is_ancestor(a.o, b.o) || is_ancestor(b.o, a.o)) continue;
      out.push_back(a.o->path() + " " + describe(a.box) + " overlaps " + b.o->path() + " " + describe(b.box));
    }
  for (const auto& [o, values] : opt.numbers) {
    if (!o || !o->text) continue;
    for (const std::string& v : values) {
      std::string f = text_fault(*o, v, lb);
      if (!f.empty()) out.push_back(o->path() + " with " + v + ": " + f);
    }
  }

  // The level's world under the canvas.
  Object* cam = s.main_camera();
  if (!cam) return out;
  std::vector<std::pair<const Object*, Box>> keep_clear;
  for (const auto& up : s.objects()) {
    const Object& o = *up;
    if (!o.exists() || !o.active() || o.ui) continue;
    bool goal = o.tag == "love" || o.tag == "zamin" || o.name == "Basin";
    if (!goal) continue;
    if (!o.sprite.name.empty()) keep_clear.push_back({&o, world_box(*cam, o.position(), o.size.x, o.size.y)});
    for (const ColliderDef& c : o.colliders)
      if (c.shape == ColliderDef::Shape::Box)
        keep_clear.push_back({&o, world_box(*cam, o.position() + Vec3{c.offset.x, c.offset.y, 0}, c.w, c.h)});
    for (const Object* ch : o.children())
      for (const ColliderDef& c : ch->colliders)
        if (c.shape == ColliderDef::Shape::Box)
          keep_clear.push_back({ch, world_box(*cam, ch->position() + Vec3{c.offset.x, c.offset.y, 0}, c.w, c.h)});
  }
  for (const auto& up : s.objects()) {
    const Object& o = *up;
    if (!o.exists() || !o.active() || o.ui) continue;
    if (o.parent() && o.parent()->name == "Floor" && !o.sprite.name.empty())
      keep_clear.push_back({&o, world_box(*cam, o.position(), o.size.x, o.size.y)});
  }
  for (const W& w : ws) {
    if (!w.o->button || !w.o->active()) continue;
    for (const auto& [what, b] : keep_clear) {
      Box on_screen = b;
      if (w.box.overlaps(on_screen, 0.5f)) {
        out.push_back("button " + w.o->path() + " " + describe(w.box) + " covers " + what->path() + " " + describe(on_screen));
        break;
      }
    }
  }
  if (opt.playing) {
    // The field: between the side walls, from the floor up to the top of the swimming ball.
    const Object* ball = s.find("Ball");
    const Object* floor = s.find("Floor");
    const Object* left = s.find("Walls/SideL");
    const Object* right = s.find("Walls/SideR");
    if (ball && floor && left && right) {
      float top = ball->position().y + std::fabs(ball->size.y * ball->lossy_scale().y) / 2;
      float bottom = floor->children().empty() ? floor->position().y : floor->children()[0]->position().y;
      float x0 = left->position().x + left->size.x / 2, x1 = right->position().x - right->size.x / 2;
      Box field = world_box(*cam, {(x0 + x1) / 2, (top + bottom) / 2, 0}, x1 - x0, top - bottom);
      for (const W& w : ws)
        if (w.box.overlaps(field, 0.5f)) out.push_back(w.o->path() + " " + describe(w.box) + " covers the field " + describe(field));
    }
  }
  return out;
}

}  // namespace pf::test
