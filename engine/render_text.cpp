// Texts: fonts by style and size, and a texture per object's text, made again only when the
// string, its size or its style changes; plain labels for the advert placeholders.
#include <algorithm>
#include <cstring>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/render_internal.h"

#if PINFALL_HAVE_SHAPER
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>
#endif

namespace pf::render {

#if PINFALL_HAVE_SHAPER
namespace {

// SDL_ttf's rounding of 26.6 fixed point down to whole pixels.
inline int floor26(int v) { return int((v & -64) / 64); }

// The characters a changing number is written with; others (letters, which may join or kern
// differently in context) always go to SDL_ttf.
bool composable(unsigned char c) { return (c >= '0' && c <= '9') || (c && std::strchr(" +-.,:xE%/", c) != nullptr); }

}  // namespace

// A font opened a second time, as SDL_ttf opens it (the same file at the same size, hinted the
// same), to shape texts exactly as it does; and the glyphs SDL_ttf rendered alone.
struct Glyphs {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  hb_font_t* hb = nullptr;
  hb_buffer_t* buf = nullptr;
  int ascent = 0, height = 0;
  struct Glyph {
    int state = 0;  // 0: not tried yet, 1: kept, -1: cannot be composed
    unsigned index = 0;
    int left = 0, top = 0, width = 0, rows = 0;  // its bitmap's place and size, as SDL_ttf measures it
    int xs = 0, ys = 0, w = 0, h = 0;            // its picture alone: where its pen started, its size
    std::vector<Uint8> alpha;                    // w x h
  };
  Glyph glyph[128];
  ~Glyphs() {
    if (buf) hb_buffer_destroy(buf);
    if (hb) hb_font_destroy(hb);
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
  // Shapes `text` as SDL_ttf does (left to right, script unknown, no features asked for).
  unsigned shape(const char* text, int len) {
    hb_buffer_clear_contents(buf);
    hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
    hb_buffer_set_script(buf, HB_SCRIPT_UNKNOWN);
    hb_buffer_add_utf8(buf, text, len, 0, len);
    hb_shape(hb, buf, nullptr, 0);
    return hb_buffer_get_length(buf);
  }
  const Glyph* get(TTF_Font* f, unsigned char c);
};

Glyphs* open_glyphs(const std::string& file, int px, TTF_Font* f) {
  // Only a font SDL_ttf shapes with this very shaper, hinted as it is by default, is composed.
  int major = 0, minor = 0, patch = 0;
  TTF_GetHarfBuzzVersion(&major, &minor, &patch);
  if (file.empty() || !f || major != HB_VERSION_MAJOR || minor != HB_VERSION_MINOR || patch != HB_VERSION_MICRO ||
      TTF_GetFontOutline(f) != 0 || TTF_GetFontHinting(f) != TTF_HINTING_NORMAL)
    return nullptr;
  auto* g = new Glyphs;
  bool ok = FT_Init_FreeType(&g->lib) == 0 && FT_New_Face(g->lib, file.c_str(), 0, &g->face) == 0 &&
            FT_IS_SCALABLE(g->face) && FT_Set_Char_Size(g->face, 0, FT_F26Dot6(px) * 64, 0, 0) == 0;
  // No style of SDL_ttf's own on top of the face's (a bold face says it is bold).
  if (ok) {
    int own = (g->face->style_flags & FT_STYLE_FLAG_BOLD ? TTF_STYLE_BOLD : 0) |
              (g->face->style_flags & FT_STYLE_FLAG_ITALIC ? TTF_STYLE_ITALIC : 0);
    ok = TTF_GetFontStyle(f) == own;
  }
  if (ok) {
    g->hb = hb_ft_font_create(g->face, nullptr);
    if (g->hb) hb_ft_font_set_load_flags(g->hb, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL);
    g->buf = hb_buffer_create();
    ok = g->hb && hb_buffer_allocation_successful(g->buf);
  }
  if (!ok) {
    delete g;
    return nullptr;
  }
  g->ascent = TTF_FontAscent(f);
  g->height = TTF_FontHeight(f);
  // All of them now, with the font: a digit seen for the first time later makes nothing then.
  for (int c = 0; c < 128; ++c)
    if (composable(static_cast<unsigned char>(c))) g->get(f, static_cast<unsigned char>(c));
  return g;
}

void close_glyphs(Glyphs* g) { delete g; }

const Glyphs::Glyph* Glyphs::get(TTF_Font* f, unsigned char c) {
  if (c >= 128) return nullptr;
  Glyph& g = glyph[c];
  if (g.state == 0) {
    g.state = -1;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    const char one[2] = {char(c), 0};
    // Alone it must shape to the one glyph its character maps to, not moved off its pen.
    if (!composable(c) || TTF_GlyphMetrics32(f, c, &minx, &maxx, &miny, &maxy, &adv) != 0 || shape(one, 1) != 1)
      return nullptr;
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    if (info[0].codepoint == 0 || info[0].codepoint != FT_Get_Char_Index(face, c) || pos[0].x_offset != 0 ||
        pos[0].y_offset != 0)
      return nullptr;
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, one, SDL_Color{255, 255, 255, 255});
    if (!s) return nullptr;
    if (s->format->format == SDL_PIXELFORMAT_ARGB8888 && SDL_LockSurface(s) == 0) {
      g.index = info[0].codepoint;
      g.left = minx;
      g.width = maxx - minx;
      g.top = maxy;
      g.rows = maxy - miny;
      g.xs = minx < 0 ? -minx : 0;
      g.ys = ascent - maxy < 0 ? maxy - ascent : 0;
      g.w = s->w;
      g.h = s->h;
      g.alpha.resize(size_t(s->w) * size_t(s->h));
      for (int y = 0; y < s->h; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const char*>(s->pixels) + size_t(y) * s->pitch);
        for (int x = 0; x < s->w; ++x) g.alpha[size_t(y) * size_t(s->w) + size_t(x)] = Uint8(row[x] >> 24);
      }
      SDL_UnlockSurface(s);
      g.state = 1;
    }
    SDL_FreeSurface(s);
  }
  return g.state == 1 ? &g : nullptr;
}

