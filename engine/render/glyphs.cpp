// Glyphs: the characters a changing number is written with, kept per font and size as SDL_ttf
// renders them, and a one-line text of them composed from them with SDL_ttf's own placement and
// blending, so that a new score is drawn without SDL_ttf (and without allocating).
#include <algorithm>
#include <cstring>

#include "engine/render/internal.h"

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

}  // namespace pf::render
