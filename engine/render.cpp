#include "engine/render.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "engine/paths.h"
#include "engine/textfit.h"
#include "engine/ui.h"

namespace pf {

// ---------------------------------------------------------------- files

namespace {

bool file_exists(const std::string& p) { return access(p.c_str(), R_OK) == 0; }

}  // namespace

const std::string& asset_dir() {
  static const std::string dir = find_asset_dir();
  return dir;
}

std::string font_file(bool bold) {
  if (const char* e = std::getenv("PINFALL_FONT"); e && *e) return file_exists(e) ? std::string(e) : "";
  std::string p = asset_dir() + "/fonts/" + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
  if (file_exists(p)) return p;
  if (bold) return font_file(false);
  return "";
}

void sort_world(std::vector<Object*>& objs) {
  std::sort(objs.begin(), objs.end(), [](const Object* a, const Object* b) {
    if (a->layer != b->layer) return a->layer < b->layer;
    if (a->order != b->order) return a->order < b->order;
    return a->scene_index < b->scene_index;
  });
}

// ---------------------------------------------------------------- the renderer

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kPressScale = 0.94f;
constexpr float kPressShade = 0.8f;
constexpr float kDefaultCameraSize = 10;

Uint8 channel(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return Uint8(v * 255.0f + 0.5f);
}

// A colour per missing sprite name, so that stand-in boxes stay told apart.
Color stand_in_colour(const std::string& name) {
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ uint8_t(c)) * 16777619u;
  return {0.45f + float(h & 0xff) / 600.0f, 0.45f + float((h >> 8) & 0xff) / 600.0f,
          0.45f + float((h >> 16) & 0xff) / 600.0f, 1};
}

// How an object lies on the screen: centre, drawn size, clockwise angle, mirroring.
struct Placement {
  float cx, cy;  // window pixels
  float w, h;    // window pixels
  double angle;  // degrees, clockwise on the screen
  int flip;      // SDL_RendererFlip
};

// The in-plane picture of the object's axes (a turn about x or y foreshortens it, a half turn
// about y mirrors it).
void orient(const Object& o, float& fx, float& fy, double& angle, int& flip) {
  Quat q = o.rotation();
  Vec3 s = o.lossy_scale();
  Vec3 ux = q.rotate({1, 0, 0}), uy = q.rotate({0, 1, 0});
  fx = std::hypot(ux.x, ux.y) * std::fabs(s.x);
  fy = std::hypot(uy.x, uy.y) * std::fabs(s.y);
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

}  // namespace

struct Renderer::Impl {
  SDL_Renderer* r = nullptr;
  SDL_Surface* surface = nullptr;  // offscreen target, owned
  bool owns_renderer = false;
  bool software = false;
  // The software renderer scales pictures slowly; a picture drawn upright at the same size frame
  // after frame (a background) is scaled once and then copied.
  struct Scaled {
    SDL_Texture* src;
    int w, h;
    SDL_Texture* tex;    // nullptr: seen once, not made yet
    long long last_frame;
  };
  std::vector<Scaled> scaled;
  Letterbox lb;
  RenderStats stats;

  std::unordered_map<std::string, SDL_Texture*> sprites;  // nullptr: missing (reported)
  std::unordered_set<const SDL_Texture*> opaque;           // pictures without a see-through pixel
  SDL_Texture* white = nullptr;

  std::map<std::pair<bool, int>, TTF_Font*> fonts;
  bool font_missing_reported = false;
  struct TextEntry {
    uint32_t version = 0;
    std::string text;
    int px = 0, wrap = 0, align = 0;
    bool bold = false;
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    long long last_frame = 0;
  };
  std::unordered_map<const Object*, TextEntry> texts;
  const Scene* last_scene = nullptr;

  std::vector<Object*> world, canvas;

  ~Impl() {
    forget_text();
    for (auto& [k, e] : labels)
      if (e.tex) SDL_DestroyTexture(e.tex);
    for (Scaled& c : scaled)
      if (c.tex) SDL_DestroyTexture(c.tex);
    for (auto& [name, t] : sprites)
      if (t) SDL_DestroyTexture(t);
    if (white) SDL_DestroyTexture(white);
    for (auto& [k, f] : fonts)
      if (f) TTF_CloseFont(f);
    if (owns_renderer && r) SDL_DestroyRenderer(r);
    if (surface) SDL_FreeSurface(surface);
  }