// As SDL_ttf: each glyph's pen is where harfbuzz puts it; the picture spans every glyph's bitmap
// and the last pen, at least the font's height tall, moved right and down so that nothing lies at a
// negative place; it starts white and clear, and a glyph's coverage is or-ed into its alpha.
bool compose(Glyphs& gs, TTF_Font* f, const std::string& text, std::vector<Uint32>& out, int& w, int& h) {
  constexpr int kMax = 64;
  const int len = int(text.size());
  if (len == 0 || len > kMax) return false;
  const Glyphs::Glyph* g[kMax];
  for (int i = 0; i < len; ++i)
    if (!(g[i] = gs.get(f, static_cast<unsigned char>(text[size_t(i)])))) return false;
  if (int(gs.shape(text.data(), len)) != len) return false;
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(gs.buf, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(gs.buf, &n);
  int px[kMax], py[kMax];
  int x = 0, y = 0;
  int minx = 0, maxx = 0, miny = 0, maxy = gs.height;
  for (int i = 0; i < len; ++i) {
    if (info[i].codepoint != g[i]->index || int(info[i].cluster) != i) return false;
    px[i] = x + pos[i].x_offset;
    py[i] = y + gs.ascent * 64 - pos[i].y_offset;
    x += pos[i].x_advance;
    y += pos[i].y_advance;
    const int left = floor26(px[i]) + g[i]->left, top = floor26(py[i]) - g[i]->top;
    minx = std::min(minx, left);
    maxx = std::max(maxx, left + g[i]->width);
    miny = std::min(miny, top);
    maxy = std::max(maxy, top + g[i]->rows);
  }
  maxx = std::max(maxx, floor26(x));
  w = maxx - minx;
  h = maxy - miny;
  if (w <= 0 || h <= 0) return false;
  const int xstart = minx < 0 ? -minx : 0, ystart = miny < 0 ? -miny : 0;
  out.assign(size_t(w) * size_t(h), 0x00FFFFFFu);
  for (int i = 0; i < len; ++i) {
    const Glyphs::Glyph& c = *g[i];
    // Where the glyph's picture alone lands: its pen there is at (xs, ys + ascent).
    const int ox = xstart + floor26(px[i]) - c.xs, oy = ystart + floor26(py[i]) - gs.ascent - c.ys;
    const int x0 = std::max(0, -ox), x1 = std::min(c.w, w - ox);
    const int y0 = std::max(0, -oy), y1 = std::min(c.h, h - oy);
    for (int v = y0; v < y1; ++v) {
      const Uint8* src = c.alpha.data() + size_t(v) * size_t(c.w);
      Uint32* dst = out.data() + size_t(oy + v) * size_t(w) + size_t(ox);
      for (int u = x0; u < x1; ++u) dst[u] |= Uint32(src[u]) << 24;
    }
  }
  return true;
}
#else
struct Glyphs {};
Glyphs* open_glyphs(const std::string&, int, TTF_Font*) { return nullptr; }
void close_glyphs(Glyphs*) {}
bool compose(Glyphs&, TTF_Font*, const std::string&, std::vector<Uint32>&, int&, int&) { return false; }
#endif

void Texts::release() {
  forget_objects();
  for (auto& [k, e] : labels)
    if (e.tex) SDL_DestroyTexture(e.tex);
  labels.clear();
  for (auto& [k, g] : glyphs) close_glyphs(g);
  glyphs.clear();
  for (auto& [k, f] : fonts)
    if (f) TTF_CloseFont(f);
  fonts.clear();
}

TTF_Font* Texts::font(bool bold, int px) {
  auto key = std::make_pair(bold, px);
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  TTF_Font* f = nullptr;
  std::string file = font_file(bold);
  if (!file.empty()) f = TTF_OpenFont(file.c_str(), px);
  if (!f && !font_missing_reported) {
    font_missing_reported = true;
    log_line(file.empty() ? "warning: no font in " +
                                (asset_dir().empty() ? std::string("(no asset folder found)") : asset_dir() + "/fonts") +
                                " (set PINFALL_FONT to a .ttf file); texts are not drawn"
                          : "warning: cannot open font " + file + ": " + TTF_GetError() + "; texts are not drawn");
  }
  fonts.emplace(key, f);
  return f;
}

Glyphs* Texts::glyphs_of(bool bold, int px) {
  auto key = std::make_pair(bold, px);
  auto it = glyphs.find(key);
  if (it != glyphs.end()) return it->second;
  TTF_Font* f = font(bold, px);
  Glyphs* g = f ? open_glyphs(font_file(bold), px, f) : nullptr;
  glyphs.emplace(key, g);
  return g;
}

void Texts::drop(Entry& e) {
  if (e.tex) {
    if (pictures) pictures->forget(e.id);
    SDL_DestroyTexture(e.tex);
  }
  e.tex = nullptr;
  for (auto& sp : e.spare) {
    if (sp.tex) SDL_DestroyTexture(sp.tex);
    sp = {};
  }
}

void Texts::swap_texture(Entry& e, int w, int h) {
  if (e.tex && e.w == w && e.h == h) return;
  Entry::Spare had{e.tex, e.w, e.h};
  e.tex = nullptr;
  for (auto& sp : e.spare)
    if (sp.tex && sp.w == w && sp.h == h) {
      e.tex = sp.tex;
      sp = {};
      break;
    }
  if (!had.tex) return;
  // The one it had goes first in line; the oldest goes when there is no room.
  size_t gap = std::size(e.spare) - 1;
  for (size_t i = 0; i < std::size(e.spare); ++i)
    if (!e.spare[i].tex) {
      gap = i;
      break;
    }
  if (e.spare[gap].tex) SDL_DestroyTexture(e.spare[gap].tex);
  for (size_t i = gap; i > 0; --i) e.spare[i] = e.spare[i - 1];
  e.spare[0] = had;
}

SDL_Surface* render_white(TTF_Font* f, const std::string& text, int wrap, int align) {
  const SDL_Color white{255, 255, 255, 255};
  // One line (no width to break at, no line break in it) is the picture the wrapped render gives,
  // without its two passes over the text to find where lines break (and what they allocate).
  if (wrap == 0 && text.find_first_of("\r\n") == std::string::npos) return TTF_RenderUTF8_Blended(f, text.c_str(), white);
  TTF_SetFontWrappedAlign(f, align < 0 ? TTF_WRAPPED_ALIGN_LEFT : align > 0 ? TTF_WRAPPED_ALIGN_RIGHT : TTF_WRAPPED_ALIGN_CENTER);
  return TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, Uint32(wrap));
}

