#include "engine/render/textfit.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "engine/core/paths.h"
#include "engine/core/settings.h"
#include "engine/render/internal.h"

namespace pf {

namespace {

TTF_Font* measuring_font(bool bold, int px) {
  // Kept for the whole run, like the renderer's: opening a font is far dearer than measuring.
  static std::map<std::pair<bool, int>, TTF_Font*> fonts;
  static bool ready = TTF_WasInit() > 0 || TTF_Init() == 0;
  if (!ready) return nullptr;
  auto key = std::make_pair(bold, px);
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  std::string file = font_file(bold);
  TTF_Font* f = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), px);
  fonts.emplace(key, f);
  return f;
}

}  // namespace

int render::word_wrap(TTF_Font* f, const std::string& text, int wrap) {
  if (wrap <= 0) return wrap;
  // SDL_ttf breaks a word wider than the line at a letter ("Einstellung" / "en"); widening the
  // line to the widest word leaves only the breaks between words, and the block is shrunk instead.
  // A line breaks only at a space or line break that fits on it: a word is measured with the one
  // after it.
  int widest = wrap;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = std::min(text.find_first_of(" \t\r\n", i), text.size());
    if (end > i) {
      int w = 0;
      if (TTF_SizeUTF8(f, text.substr(i, end - i + (end < text.size() ? 1 : 0)).c_str(), &w, nullptr) == 0)
        widest = std::max(widest, w);
    }
    i = end + 1;
  }
  return widest;
}

TextBlock measure_text(const std::string& text, bool bold, int px, int wrap) {
  TextBlock b;
  if (text.empty() || px < 1) return b;
  TTF_Font* f = measuring_font(bold, px);
  if (!f) return b;
  // Rendered, not summed from glyph sizes: the wrapped layout is SDL_ttf's own.
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                  Uint32(std::max(render::word_wrap(f, text, wrap), 0)));
  if (!s) return b;
  b.w = s->w;
  b.h = s->h;
  int first = TTF_FontHeight(f), skip = std::max(1, TTF_FontLineSkip(f));
  b.lines = s->h <= first ? 1 : 1 + (s->h - first + skip / 2) / skip;
  SDL_FreeSurface(s);
  return b;
}

int wrap_width(float box_w, bool one_line) { return one_line || box_w < 1 ? 0 : int(box_w); }

TextPlace place_text(const TextBlock& b, float box_w, float box_h) {
  TextPlace p{float(b.w), float(b.h), 1};
  if (box_w >= 1 && p.w > box_w) p.fit = std::min(p.fit, box_w / p.w);
  if (box_h >= 1 && p.h > box_h) p.fit = std::min(p.fit, box_h / p.h);
  p.w *= p.fit;
  p.h *= p.fit;
  return p;
}

int grown_px(const std::string& text, bool bold, int base_px, float grow, float box_w, float box_h, bool one_line) {
  int most = int(std::lround(float(base_px) * grow));
  if (most <= base_px) return base_px;
  const int wrap = wrap_width(box_w, one_line);
  // Larger words that only fit by breaking onto more lines read worse than the smaller ones did
  // ("Chapter 3" over "71-105"): a text keeps the lines it has at its own size.
  const int lines = measure_text(text, bold, base_px, wrap).lines;
  auto fits = [&](int px) {
    TextBlock b = measure_text(text, bold, px, wrap);
    return b.lines <= lines && place_text(b, box_w, box_h).fit >= 0.999f;
  };
  if (fits(most)) return most;
  // The largest size that fits, halving the range between one known to fit (or the text's own
  // size) and one known not to: a few measures, and every label as large as its room allows.
  int lo = base_px, hi = most;
  while (hi - lo > 1) {
    int mid = lo + (hi - lo) / 2;
    if (fits(mid)) lo = mid;
    else hi = mid;
  }
  return lo;
}

float text_growth() { return float(player_settings().text_percent) / 100.0f; }

}  // namespace pf