  void init() {
    SDL_RendererInfo info;
    software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    static bool libs = [] {
      IMG_Init(IMG_INIT_PNG);
      if (TTF_Init() != 0) log_line(std::string("warning: no text: SDL_ttf: ") + TTF_GetError());
      return true;
    }();
    (void)libs;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    white = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (white) {
      Uint32 px = 0xffffffffu;
      SDL_UpdateTexture(white, nullptr, &px, 4);
      SDL_SetTextureBlendMode(white, SDL_BLENDMODE_BLEND);
    }
  }

  // Texts not drawn for a while (objects gone or hidden) give their textures back.
  void purge_text() {
    constexpr long long kKeepFrames = 600;
    for (auto it = texts.begin(); it != texts.end();) {
      if (stats.frames - it->second.last_frame > kKeepFrames) {
        if (it->second.tex) SDL_DestroyTexture(it->second.tex);
        it = texts.erase(it);
      } else {
        ++it;
      }
    }
  }

  void forget_text() {
    for (auto& [o, e] : texts)
      if (e.tex) SDL_DestroyTexture(e.tex);
    texts.clear();
  }

  SDL_Texture* sprite(const std::string& name) {
    auto it = sprites.find(name);
    if (it != sprites.end()) return it->second;
    if (name == "white") {
      sprites.emplace(name, nullptr);
      return nullptr;
    }
    std::string file = asset_dir() + "/" + name + ".png";
    SDL_Texture* t = nullptr;
    if (SDL_Surface* s = IMG_Load(file.c_str())) {
      t = SDL_CreateTextureFromSurface(r, s);
      if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        if (all_opaque(s)) opaque.insert(t);
      }
      SDL_FreeSurface(s);
    }
    if (!t) log_line("warning: no sprite '" + name + "' (" + file + "); drawn as a plain box");
    sprites.emplace(name, t);
    return t;
  }

  static bool all_opaque(SDL_Surface* s) {
    if (!s->format->Amask) return true;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!c) return false;
    bool all = true;
    SDL_LockSurface(c);
    for (int y = 0; y < c->h && all; ++y) {
      const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(c->pixels) + y * c->pitch);
      for (int x = 0; x < c->w; ++x)
        if ((row[x] >> 24) != 0xff) {
          all = false;
          break;
        }
    }
    SDL_UnlockSurface(c);
    SDL_FreeSurface(c);
    return all;
  }

  TTF_Font* font(bool bold, int px) {
    auto key = std::make_pair(bold, px);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    TTF_Font* f = nullptr;
    std::string file = font_file(bold);
    if (!file.empty()) f = TTF_OpenFont(file.c_str(), px);
    if (!f && !font_missing_reported) {
      font_missing_reported = true;
      log_line(file.empty() ? "warning: no font in " + (asset_dir().empty() ? std::string("(no asset folder found)") : asset_dir() + "/fonts") +
                                    " (set PINFALL_FONT to a .ttf file); texts are not drawn"
                            : "warning: cannot open font " + file + ": " + TTF_GetError() + "; texts are not drawn");
    }
    fonts.emplace(key, f);
    return f;
  }

  void set_tint(SDL_Texture* t, Color c) {
    SDL_SetTextureColorMod(t, channel(c.r), channel(c.g), channel(c.b));
    SDL_SetTextureAlphaMod(t, channel(c.a));
  }

  // Upright, unmirrored copies take the plain path: the software renderer turns every other copy
  // through a scratch surface.
  void copy(SDL_Texture* t, const SDL_FRect& dst, double angle, const SDL_FPoint* centre, int flip) {
    if (flip == 0 && std::fabs(angle) < 1e-3) SDL_RenderCopyF(r, t, nullptr, &dst);
    else SDL_RenderCopyExF(r, t, nullptr, &dst, angle, centre, SDL_RendererFlip(flip));
  }

  static constexpr int kMinScaledArea = 160 * 160;
  static constexpr size_t kMaxScaled = 16;

  // A copy of `t` at w x h, once it has been asked for in two frames running.
  SDL_Texture* prescaled(SDL_Texture* t, int w, int h) {
    int tw = 0, th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    if ((tw == w && th == h) || w * h < kMinScaledArea || w > 4096 || h > 4096) return nullptr;
    for (Scaled& c : scaled) {
      if (c.src != t || c.w != w || c.h != h) continue;
      if (!c.tex && c.last_frame == stats.frames - 1) c.tex = make_scaled(t, w, h);
      c.last_frame = stats.frames;
      return c.tex;
    }
    if (scaled.size() >= kMaxScaled) {
      auto old = std::min_element(scaled.begin(), scaled.end(),
                                  [](const Scaled& a, const Scaled& b) { return a.last_frame < b.last_frame; });
      if (old->tex) {
        opaque.erase(old->tex);
        SDL_DestroyTexture(old->tex);
      }
      scaled.erase(old);
    }
    scaled.push_back({t, w, h, nullptr, stats.frames});
    return nullptr;
  }

  SDL_Texture* make_scaled(SDL_Texture* t, int w, int h) {
    SDL_Texture* out = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!out) return nullptr;
    SDL_Rect clip;
    SDL_RenderGetClipRect(r, &clip);
    bool clipped = SDL_RenderIsClipEnabled(r);
    SDL_SetRenderTarget(r, out);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    SDL_RenderCopy(r, t, nullptr, nullptr);
    SDL_SetRenderTarget(r, nullptr);
    SDL_RenderSetClipRect(r, clipped ? &clip : nullptr);
    SDL_SetTextureBlendMode(out, SDL_BLENDMODE_BLEND);
    if (opaque.count(t)) opaque.insert(out);
    return out;
  }

  void quad(SDL_Texture* t, const Placement& p, Color c) {
    if (!t || c.a <= 0 || p.w <= 0 || p.h <= 0) return;
    SDL_FRect dst{p.cx - p.w * 0.5f, p.cy - p.h * 0.5f, p.w, p.h};
    if (t == white && std::fabs(p.angle) < 1e-3) {
      // A plain upright box is a fill.
      SDL_SetRenderDrawBlendMode(r, c.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(r, channel(c.r), channel(c.g), channel(c.b), channel(c.a));
      SDL_RenderFillRectF(r, &dst);
      SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
      ++stats.sprites;
      return;
    }
    if (software && p.flip == 0 && std::fabs(p.angle) < 1e-3 && t != white) {
      int w = int(std::lround(p.w)), h = int(std::lround(p.h));
      if (SDL_Texture* pre = prescaled(t, w, h)) {
        t = pre;
        dst = {std::round(dst.x), std::round(dst.y), float(w), float(h)};
      }
    }
    set_tint(t, c);
    // Opaque pictures drawn fully opaque are copied, not blended (far cheaper in software).
    bool solid = c.a >= 1 && (t == white || opaque.count(t));
    SDL_SetTextureBlendMode(t, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    copy(t, dst, p.angle, nullptr, p.flip);
    ++stats.sprites;
  }

  void image(const std::string& name, const Placement& p, Color c) {
    SDL_Texture* t = sprite(name);
    if (t) {
      quad(t, p, c);
    } else if (name == "white") {
      quad(white, p, c);
    } else {
      Color s = stand_in_colour(name);
      quad(white, p, {s.r * c.r, s.g * c.g, s.b * c.b, c.a});
    }
  }

  // ------------------------------------------------------------ world

  void collect_world(Object* o) {
    if (!o->exists() || !o->active_self() || o->ui) return;
    if (!o->sprite.name.empty()) world.push_back(o);
    for (Object* c : o->children()) collect_world(c);
  }

  void draw_world(const Scene& s) {
    const Object* cam = s.main_camera();
    float size = cam && cam->camera && cam->camera->size > 0 ? cam->camera->size : kDefaultCameraSize;
    Vec3 c = cam ? cam->position() : Vec3{};
    float ppu = float(kRefH) / (2 * size);  // reference pixels per world unit
    world.clear();
    for (Object* root : s.roots()) collect_world(root);
    sort_world(world);
    for (Object* o : world) {
      Vec3 p = o->position();
      Vec2 w = lb.to_window({kRefW * 0.5f + (p.x - c.x) * ppu, kRefH * 0.5f + (p.y - c.y) * ppu});
      Placement pl;
      float fx, fy;
      orient(*o, fx, fy, pl.angle, pl.flip);
      pl.cx = w.x;
      pl.cy = w.y;
      pl.w = o->size.x * fx * ppu * lb.scale;
      pl.h = o->size.y * fy * ppu * lb.scale;
      image(o->sprite.name, pl, o->color);
    }
  }

  // ------------------------------------------------------------ canvas

  // The pressed button this object is on or under, if any.
  static const Object* pressed_above(const Object* o) {
    for (; o; o = o->parent())
      if (o->button && o->button->pressed) return o;
    return nullptr;
  }

  Placement place_ui(const Object& o, const Object* pressed) {
    Placement pl;
    float fx, fy;
    orient(o, fx, fy, pl.angle, pl.flip);
    Vec3 p = o.position();
    Vec2 w = lb.to_window({p.x, p.y});
    pl.cx = w.x;
    pl.cy = w.y;
    pl.w = o.size.x * fx * lb.scale;
    pl.h = o.size.y * fy * lb.scale;
    if (pressed) {
      Vec3 q = pressed->position();
      Vec2 pivot = lb.to_window({q.x, q.y});
      pl.cx = pivot.x + (pl.cx - pivot.x) * kPressScale;
      pl.cy = pivot.y + (pl.cy - pivot.y) * kPressScale;
      pl.w *= kPressScale;
      pl.h *= kPressScale;
    }
    return pl;
  }

  TextEntry* text_texture(const Object& o, int px, int wrap) {
    const TextWidget& tw = *o.text;
    TextEntry& e = texts[&o];
    e.last_frame = stats.frames;
    if (e.tex && e.version == tw.version && e.px == px && e.wrap == wrap && e.align == tw.align &&
        e.bold == tw.bold && e.text == tw.text)
      return &e;
    if (e.tex) SDL_DestroyTexture(e.tex);
    e.tex = nullptr;
    e.version = tw.version;
    e.text = tw.text;
    e.px = px;
    e.wrap = wrap;
    e.align = tw.align;
    e.bold = tw.bold;
    e.w = e.h = 0;
    ++stats.text_renders;
    if (tw.text.empty()) return &e;
    TTF_Font* f = font(tw.bold, px);
    if (!f) return &e;
    TTF_SetFontWrappedAlign(f, tw.align < 0 ? TTF_WRAPPED_ALIGN_LEFT
                               : tw.align > 0 ? TTF_WRAPPED_ALIGN_RIGHT
                                              : TTF_WRAPPED_ALIGN_CENTER);
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, tw.text.c_str(), SDL_Color{255, 255, 255, 255}, Uint32(wrap));
    if (!s) return &e;
    e.tex = SDL_CreateTextureFromSurface(r, s);
    e.w = s->w;
    e.h = s->h;
    SDL_FreeSurface(s);
    if (e.tex) SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
    return &e;
  }

  void draw_text(const Object& o, const Placement& box, float press) {
    const TextWidget& tw = *o.text;
    if (tw.text.empty() || tw.color.a <= 0) return;
    Vec3 s = o.lossy_scale();
    int px = int(std::lround(tw.size * std::fabs(s.y) * lb.scale * press));
    if (px < 1) return;
    TextEntry* e = text_texture(o, px, wrap_width(box.w, tw.one_line));
    if (!e->tex) return;
    TextPlace fit = place_text({e->w, e->h, 1}, box.w, box.h);
    float w = fit.w, h = fit.h;
    // Laid out in the box as if upright, then turned with the box about its centre.
    float left = tw.align < 0 ? -box.w * 0.5f : tw.align > 0 ? box.w * 0.5f - w : -w * 0.5f;
    if (box.w < 1) left = tw.align < 0 ? 0 : tw.align > 0 ? -w : -w * 0.5f;
    SDL_FRect dst{box.cx + left, box.cy - h * 0.5f, w, h};
    SDL_FPoint centre{-left, h * 0.5f};
    Color c = tw.color;
    float lum = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    if (lum > 0.4f) {
      // A soft drop shadow keeps light text readable on any background.
      float d = std::max(1.0f, float(px) * 0.05f);
      set_tint(e->tex, {0.02f, 0.06f, 0.16f, c.a * 0.3f});
      SDL_FRect soft{dst.x + d, dst.y + d * 2, w, h};
      copy(e->tex, soft, box.angle, &centre, 0);
      set_tint(e->tex, {0.02f, 0.06f, 0.16f, c.a * 0.55f});
      SDL_FRect sh{dst.x + d * 0.5f, dst.y + d, w, h};
      copy(e->tex, sh, box.angle, &centre, 0);
    }
    set_tint(e->tex, c);
    copy(e->tex, dst, box.angle, &centre, 0);
    ++stats.sprites;
  }

  void draw_canvas(const Scene& s) {
    canvas_order(s, canvas);
    for (Object* o : canvas) {
      const Object* pressed = pressed_above(o);
      Placement pl = place_ui(*o, pressed);
      Color c = o->color;
      if (pressed) c = {c.r * kPressShade, c.g * kPressShade, c.b * kPressShade, c.a};
      if (o->button && !o->button->interactable) c = {c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, c.a * 0.8f};
      if (!o->sprite.name.empty()) image(o->sprite.name, pl, c);
      if (o->text) draw_text(*o, pl, pressed ? kPressScale : 1.0f);
    }
  }

  // ------------------------------------------------------------ advert placeholders

  std::map<std::pair<std::string, int>, TextEntry> labels;

  // A plain white text texture, made once per string and size.
  TextEntry* label(const std::string& s, int px) {
    TextEntry& e = labels[{s, px}];
    if (e.tex || e.px) return &e;
    e.px = px;
    TTF_Font* f = font(true, px);
    if (!f) return &e;
    if (SDL_Surface* surf = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255})) {
      e.tex = SDL_CreateTextureFromSurface(r, surf);
      e.w = surf->w;
      e.h = surf->h;
      SDL_FreeSurface(surf);
      if (e.tex) SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
    }
    return &e;
  }

  // A reference-pixel rectangle (origin bottom-left) in window pixels.
  SDL_FRect window_rect(const AdDisplay::Rect& rc) const {
    Vec2 tl = lb.to_window({rc.x, rc.y + rc.h});
    return {tl.x, tl.y, rc.w * lb.scale, rc.h * lb.scale};
  }

  void fill(const SDL_FRect& rc, Color c) {
    SDL_SetRenderDrawColor(r, channel(c.r), channel(c.g), channel(c.b), channel(c.a));
    SDL_RenderFillRectF(r, &rc);
  }

  void outline(const SDL_FRect& rc, Color c) {
    SDL_SetRenderDrawColor(r, channel(c.r), channel(c.g), channel(c.b), channel(c.a));
    SDL_RenderDrawRectF(r, &rc);
  }

  void centred_label(const std::string& s, float ref_px, const SDL_FRect& box, Color c) {
    int px = std::max(1, int(std::lround(ref_px * lb.scale)));
    TextEntry* e = label(s, px);
    if (!e->tex) return;
    set_tint(e->tex, c);
    SDL_FRect dst{box.x + (box.w - float(e->w)) * 0.5f, box.y + (box.h - float(e->h)) * 0.5f, float(e->w), float(e->h)};
    SDL_RenderCopyF(r, e->tex, nullptr, &dst);
    ++stats.sprites;
  }

  // A frame of width `t` just outside the rectangle `rc` (reference pixels, origin bottom-left).
  void frame_around(const UiRect& rc, float gap, float t, Color c) {
    float x0 = rc.cx - rc.w * 0.5f - gap, x1 = rc.cx + rc.w * 0.5f + gap;
    float y0 = rc.cy - rc.h * 0.5f - gap, y1 = rc.cy + rc.h * 0.5f + gap;
    const AdDisplay::Rect bars[4] = {{x0 - t, y1, x1 - x0 + 2 * t, t},
                                     {x0 - t, y0 - t, x1 - x0 + 2 * t, t},
                                     {x0 - t, y0, t, y1 - y0},
                                     {x1, y0, t, y1 - y0}};
    for (const AdDisplay::Rect& b : bars) fill(window_rect(b), c);
  }

  void draw_focus(const Object* o) {
    if (!o) return;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    UiRect rc = ui_rect(*o);
    frame_around(rc, 4, 10, {0.08f, 0.06f, 0.2f, 0.85f});  // a dark edge, so it shows on light and dark
    frame_around(rc, 7, 5, {1, 0.92f, 0.3f, 1});
  }

  void draw_adverts(const AdDisplay& ads) {
    if (!ads.banner_visible && !ads.interstitial_visible) return;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    if (ads.banner_visible) {
      SDL_FRect b = window_rect(AdDisplay::banner_rect);
      fill(b, {0.93f, 0.93f, 0.9f, 1});
      outline(b, {0.45f, 0.45f, 0.45f, 1});
      centred_label("Advert", 40, b, {0.3f, 0.3f, 0.3f, 1});
    }
    if (ads.interstitial_visible) {
      SDL_FRect full = window_rect(AdDisplay::interstitial_rect);
      fill(full, {0.08f, 0.08f, 0.1f, 0.96f});
      centred_label("Advert", 96, full, {0.9f, 0.9f, 0.9f, 1});
      SDL_FRect x = window_rect(AdDisplay::close_rect);
      fill(x, {0.25f, 0.25f, 0.28f, 1});
      outline(x, {0.8f, 0.8f, 0.8f, 1});
      centred_label("X", 52, x, {1, 1, 1, 1});
    }
  }

  void draw(const Scene& s) {
    if (&s != last_scene) {
      forget_text();
      last_scene = &s;
    }
    int w = kRefW, h = kRefH;
    SDL_GetRendererOutputSize(r, &w, &h);
    lb = Letterbox::fit(w, h);
    stats.sprites = 0;
    ++stats.frames;
    if (stats.frames % 600 == 0) purge_text();

    SDL_Rect view{int(std::lround(lb.off_x)), int(std::lround(lb.off_y)), int(std::lround(kRefW * lb.scale)),
                  int(std::lround(kRefH * lb.scale))};
    const Object* cam = s.main_camera();
    Color bg = cam && cam->camera ? cam->camera->background : Color{0.1f, 0.12f, 0.2f, 1};
    // Fills replace pixels (no blending: much cheaper in software); bars only when there are any.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_RenderSetClipRect(r, nullptr);
    if (view.x > 0 || view.y > 0 || view.w < w || view.h < h) {
      SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
      SDL_RenderClear(r);
    }
    SDL_RenderSetClipRect(r, &view);
    SDL_SetRenderDrawColor(r, channel(bg.r), channel(bg.g), channel(bg.b), 255);
    SDL_RenderFillRect(r, &view);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);

    draw_world(s);
    draw_canvas(s);
    SDL_RenderSetClipRect(r, nullptr);
  }
};

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::offscreen(int w, int h, std::string* error) {
  // No display is needed: the software renderer draws into a surface in memory.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  auto impl = std::make_unique<Impl>();
  impl->surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(w, 1), std::max(h, 1), 32, SDL_PIXELFORMAT_ARGB8888);
  if (impl->surface) impl->r = SDL_CreateSoftwareRenderer(impl->surface);
  if (!impl->r) {
    if (error) *error = std::string("cannot make a software renderer: ") + SDL_GetError();
    return nullptr;
  }
  impl->owns_renderer = true;
  impl->init();
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