Texts::Entry* Texts::of(const Object& o, int px, int wrap, long long frame) {
  const TextWidget& tw = *o.text;
  Entry& e = per_object[&o];
  e.last_frame = frame;
  if (e.tex && e.version == tw.version && e.px == px && e.wrap == wrap && e.align == tw.align && e.bold == tw.bold &&
      e.text == tw.text)
    return &e;
  // The copies of the old picture go; its texture stays for the new one if that is the same size.
  if (e.tex && pictures) pictures->forget(e.id);
  e.version = tw.version;
  e.text = tw.text;
  e.px = px;
  e.wrap = wrap;
  e.align = tw.align;
  e.bold = tw.bold;
  ++stats->text_renders;
  TTF_Font* f = tw.text.empty() ? nullptr : font(tw.bold, px);
  // A one-line number is composed from its kept glyphs; anything else is SDL_ttf's to render.
  Glyphs* g = f && wrap == 0 ? glyphs_of(tw.bold, px) : nullptr;
  int w = 0, h = 0;
  if (g && compose(*g, f, tw.text, e.pixels, w, h)) {
    keep_pixels(e, w, h);
    return &e;
  }
  keep(e, f ? render_white(f, tw.text, wrap, tw.align) : nullptr);
  return &e;
}

Texts::Entry* Texts::label(const std::string& s, int px) {
  Entry& e = labels[{s, px}];
  if (e.tex || e.px) return &e;
  e.px = px;
  TTF_Font* f = font(true, px);
  if (!f) return &e;
  keep(e, TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255}));
  return &e;
}

