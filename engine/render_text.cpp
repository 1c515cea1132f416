// Texts: fonts by style and size, and a texture per object's text, made again only when the
// string, its size or its style changes; plain labels for the advert placeholders.
#include <algorithm>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/render_internal.h"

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
}

Texts::Entry* Texts::of(const Object& o, int px, int wrap, long long frame) {
  const TextWidget& tw = *o.text;
  Entry& e = per_object[&o];
  e.last_frame = frame;
  if (e.tex && e.version == tw.version && e.px == px && e.wrap == wrap && e.align == tw.align && e.bold == tw.bold &&
      e.text == tw.text)
    return &e;
  drop(e);
  e.version = tw.version;
  e.text = tw.text;
  e.px = px;
  e.wrap = wrap;
  e.align = tw.align;
  e.bold = tw.bold;
  e.w = e.h = 0;
  ++stats->text_renders;
  if (tw.text.empty()) return &e;
  TTF_Font* f = font(tw.bold, px);
  if (!f) return &e;
  TTF_SetFontWrappedAlign(f, tw.align < 0   ? TTF_WRAPPED_ALIGN_LEFT
                             : tw.align > 0 ? TTF_WRAPPED_ALIGN_RIGHT
                                            : TTF_WRAPPED_ALIGN_CENTER);
  keep(e, TTF_RenderUTF8_Blended_Wrapped(f, tw.text.c_str(), SDL_Color{255, 255, 255, 255}, Uint32(wrap)));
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
  if (!s) return;
  e.tex = SDL_CreateTextureFromSurface(r, s);
  e.id = pictures->new_id();
  e.w = s->w;
  e.h = s->h;
  SDL_FreeSurface(s);
  if (e.tex) SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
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
