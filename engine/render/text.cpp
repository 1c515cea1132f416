// Texts: fonts by style and size, and a texture per object's text, made again only when the
// string, its size or its style changes; plain labels for the advert placeholders.
#include <algorithm>
#include <cstring>

#include "engine/core/i18n.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/scene/object.h"
#include "engine/render/internal.h"


namespace pf::render {

void Texts::release() {
  forget_objects();
  for (auto& [k, e] : labels)
    if (e.tex) SDL_DestroyTexture(e.tex);
  labels.clear();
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
  return TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, Uint32(word_wrap(f, text, wrap)));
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
  // The scene holds the English source; the player reads it in their language.
  const std::string shown = translate(tw.text);
  keep(e, f ? render_white(f, shown, wrap, tw.align) : nullptr);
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
  // A texture of the same size and kind takes the new pixels: a score that changes makes no new
  // one, and one that grows a digit and shrinks back takes the texture it had at that size.
  swap_texture(e, s->w, s->h);
  Uint32 format = 0;
  int tw = 0, th = 0;
  bool reuse = e.tex && SDL_QueryTexture(e.tex, &format, nullptr, &tw, &th) == 0 && format == s->format->format &&
               tw == s->w && th == s->h && SDL_UpdateTexture(e.tex, nullptr, s->pixels, s->pitch) == 0;
  if (!reuse) {
    if (e.tex) SDL_DestroyTexture(e.tex);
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
