// Layout: where each object of the scene lands in the window and with what look, as a short list
// of copies and fills, worked out again only when the object's look changes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/i18n.h"
#include "engine/core/settings.h"
#include "engine/scene/object.h"
#include "engine/render/internal.h"
#include "engine/render/textfit.h"
#include "engine/scene/ui.h"

namespace pf::render {

namespace {

// A colour per missing sprite name, so that stand-in boxes stay told apart.
Color stand_in_colour(const std::string& name) {
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ uint8_t(c)) * 16777619u;
  return {0.45f + float(h & 0xff) / 600.0f, 0.45f + float((h >> 8) & 0xff) / 600.0f,
          0.45f + float((h >> 16) & 0xff) / 600.0f, 1};
}

// How long the object's axes look in the plane (a turn about x or y foreshortens them).
void stretch(const Object& o, Vec3& ux, Vec3& uy, Vec3& s, float& fx, float& fy) {
  Quat q = o.rotation();
  s = o.lossy_scale();
  ux = q.rotate({1, 0, 0});
  uy = q.rotate({0, 1, 0});
  fx = std::hypot(ux.x, ux.y) * std::fabs(s.x);
  fy = std::hypot(uy.x, uy.y) * std::fabs(s.y);
}

// The in-plane picture of the object's axes (a turn about x or y foreshortens it, a half turn
// about y mirrors it).
void orient(const Object& o, float& fx, float& fy, double& angle, int& flip) {
  Vec3 ux, uy, s;
  stretch(o, ux, uy, s, fx, fy);
  float cross = ux.x * uy.y - ux.y * uy.x;
  bool mirror_x = s.x < 0, mirror_y = s.y < 0;
  double a;
  if (cross >= 0) {
    a = std::atan2(double(ux.y), double(ux.x));
  } else {
    a = std::atan2(double(uy.y), double(uy.x)) - kPi / 2;
    mirror_x = !mirror_x;
  }
  angle = -a * 180.0 / kPi;
  flip = (mirror_x ? SDL_FLIP_HORIZONTAL : 0) | (mirror_y ? SDL_FLIP_VERTICAL : 0);
}

// The pressed button this object is on or under, if any.
const Object* pressed_above(const Object* o) {
  for (; o; o = o->parent())
    if (o->button && o->button->pressed) return o;
  return nullptr;
}

template <class T>
bool take(T& kept, const T& now) {
  if (kept == now) return false;
  kept = now;
  return true;
}

// Names and texts are short: compared in place, without a call.
bool take_text(std::string& kept, const std::string& now) {
  size_t n = now.size();
  if (kept.size() == n) {
    const char* a = kept.data();
    const char* b = now.data();
    size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    if (i == n) return false;
  }
  kept = now;
  return true;
}

bool take_colour(Color& kept, Color now) {
  // Compared bit for bit, so that a NaN that stays a NaN is no change.
  if (std::memcmp(&kept, &now, sizeof now) == 0) return false;
  kept = now;
  return true;
}

}  // namespace

bool Layout::look_changed(const Object& o, bool canvas, Look& k) {
  bool changed = false;
  changed |= take(k.transform, o.transform_version());
  changed |= take_text(k.sprite, o.sprite.name);
  changed |= take_colour(k.color, o.color);
  changed |= k.size.x != o.size.x || k.size.y != o.size.y;
  k.size = o.size;
  changed |= take(k.layer, o.layer);
  changed |= take(k.order, o.order);
  changed |= take(k.ui, o.ui);
  bool has_text = canvas && o.text;
  changed |= take(k.has_text, has_text);
  if (has_text) {
    const TextWidget& t = *o.text;
    changed |= take(k.text_version, t.version);
    changed |= take_text(k.text, t.text);
    changed |= take(k.text_size, t.size);
    changed |= take_colour(k.text_color, t.color);
    changed |= take(k.text_align, t.align);
    changed |= take(k.text_bold, t.bold);
    changed |= take(k.text_one_line, t.one_line);
  }
  if (canvas) {
    changed |= take(k.pressed, bool(o.button && o.button->pressed));
    changed |= take(k.interactable, bool(!o.button || o.button->interactable));
    changed |= take(k.pressed_above, pressed_above(&o));
  }
  return changed;
}

