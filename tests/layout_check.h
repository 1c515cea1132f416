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
#include "engine/render/render.h"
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
  int px = 0, base_px = 0;  // the font size drawn, and at 100% text (window pixels)
};

// Lays a string out in the object's box as the renderer does at letterbox `lb`.
inline TextCheck lay_out(const Object& o, const std::string& s, const Letterbox& lb) {
  const TextWidget& tw = *o.text;
  TextCheck c;
  UiRect r = ui_rect(o);
  // The padded box, as the renderer lays words in it (reference pixels, y up).
  r.cx += (tw.pad[0] - tw.pad[1]) * r.w * 0.5f;
  r.cy += (tw.pad[3] - tw.pad[2]) * r.h * 0.5f;
  r.w *= 1 - tw.pad[0] - tw.pad[1];
  r.h *= 1 - tw.pad[2] - tw.pad[3];
  float bw = r.w * lb.scale, bh = r.h * lb.scale;
  int base = int(std::lround(tw.size * std::fabs(o.lossy_scale().y) * lb.scale));
  int px = grown_px(translate(s), tw.bold, base, text_growth(), bw, bh, tw.one_line);
  c.block = measure_text(translate(s), tw.bold, px, wrap_width(bw, tw.one_line));
  c.px = px;
  c.base_px = base;
  c.place = place_text(c.block, bw, bh);
  float w = c.place.w / lb.scale, h = c.place.h / lb.scale;
  float left = tw.align < 0 ? r.cx - r.w / 2 : tw.align > 0 ? r.cx + r.w / 2 - w : r.cx - w / 2;
  c.drawn = {left, r.cy - h / 2, left + w, r.cy + h / 2};
  return c;
}

// The smallest text a player reads on a phone: 11 px at 360 x 640 (a font size of 22 on the
// 720 x 1280 canvas), and no smaller in any window.
constexpr float kMinTextPx = 11;

// Finds what does not fit in one string of a text widget; "" when it fits.
inline std::string text_fault(const Object& o, const std::string& s, const Letterbox& lb) {
  if (s.empty()) return "";
  TextCheck c = lay_out(o, s, lb);
  if (c.block.w == 0) return "";  // no font: nothing is drawn
  const TextWidget& tw = *o.text;
  char buf[160];
  // With a larger text size the words grow as far as their box lets them: a text is short of room
  // only when it is drawn smaller than at 100%.
  float grow = float(c.px) / float(std::max(c.base_px, 1));
  // (A number that grows long, a score past 10^7, may be drawn smaller, down to half: below.)
  float drawn_px = float(c.px) * (tw.one_line ? 1.0f : c.place.fit);
  if (drawn_px < kMinTextPx - 0.05f) {
    std::snprintf(buf, sizeof buf, "\"%s\" is drawn %.1f px tall, under the %.0f px a player can read", s.c_str(), drawn_px,
                  kMinTextPx);
    return buf;
  }
  if (tw.one_line) {
    if (c.block.lines > 1) return "\"" + s + "\" is a one-line text on " + std::to_string(c.block.lines) + " lines";
    if (c.place.fit < 0.5f) {
      std::snprintf(buf, sizeof buf, "\"%s\" is drawn at %.0f%% of its size", s.c_str(), c.place.fit * 100);
      return buf;
    }
  } else {
    if (reads_as_number(s)) return "\"" + s + "\" reads as a number but may break over lines";
    // Lines break between words only: a word wider than the whole block was broken inside.
    const std::string shown = translate(s);
    for (size_t i = 0; i < shown.size();) {
      size_t end = std::min(shown.find_first_of(" \t\r\n", i), shown.size());
      std::string word = shown.substr(i, end - i);
      if (!word.empty() && measure_text(word, tw.bold, c.px, 0).w > c.block.w + 1)
        return "\"" + s + "\" breaks inside the word \"" + word + "\"";
      i = end + 1;
    }
    // The English source is laid out to fit; a translation, longer or shorter, may be drawn a
    // little smaller (to three quarters, and never under the readable size above).
    float least = translate(s) == s ? 0.999f : 0.75f;
    if (c.place.fit * grow < least) {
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
  // Widgets (with what is under them) that show only until the ball is released, such as labels
  // pointing at the goal: they may lie over the field the ball falls through, but not over the row
  // where it waits, nor over the goal, the ground or the basin.
  std::vector<const Object*> until_release;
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
      float ball_h = std::fabs(ball->size.y * ball->lossy_scale().y);
      Box waiting = world_box(*cam, {(x0 + x1) / 2, ball->position().y, 0}, x1 - x0, ball_h);
      auto until_release = [&](const Object* o) {
        for (const Object* u : opt.until_release)
          if (o == u || is_ancestor(u, o)) return true;
        return false;
      };
      for (const W& w : ws) {
        if (!until_release(w.o)) {
          if (w.box.overlaps(field, 0.5f)) out.push_back(w.o->path() + " " + describe(w.box) + " covers the field " + describe(field));
          continue;
        }
        if (w.box.overlaps(waiting, 0.5f))
          out.push_back(w.o->path() + " " + describe(w.box) + " covers the waiting ball's row " + describe(waiting));
        for (const auto& [what, b] : keep_clear)
          if (w.box.overlaps(b, 0.5f)) {
            out.push_back(w.o->path() + " " + describe(w.box) + " covers " + what->path() + " " + describe(b));
            break;
          }
      }
    }
  }
  return out;
}

}  // namespace pf::test

