// Pictures: sprites loaded by name, the built-in white box, and the software renderer's copies of
// pictures scaled, turned and mirrored once, so that every copy it draws is 1:1.
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/numparse.h"
#include "engine/core/paths.h"
#include "engine/render/internal.h"
#include "engine/core/paths.h"

namespace pf::render {

Uint8 channel(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return Uint8(v * 255.0f + 0.5f);
}

SDL_Color colour(Color c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

bool same_colour(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

SDL_Rect pixel_rect(const SDL_FRect& r) { return {int(r.x), int(r.y), int(r.w), int(r.h)}; }

bool intersects(const SDL_Rect& a, const SDL_Rect& b) {
  return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
         b.y < a.y + a.h;
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
  if (a.w <= 0 || a.h <= 0) return b;
  if (b.w <= 0 || b.h <= 0) return a;
  int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

long long area(const SDL_Rect& r) { return r.w > 0 && r.h > 0 ? (long long)r.w * r.h : 0; }

bool same_place(const Cmd& a, const Cmd& b) {
  return a.dst.x == b.dst.x && a.dst.y == b.dst.y && a.dst.w == b.dst.w && a.dst.h == b.dst.h && a.angle == b.angle &&
         a.has_centre == b.has_centre && (!a.has_centre || (a.centre.x == b.centre.x && a.centre.y == b.centre.y)) &&
         a.flip == b.flip;
}

bool same_cmd(const Cmd& a, const Cmd& b) {
  return a.tex_id == b.tex_id && same_place(a, b) && same_colour(a.mod, b.mod) && a.blend == b.blend &&
         a.outline == b.outline && a.flat == b.flat;
}

namespace {

bool all_opaque(SDL_Surface* s) {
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

constexpr long long kMadeBudget = 24ll << 20;  // bytes of copies kept; the least used go first
// Pictures are decoded up to this side (a 4096x4096 picture is 64 MiB of pixels).
constexpr int kMaxPictureSide = 4096;
constexpr int kMaxTurnedSide = 256;           // bigger ones get a turned copy only while they keep still
constexpr int kMaxTurnedSquare = 1024;        // the side of the square a still one is turned on, at most
constexpr int kTurnsAheadPerFrame = 12;       // angles of turning pictures made ahead in one frame
// A big picture that needs more still copies than Turns::stills_at holds within this many frames
// turns: it is drawn as it is from then on. One that grows into place passes an angle or two per
// size; two bars of one picture and size at two slants need one each.
constexpr long long kStillsWindow = 60;
// A turning picture has all its angles made only while they take no more than this together.
constexpr long long kTurnsBudget = kMadeBudget / 4;

// Turned about (cx, cy) of a w x h rectangle, a picture stays within `reach` of that point; its
// turned copies are made on a clear square of twice that (and a little) a side.
int turned_pad(int w, int h, int cx, int cy) {
  double reach = 0;
  for (int corner = 0; corner < 4; ++corner) {
    double dx = (corner & 1 ? w : 0) - cx, dy = (corner & 2 ? h : 0) - cy;
    reach = std::max(reach, std::sqrt(dx * dx + dy * dy));
  }
  return int(std::ceil(reach)) + 2;
}

}  // namespace

void Pictures::release() {
  for (Made& m : made)
    if (m.tex) SDL_DestroyTexture(m.tex);
  made.clear();
  turns.clear();
  made_bytes = 0;
  for (auto& [name, p] : sprites)
    if (p.tex) SDL_DestroyTexture(p.tex);
  sprites.clear();
  if (white.tex) SDL_DestroyTexture(white.tex);
  white = Picture{};
}

namespace {

// Why the file's picture is not decoded, "" if it may be: its size is read from the PNG header
// first, so that a small file cannot ask for gigabytes of pixels.
std::string picture_refusal(std::FILE* f) {
  unsigned char b[24];
  size_t n = std::fread(b, 1, sizeof b, f);
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (n < sizeof b || std::memcmp(b, kSignature, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return "is not a PNG picture";
  auto word = [&](int at) { return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]; };
  uint32_t w = word(16), h = word(20);
  if (w > uint32_t(kMaxPictureSide) || h > uint32_t(kMaxPictureSide))
    return "is " + std::to_string(w) + "x" + std::to_string(h) + ", larger than " + std::to_string(kMaxPictureSide) + "x" +
           std::to_string(kMaxPictureSide);
  return "";
}

// The file's picture, decoded as the PNG its header says it is (whatever else its bytes might pass
// for); nullptr if there is no such file (`refused` false) or it was refused with a warning.
SDL_Surface* load_png(const std::string& name, const std::string& file, bool& refused) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return nullptr;
  std::string why = picture_refusal(f);
  std::fclose(f);
  SDL_Surface* s = nullptr;
  if (why.empty()) {
    if (SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb")) {
      s = IMG_LoadPNG_RW(rw);
      SDL_RWclose(rw);
    }
  }
  if (!why.empty()) {
    refused = true;
    log_line("warning: sprite '" + name + "' (" + file + ") " + why + "; drawn as a plain box");
  }
  return s;
}

}  // namespace

void Pictures::init(SDL_Renderer* renderer) {
  r = renderer;
  SDL_RendererInfo info;
  software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  white.tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
  if (white.tex) {
    Uint32 px = 0xffffffffu;
    SDL_UpdateTexture(white.tex, nullptr, &px, 4);
    SDL_SetTextureBlendMode(white.tex, SDL_BLENDMODE_BLEND);
    white.id = new_id();
    white.w = white.h = 1;
    white.opaque = true;
  }
}

const Pictures::Picture& Pictures::sprite(const std::string& name) {
  auto it = sprites.find(name);
  if (it != sprites.end()) return it->second;
  Picture p;
  if (std::string why = asset_name_refusal(name); !why.empty()) {
    log_line("warning: not loading sprite " + quote_input(name) + ": " + why + "; drawn as a plain box");
  } else if (name != "white") {
    std::string file = asset_dir() + "/" + name + ".png";
    SDL_Surface* s = nullptr;
    bool refused = false;
    if (safe_colours) {
      std::string safe = asset_dir() + "/" + name + "_safe.png";
      if ((s = load_png(name, safe, refused))) file = safe;
    }
    if (!s && !refused) s = load_png(name, file, refused);
    if (s) {
      p.tex = SDL_CreateTextureFromSurface(r, s);
      if (p.tex) {
        SDL_SetTextureBlendMode(p.tex, SDL_BLENDMODE_BLEND);
        p.opaque = all_opaque(s);
        p.w = s->w;
        p.h = s->h;
        p.id = new_id();
      }
      SDL_FreeSurface(s);
    }
    if (!p.tex && !refused) log_line("warning: no sprite '" + name + "' (" + file + "); drawn as a plain box");
  }
  return sprites.emplace(name, p).first->second;
}

const Pictures::Made* Pictures::find_still(uint32_t src, int w, int h, int flip, int cx, int cy, int twin,
                                            const Still& still) {
  for (Made& m : made)
    if (m.still && m.src == src && m.w == w && m.h == h && m.flip == flip && m.cx == cx && m.cy == cy && m.twin == twin &&
        m.exact == still) {
      m.last_frame = frame;
      return &m;
    }
  return nullptr;
}

const Pictures::Made* Pictures::find_made(uint32_t src, int w, int h, int angle_steps, int flip, int cx, int cy, int twin) {
  for (Made& m : made)
    if (!m.still && m.src == src && m.w == w && m.h == h && m.angle_steps == angle_steps && m.flip == flip && m.cx == cx &&
        m.cy == cy && m.twin == twin) {
      m.last_frame = frame;
      return &m;
    }
  return nullptr;
}

Pictures::Turns* Pictures::find_turns(const Made& m) {
  // Still copies are found by how they were drawn, not by a slot.
  if (m.still || (m.angle_steps == 0 && m.flip == 0)) return nullptr;
  for (Turns& t : turns)
    if (t.src == m.src && t.w == m.w && t.h == m.h && t.flip == m.flip && t.cx == m.cx && t.cy == m.cy && t.twin == m.twin)
      return &t;
  return nullptr;
}

Pictures::Turns& Pictures::turns_of(uint32_t src, int w, int h, int flip, int cx, int cy, int twin) {
  for (Turns& t : turns)
    if (t.src == src && t.w == w && t.h == h && t.flip == flip && t.cx == cx && t.cy == cy && t.twin == twin) return t;
  Turns t{src, w, h, flip, cx, cy, twin, 0, {}, 0, false, {}, frame};
  std::fill(std::begin(t.slot), std::end(t.slot), -1);
  std::fill(std::begin(t.stills_at), std::end(t.stills_at), frame - kStillsWindow - 1);
  long long side = 2ll * turned_pad(w, h, cx, cy);
  t.bytes_each = side * side * 4 * (twin ? 2 : 1) + 256;
  turns.push_back(t);
  return turns.back();
}

void Pictures::remove_made(size_t i) {
  Made& m = made[i];
  made_bytes -= m.bytes;
  if (m.tex) SDL_DestroyTexture(m.tex);
  if (Turns* t = find_turns(m)) {
    t->slot[m.angle_steps] = -1;
    --t->have;
  }
  size_t last = made.size() - 1;
  if (i != last) {
    if (Turns* t = find_turns(made[last])) t->slot[made[last].angle_steps] = int(i);
    made[i] = std::move(made[last]);
  }
  made.pop_back();
}

bool Pictures::trim() {
  bool any = false;
  while (made_bytes > kMadeBudget && !made.empty()) {
    auto old = std::min_element(made.begin(), made.end(),
                                [](const Made& a, const Made& b) { return a.last_frame < b.last_frame; });
    remove_made(size_t(old - made.begin()));
    any = true;
  }
  return any;
}

void Pictures::forget(uint32_t id) {
  for (size_t i = 0; i < made.size();) {
    if (made[i].src == id) remove_made(i);
    else ++i;
  }
  turns.erase(std::remove_if(turns.begin(), turns.end(), [id](const Turns& t) { return t.src == id; }), turns.end());
}

void Pictures::fill(Turns& t, SDL_Texture* src) {
  if (t.have < 2) return;  // seen at one angle only: it may never turn
  if (frame - t.since < 2) return;  // a size it passes through (swelling as it turns) is not kept
  int first = t.flip ? 0 : 1;  // unmirrored and unturned is a plain copy, not one of these
  if (t.have >= kTurnSteps - first) return;
  if (filled_frame != frame) {
    filled_frame = frame;
    filled = 0;
  }
  long long missing = kTurnSteps - first - t.have;
  if (made_bytes + missing * t.bytes_each > kMadeBudget || (kTurnSteps - first) * t.bytes_each > kTurnsBudget) return;
  for (int a = first; a < kTurnSteps && filled < kTurnsAheadPerFrame; ++a) {
    if (t.slot[a] >= 0) continue;
    Made& m = *const_cast<Made*>(make(src, t.src, t.w, t.h, a, t.flip, t.cx, t.cy, t.twin, false));
    m.last_frame = frame - 1;  // not drawn yet: the first to go if the budget runs out
    ++filled;
  }
}

// Made by the renderer itself, the way it would draw the copy straight away: scaled with the
// picture's filter, turned by SDL's own rotation, into a clear picture without blending, so
// that a 1:1 copy of it blends exactly as the copy it stands for.
const Pictures::Made* Pictures::make(SDL_Texture* src, uint32_t src_id, int w, int h, int angle_steps, int flip, int cx,
                                     int cy, int twin, bool opaque, const Still* exact) {
  ++made_count;
  if (src_id == white.id || std::any_of(sprites.begin(), sprites.end(), [&](const auto& kv) { return kv.second.id == src_id; }))
    ++sprite_copies;
  Made m{src_id, w, h, angle_steps, flip, cx, cy, twin, nullptr, {0, 0}, w, h, 0, frame, false, {}};
  m.still = exact != nullptr;
  if (exact) m.exact = *exact;
  bool turned = m.still || angle_steps != 0 || flip != 0;
  double degrees = exact ? exact->angle : double(angle_steps) * kAngleStep;
  SDL_Rect clip;
  SDL_RenderGetClipRect(r, &clip);
  bool clipped = SDL_RenderIsClipEnabled(r);
  SDL_Texture* target = SDL_GetRenderTarget(r);
  Uint8 cr, cg, cb, ca;
  SDL_BlendMode bm;
  SDL_GetTextureColorMod(src, &cr, &cg, &cb);
  SDL_GetTextureAlphaMod(src, &ca);
  SDL_GetTextureBlendMode(src, &bm);
  SDL_SetTextureBlendMode(src, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(src, 255, 255, 255);
  SDL_SetTextureAlphaMod(src, 255);
  if (!turned) {
    m.tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (m.tex) {
      SDL_SetRenderTarget(r, m.tex);
      SDL_RenderSetClipRect(r, nullptr);
      SDL_RenderCopy(r, src, nullptr, nullptr);
      m.opaque = opaque;
      if (twin && software) {
        m.pixels.resize(size_t(w) * size_t(h));
        if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, m.pixels.data(), w * 4) != 0) m.pixels.clear();
      }
    }
  } else {
    int pad = turned_pad(w, h, cx, cy);
    int side = 2 * pad;
    SDL_Texture* big = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, side, side);
    if (big) {
      SDL_SetRenderTarget(r, big);
      SDL_RenderSetClipRect(r, nullptr);
      SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
      SDL_RenderClear(r);
      // The copy's pixel rectangle at (pad - cx, pad - cy): its turning point at (pad, pad).
      SDL_Rect at{pad - cx, pad - cy, w, h};
      SDL_Point centre{cx, cy};
      if (exact) {
        SDL_FRect at_f{float(at.x), float(at.y), exact->w, exact->h};
        SDL_FPoint centre_f{exact->cx, exact->cy};
        SDL_RenderCopyExF(r, src, nullptr, &at_f, degrees, &centre_f, SDL_RendererFlip(flip));
      } else {
        SDL_RenderCopyEx(r, src, nullptr, &at, degrees, &centre, SDL_RendererFlip(flip));
      }
      // Keep only the part that holds pixels.
      std::vector<Uint32>& px = scratch;
      px.resize(size_t(side) * size_t(side));
      SDL_Rect all{0, 0, side, side};
      int x0 = side, y0 = side, x1 = -1, y1 = -1;
      if (SDL_RenderReadPixels(r, &all, SDL_PIXELFORMAT_ARGB8888, px.data(), side * 4) == 0) {
        for (int y = 0; y < side; ++y)
          for (int x = 0; x < side; ++x)
            if (px[size_t(y) * side + x] >> 24) {
              x0 = std::min(x0, x);
              y0 = std::min(y0, y);
              x1 = std::max(x1, x);
              y1 = std::max(y1, y);
            }
      }
      if (x1 >= x0) {
        m.tw = x1 - x0 + 1;
        m.th = y1 - y0 + 1;
        m.off = {x0 - at.x, y0 - at.y};
        m.tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, m.tw, m.th);
        if (m.tex) SDL_UpdateTexture(m.tex, nullptr, px.data() + size_t(y0) * side + x0, side * 4);
        if (twin) {
          m.pixels.resize(size_t(m.tw) * size_t(m.th));
          for (int y = 0; y < m.th; ++y)
            std::copy_n(px.data() + size_t(y0 + y) * side + x0, m.tw, m.pixels.data() + size_t(y) * m.tw);
        }
      } else {
        m.tw = m.th = 0;
      }
      SDL_DestroyTexture(big);
    }
  }
  SDL_SetRenderTarget(r, target);
  SDL_RenderSetClipRect(r, clipped ? &clip : nullptr);
  SDL_SetTextureBlendMode(src, bm);
  SDL_SetTextureColorMod(src, cr, cg, cb);
  SDL_SetTextureAlphaMod(src, ca);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  if (m.tex) SDL_SetTextureBlendMode(m.tex, SDL_BLENDMODE_BLEND);
  if (m.tex && m.tw > 0 && m.th > 0 && !target) ready(m.tex);
  m.bytes = (long long)m.tw * m.th * 4 * (m.pixels.empty() ? 1 : 2) + 256;
  made_bytes += m.bytes;
  made.push_back(std::move(m));
  if (Turns* t = find_turns(made.back())) {
    t->slot[made.back().angle_steps] = int(made.size() - 1);
    ++t->have;
  }
  return &made.back();
}

void Pictures::ready(SDL_Texture* t) {
  // As it will be drawn: untinted, blended, 1:1 (a tinted draw is readied anew by SDL anyway).
  SDL_Surface* s = canvas;
  if (!software || !s || s->w < 1 || s->h < 1 || SDL_MUSTLOCK(s) || s->format->BytesPerPixel > 4) return;
  SDL_RenderFlush(r);
  Uint8 saved[4];
  const int bpp = s->format->BytesPerPixel;
  std::memcpy(saved, s->pixels, size_t(bpp));
  SDL_Rect clip;
  SDL_RenderGetClipRect(r, &clip);
  bool clipped = SDL_RenderIsClipEnabled(r);
  SDL_Rect one{0, 0, 1, 1};
  SDL_RenderSetClipRect(r, &one);
  SDL_RenderCopy(r, t, &one, &one);
  SDL_RenderFlush(r);
  std::memcpy(s->pixels, saved, size_t(bpp));
  SDL_RenderSetClipRect(r, clipped ? &clip : nullptr);
}

void Pictures::settle(Cmd& c, bool opaque_source) {
  c.flat = nullptr;
  c.tint_px = nullptr;
  if (!c.tex) {
    // A fill: SDL's own rounding of its rectangle (at least a pixel each way).
    SDL_Rect p = pixel_rect(c.dst);
    p.w = std::max(p.w, 1);
    p.h = std::max(p.h, 1);
    c.bounds = p;
    return;
  }
  if (!software) {
    // Any size, any angle: the bounds hold the turned rectangle, a pixel more for the filter.
    double cx = c.has_centre ? c.centre.x : c.dst.w * 0.5, cy = c.has_centre ? c.centre.y : c.dst.h * 0.5;
    double a = c.angle * kPi / 180.0, ca = std::cos(a), sa = std::sin(a);
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    for (int corner = 0; corner < 4; ++corner) {
      double dx = (corner & 1 ? c.dst.w : 0) - cx, dy = (corner & 2 ? c.dst.h : 0) - cy;
      double x = c.dst.x + cx + dx * ca - dy * sa, y = c.dst.y + cy + dx * sa + dy * ca;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
    int ix = int(std::floor(x0)) - 2, iy = int(std::floor(y0)) - 2;
    c.bounds = {ix, iy, int(std::ceil(x1)) + 2 - ix, int(std::ceil(y1)) + 2 - iy};
    return;
  }
  SDL_Rect p = pixel_rect(c.dst);
  if (p.w <= 0 || p.h <= 0) {
    c.bounds = {0, 0, 0, 0};
    return;
  }
  int tw = 0, th = 0;
  SDL_QueryTexture(c.tex, nullptr, nullptr, &tw, &th);
  long steps = std::lround(c.angle / kAngleStep);
  steps %= long(360.0 / kAngleStep);
  if (steps < 0) steps += long(360.0 / kAngleStep);
  bool turned = steps != 0 || c.flip != 0;
  // Tinted copies come from a copy of their own: SDL maps a picture anew, and allocates, each time
  // it is drawn tinted after plain or plain after tinted (a text and its shadow, a pop-up fading
  // beside a fresh one).
  int twin = (c.mod.r & c.mod.g & c.mod.b & c.mod.a) != 255 ? 1 : 0;
  if (!turned) {
    if (tw == p.w && th == p.h && (!twin || c.tex_px)) {
      c.flat = c.tex;
      c.flat_dst = p;
      if (twin) c.tint_px = c.tex_px;
    } else {
      const Made* m = find_made(c.tex_id, p.w, p.h, 0, 0, 0, 0, twin);
      if (!m) m = make(c.tex, c.tex_id, p.w, p.h, 0, 0, 0, 0, twin, opaque_source);
      if (m) {
        c.flat = m->tex;
        c.flat_dst = p;
        if (!m->pixels.empty()) c.tint_px = m->pixels.data();
      }
    }
    c.bounds = p;
    return;
  }
  int cx = c.has_centre ? int(c.centre.x) : p.w / 2, cy = c.has_centre ? int(c.centre.y) : p.h / 2;
  // A big picture turned and left so (a slanted bar) gets a copy at its very angle (a long one
  // would show the nearest step's error at its ends); one that keeps turning would need copies of
  // too many angles: it is drawn as it is.
  bool big = p.w > kMaxTurnedSide || p.h > kMaxTurnedSide;
  bool too_big = big && 2 * turned_pad(p.w, p.h, cx, cy) > kMaxTurnedSquare;
  Turns* t = too_big ? nullptr : &turns_of(c.tex_id, p.w, p.h, c.flip, cx, cy, twin);
  // Its copy is made the way SDL would draw it straight away, whole pixels apart: at its very
  // size, angle and turning point. It lands where SDL's would, at the truncated corner (so does
  // pixel_rect), past the screen's left or top edge too.
  Still still{c.angle, c.dst.w, c.dst.h, c.has_centre ? c.centre.x : c.dst.w * 0.5f,
              c.has_centre ? c.centre.y : c.dst.h * 0.5f};
  const Made* m = nullptr;
  if (t && big && !t->turning) {
    m = find_still(c.tex_id, p.w, p.h, c.flip, cx, cy, twin, still);
    if (!m) {
      long long* oldest = std::min_element(std::begin(t->stills_at), std::end(t->stills_at));
      if (frame - *oldest <= kStillsWindow) {
        t->turning = true;
      } else {
        *oldest = frame;
        m = make(c.tex, c.tex_id, p.w, p.h, 0, c.flip, cx, cy, twin, false, &still);
      }
    }
  }
  if (!t || (big && t->turning)) {
    // Drawn as it is, and its bounds hold it whatever the clip.
    double reach = std::hypot(double(p.w), double(p.h)) + std::hypot(double(cx), double(cy));
    int rr = int(std::ceil(reach)) + 2;
    c.bounds = {p.x + cx - rr, p.y + cy - rr, 2 * rr, 2 * rr};
    return;
  }
  if (!big) {
    int slot = int(steps);
    if (t->slot[slot] >= 0) {
      m = &made[size_t(t->slot[slot])];
      made[size_t(t->slot[slot])].last_frame = frame;
    } else {
      m = make(c.tex, c.tex_id, p.w, p.h, slot, c.flip, cx, cy, twin, false);
    }
  }
  // Turned corners are see-through whatever the picture.
  c.blend = SDL_BLENDMODE_BLEND;
  if (m && m->tex) {
    c.flat = m->tex;
    c.flat_dst = {p.x + m->off.x, p.y + m->off.y, m->tw, m->th};
    c.bounds = c.flat_dst;
    if (!m->pixels.empty()) c.tint_px = m->pixels.data();
  } else {
    c.bounds = {0, 0, 0, 0};
  }
  if (!big) fill(*t, c.tex);  // after: the copies move when more are made
}

}  // namespace pf::render