Cmd& Layout::add(Entry& e) {
  Cmd& c = e.cmds[e.ncmd++];
  c = Cmd{};
  return c;
}

void Layout::fill(Entry& e, const SDL_FRect& rc, Color col, bool outline) {
  if (e.ncmd >= int(std::size(e.cmds))) return;
  Cmd& c = add(e);
  c.dst = rc;
  c.mod = colour(col);
  c.blend = col.a >= 1 && !outline ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  c.outline = outline;
  pictures->settle(c, true);
}

void Layout::image(Entry& e, const std::string& name, float cx, float cy, float w, float h, double angle, int flip, Color col) {
  const Pictures::Picture* p = &pictures->sprite(name);
  if (!p->tex) {
    if (name != "white") {
      Color s = stand_in_colour(name);
      col = {s.r * col.r, s.g * col.g, s.b * col.b, col.a};
    }
    p = &pictures->white;
  }
  if (!p->tex || col.a <= 0 || w <= 0 || h <= 0 || e.ncmd >= int(std::size(e.cmds))) return;
  SDL_FRect dst{cx - w * 0.5f, cy - h * 0.5f, w, h};
  if (p == &pictures->white && std::fabs(angle) < 1e-3) {
    // A plain upright box is a fill.
    fill(e, dst, col, false);
    return;
  }
  bool upright = flip == 0 && std::fabs(angle) < 1e-3;
  if (pictures->software && upright) {
    // Big upright pictures land on whole pixels, rounded (small ones where SDL truncates).
    int iw = int(std::lround(w)), ih = int(std::lround(h));
    if (iw * ih >= 160 * 160) dst = {std::round(dst.x), std::round(dst.y), float(iw), float(ih)};
  }
  Cmd& c = add(e);
  c.tex = p->tex;
  c.tex_id = p->id;
  c.dst = dst;
  c.angle = upright ? 0 : angle;
  c.flip = flip;
  c.mod = colour(col);
  // Opaque pictures drawn fully opaque are copied, not blended (far cheaper in software).
  c.blend = col.a >= 1 && p->opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  pictures->settle(c, p->opaque);
}

void Layout::world(Entry& e, const View& v) {
  e.ncmd = 0;
  e.text = nullptr;
  const Object& o = *e.obj;
  if (o.sprite.name.empty()) return;
  Vec3 p = o.position() - o.shaken();
  Vec2 w = v.lb.to_window({kRefW * 0.5f + (p.x - v.cam.x) * v.ppu, kRefH * 0.5f + (p.y - v.cam.y) * v.ppu});
  float fx, fy;
  double angle;
  int flip;
  orient(o, fx, fy, angle, flip);
  image(e, o.sprite.name, w.x, w.y, o.size.x * fx * v.ppu * v.lb.scale, o.size.y * fy * v.ppu * v.lb.scale, angle, flip,
        o.color);
}

bool Layout::out_of_view(const Object& o, const View& v) {
  // Where world() puts the picture's centre, and a circle its picture stays in at any angle, with
  // room for whole pixels and for the turned copies' edges.
  constexpr float kSlack = 8;
  Vec3 p = o.position() - o.shaken();
  Vec2 w = v.lb.to_window({kRefW * 0.5f + (p.x - v.cam.x) * v.ppu, kRefH * 0.5f + (p.y - v.cam.y) * v.ppu});
  Vec3 ux, uy, s;
  float fx, fy;
  stretch(o, ux, uy, s, fx, fy);
  const float k = v.ppu * v.lb.scale;
  const float r = 0.5f * std::hypot(o.size.x * fx * k, o.size.y * fy * k) + kSlack;
  // Any NaN leaves it in view, to be worked out as before.
  return w.x + r < float(v.rect.x) || w.x - r > float(v.rect.x + v.rect.w) || w.y + r < float(v.rect.y) ||
         w.y - r > float(v.rect.y + v.rect.h);
}