namespace pf::test {

// WCAG's relative luminance of an sRGB colour (0..1 channels) and the contrast of two of them.
inline float relative_luminance(float r, float g, float b) {
  auto lin = [](float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(r) + 0.7152f * lin(g) + 0.0722f * lin(b);
}
inline float contrast_ratio(float la, float lb) { return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f); }

// The contrast of every text against what lies behind it, in pictures of the scene drawn with its
// texts (`with`) and without them (`without`), both `lb` in size: what is behind a text is the
// picture without texts inside the text's drawn box, taken as the lightness most of that box has
// (its median). A text that is fading (less than half opaque) is not judged.
inline std::vector<std::string> contrast_faults(const Scene& s, const Renderer& without, const Letterbox& lb,
                                                float min_ratio = 4.5f) {
  std::vector<std::string> out;
  std::vector<Object*> order;
  canvas_order(s, order);
  // Words under a dialog's shade, or under a cover their own widget carries (a locked level's
  // number under its padlock), are not there to be read.
  size_t last_backdrop = 0;
  for (size_t i = 1; i < order.size(); ++i) {
    Box b = box_of(ui_rect(*order[i]));
    if (shows(*order[i]) && b.x0 <= 0.5f && b.y0 <= 0.5f && b.x1 >= kRefW - 0.5f && b.y1 >= kRefH - 0.5f) last_backdrop = i;
  }
  auto covered = [](const Object& o, const Box& words) {
    for (const Object* ch : o.children())
      if (ch->active() && shows_sprite(*ch) && words.inside(box_of(ui_rect(*ch)), 0.5f)) return true;
    return false;
  };
  for (size_t i = 0; i < order.size(); ++i) {
    Object* o = order[i];
    if (i < last_backdrop || !shows_text(*o) || o->text->color.a < 0.5f) continue;
    TextCheck c = lay_out(*o, o->text->text, lb);
    if (c.block.w == 0 || covered(*o, c.drawn)) continue;
    Vec2 a = lb.to_window({c.drawn.x0, c.drawn.y1}), b = lb.to_window({c.drawn.x1, c.drawn.y0});
    std::vector<float> behind;
    for (int y = int(a.y); y < int(b.y); ++y)
      for (int x = int(a.x); x < int(b.x); ++x) {
        uint8_t px[4];
        if (without.read_pixel(x, y, px)) behind.push_back(relative_luminance(px[0] / 255.f, px[1] / 255.f, px[2] / 255.f));
      }
    if (behind.empty()) continue;
    std::nth_element(behind.begin(), behind.begin() + long(behind.size() / 2), behind.end());
    float back = behind[behind.size() / 2];
    const Color& t = o->text->color;
    float ratio = contrast_ratio(relative_luminance(t.r, t.g, t.b), back);
    if (ratio < min_ratio) {
      char buf[200];
      std::snprintf(buf, sizeof buf, ": \"%s\" has a contrast of %.1f:1 against what is behind it (%.1f:1 needed)",
                    o->text->text.c_str(), ratio, min_ratio);
      out.push_back(o->path() + buf);
    }
  }
  return out;
}

// Draws the scene without its texts (each made see-through for the picture, then put back).
inline void draw_without_texts(Scene& s, Renderer& r) {
  std::vector<std::pair<Object*, float>> hidden;
  for (const auto& up : s.objects())
    if (up->text && up->text->color.a > 0) {
      hidden.push_back({up.get(), up->text->color.a});
      up->text->color.a = 0;
    }
  r.draw(s);
  for (auto& [o, alpha] : hidden) {
    o->text->color.a = alpha;
  }
}

}  // namespace pf::test