std::unique_ptr<Renderer> Renderer::on(void* sdl_renderer) {
  auto impl = std::make_unique<Impl>();
  impl->r = static_cast<SDL_Renderer*>(sdl_renderer);
  impl->init();
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

void Renderer::draw(const Scene& scene) { impl_->draw(scene); }
void Renderer::draw_adverts(const AdDisplay& ads) { impl_->draw_adverts(ads); }
void Renderer::draw_focus(const Object* button) { impl_->draw_focus(button); }
const Letterbox& Renderer::letterbox() const { return impl_->lb; }
const RenderStats& Renderer::stats() const { return impl_->stats; }
void Renderer::forget_text() { impl_->forget_text(); }

bool Renderer::read_pixel(int x, int y, uint8_t rgba[4]) const {
  SDL_Surface* s = impl_->surface;
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return false;
  Uint32 v = *reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4);
  SDL_GetRGBA(v, s->format, &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
  return true;
}

bool Renderer::save_png(const std::string& path, std::string* error) const {
  if (!impl_->surface) {
    if (error) *error = "only an offscreen picture can be saved";
    return false;
  }
  if (IMG_SavePNG(impl_->surface, path.c_str()) != 0) {
    if (error) *error = "cannot write " + path + ": " + IMG_GetError();
    return false;
  }
  return true;
}

}  // namespace pf