void Layout::canvas(Entry& e, const View& v) {
  e.ncmd = 0;
  e.text = nullptr;
  const Object& o = *e.obj;
  const Object* pressed = e.look.pressed_above;
  float fx, fy;
  double angle;
  int flip;
  orient(o, fx, fy, angle, flip);
  Vec3 p = o.position();
  Vec2 w = v.lb.to_window({p.x, p.y});
  float cx = w.x, cy = w.y;
  float bw = o.size.x * fx * v.lb.scale, bh = o.size.y * fy * v.lb.scale;
  if (pressed) {
    Vec3 q = pressed->position();
    Vec2 pivot = v.lb.to_window({q.x, q.y});
    cx = pivot.x + (cx - pivot.x) * kPressScale;
    cy = pivot.y + (cy - pivot.y) * kPressScale;
    bw *= kPressScale;
    bh *= kPressScale;
  }
  Color c = o.color;
  if (pressed) c = {c.r * kPressShade, c.g * kPressShade, c.b * kPressShade, c.a};
  if (o.button && !o.button->interactable) c = {c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, c.a * 0.8f};
  if (!o.sprite.name.empty()) image(e, o.sprite.name, cx, cy, bw, bh, angle, flip, c);
  if (o.text) text(e, o, cx, cy, bw, bh, angle, pressed ? kPressScale : 1.0f, v);
}

void Layout::text(Entry& e, const Object& o, float bcx, float bcy, float bw, float bh, double angle, float press, const View& v) {
  const TextWidget& tw = *o.text;
  if (tw.text.empty() || tw.color.a <= 0) return;
  // The words keep off the box's padded sides (a button's round ends and lip), window y down.
  bcx += (tw.pad[0] - tw.pad[1]) * bw * 0.5f;
  bcy += (tw.pad[2] - tw.pad[3]) * bh * 0.5f;
  bw *= 1 - tw.pad[0] - tw.pad[1];
  bh *= 1 - tw.pad[2] - tw.pad[3];
  Vec3 s = o.lossy_scale();
  int px = int(std::lround(tw.size * std::fabs(s.y) * v.lb.scale * press));
  if (px < 1) return;
  if (float grow = text_growth(); grow > 1)
    px = grown_px(translate(tw.text), tw.bold, px, grow, bw, bh, tw.one_line);
  Texts::Entry* t = texts->of(o, px, wrap_width(bw, tw.one_line), frame);
  e.text = t;
  if (!t->tex) return;
  TextPlace fit = place_text({t->w, t->h, 1}, bw, bh);
  float w = fit.w, h = fit.h;
  // Laid out in the box as if upright, then turned with the box about its centre.
  float left = tw.align < 0 ? -bw * 0.5f : tw.align > 0 ? bw * 0.5f - w : -w * 0.5f;
  if (bw < 1) left = tw.align < 0 ? 0 : tw.align > 0 ? -w : -w * 0.5f;
  SDL_FRect dst{bcx + left, bcy - h * 0.5f, w, h};
  SDL_FPoint centre{-left, h * 0.5f};
  bool upright = std::fabs(angle) < 1e-3;
  auto copy = [&](const SDL_FRect& at, Color col) {
    if (e.ncmd >= int(std::size(e.cmds))) return;
    Cmd& c = add(e);
    c.tex = t->tex;
    c.tex_id = t->id;
    if (t->pixels.size() == size_t(t->w) * size_t(t->h)) c.tex_px = t->pixels.data();
    c.dst = at;
    c.angle = upright ? 0 : angle;
    c.centre = centre;
    c.has_centre = !upright;
    c.mod = colour(col);
    c.blend = SDL_BLENDMODE_BLEND;
    pictures->settle(c, false);
  };
  Color c = tw.color;
  float lum = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
  if (lum > 0.4f) {
    // A soft drop shadow keeps light text readable on any background.
    float d = std::max(1.0f, float(px) * 0.05f);
    copy({dst.x + d, dst.y + d * 2, w, h}, {0.02f, 0.06f, 0.16f, c.a * 0.3f});
    copy({dst.x + d * 0.5f, dst.y + d, w, h}, {0.02f, 0.06f, 0.16f, c.a * 0.55f});
  }
  copy(dst, c);
}