void Texts::keep(Entry& e, SDL_Surface* s) {
  if (!s) {
    drop(e);
    e.w = e.h = 0;
    e.pixels.clear();
    return;
  }
  // A texture of the same size and kind takes the new pixels: a score that changes makes no new one.
  Uint32 format = 0;
  int tw = 0, th = 0;
  bool reuse = e.tex && SDL_QueryTexture(e.tex, &format, nullptr, &tw, &th) == 0 && format == s->format->format &&
               tw == s->w && th == s->h && SDL_UpdateTexture(e.tex, nullptr, s->pixels, s->pitch) == 0;
  if (!reuse) {
    drop(e);
    e.tex = SDL_CreateTextureFromSurface(r, s);
    if (e.tex) SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
  }
  e.id = pictures->new_id();
  e.w = s->w;
  e.h = s->h;
  // Its pixels, for the software renderer's tinted copies (a shadow) drawn without a copy made.
  e.pixels.clear();
  if (s->format->format == SDL_PIXELFORMAT_ARGB8888 && SDL_LockSurface(s) == 0) {
    e.pixels.resize(size_t(s->w) * size_t(s->h));
    for (int y = 0; y < s->h; ++y)
      std::memcpy(e.pixels.data() + size_t(y) * size_t(s->w), static_cast<const char*>(s->pixels) + size_t(y) * s->pitch,
                  size_t(s->w) * 4);
    SDL_UnlockSurface(s);
  }
  SDL_FreeSurface(s);
}

void Texts::keep_pixels(Entry& e, int w, int h) {
  swap_texture(e, w, h);
  if (!e.tex || SDL_UpdateTexture(e.tex, nullptr, e.pixels.data(), w * 4) != 0) {
    // A size not seen lately: a texture made as SDL_ttf's surface would make it.
    if (e.tex) SDL_DestroyTexture(e.tex);
    e.tex = nullptr;
    if (SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormatFrom(e.pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888)) {
      e.tex = SDL_CreateTextureFromSurface(r, s);
      if (e.tex) SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
      SDL_FreeSurface(s);
    }
  }
  e.id = pictures->new_id();
  e.w = w;
  e.h = h;
}

void Texts::forget_objects() {
  for (auto& [o, e] : per_object) drop(e);
  per_object.clear();
}

// Texts not drawn for a while (objects gone or hidden) give their textures back.
void Texts::purge(long long frame, long long keep_frames) {
  for (auto it = per_object.begin(); it != per_object.end();) {
    if (frame - it->second.last_frame > keep_frames) {
      drop(it->second);
      it = per_object.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace pf::render