// ---------------------------------------------------------------- overlay rectangles

namespace {
// A reference-pixel rectangle (origin bottom-left) in window pixels.
SDL_FRect window_rect(const Letterbox& lb, float x, float y, float w, float h) {
  Vec2 tl = lb.to_window({x, y + h});
  return {tl.x, tl.y, w * lb.scale, h * lb.scale};
}
}  // namespace

void Layout::label(Entry& e, const std::string& s, float ref_px, const SDL_FRect& box, Color col, const View& v) {
  int px = std::max(1, int(std::lround(ref_px * v.lb.scale)));
  Texts::Entry* t = texts->label(s, px);
  if (!t->tex || e.ncmd >= int(std::size(e.cmds))) return;
  Cmd& c = add(e);
  c.tex = t->tex;
  c.tex_id = t->id;
  // Too wide for its box: shrunk to fit.
  const float k = float(t->w) > box.w && t->w > 0 ? box.w / float(t->w) : 1.0f;
  const float w = float(t->w) * k, h = float(t->h) * k;
  c.dst = {box.x + (box.w - w) * 0.5f, box.y + (box.h - h) * 0.5f, w, h};
  c.mod = colour(col);
  c.blend = SDL_BLENDMODE_BLEND;
  pictures->settle(c, false);
}

void Layout::overlay_rect(Entry& e, const View& v, const OverlayRect* r) {
  e.ncmd = 0;
  if (!r) return;
  SDL_FRect box = window_rect(v.lb, r->x, r->y, r->w, r->h);
  fill(e, box, r->fill, false);
  if (r->edge.a > 0) fill(e, box, r->edge, true);
  if (r->label && *r->label) label(e, r->label, r->label_px, box, r->label_color, v);
}

// ---------------------------------------------------------------- the focus ring

// A frame of width `t` just outside the rectangle centred at (cx, cy) (reference pixels, origin
// bottom-left).
void Layout::frame_around(Entry& e, float cx, float cy, float w, float h, float gap, float t, Color col, const View& v) {
  float x0 = cx - w * 0.5f - gap, x1 = cx + w * 0.5f + gap;
  float y0 = cy - h * 0.5f - gap, y1 = cy + h * 0.5f + gap;
  const float bars[4][4] = {
      {x0 - t, y1, x1 - x0 + 2 * t, t}, {x0 - t, y0 - t, x1 - x0 + 2 * t, t}, {x0 - t, y0, t, y1 - y0}, {x1, y0, t, y1 - y0}};
  for (const auto& b : bars) fill(e, window_rect(v.lb, b[0], b[1], b[2], b[3]), col, false);
}

void Layout::focus(Entry& e, const View& v, const Object* button) {
  e.ncmd = 0;
  if (!button) return;
  UiRect rc = ui_rect(*button);
  // A dark edge, so that it shows on light and dark, and the light ring over it.
  if (e.part == 0) frame_around(e, rc.cx, rc.cy, rc.w, rc.h, 4, 10, {0.08f, 0.06f, 0.2f, 0.85f}, v);
  else frame_around(e, rc.cx, rc.cy, rc.w, rc.h, 7, 5, {1, 0.92f, 0.3f, 1}, v);
}

}  // namespace pf::render
