// The bars beside the reference screen, when the window is not 9:16 (a phone's tall screen, a
// turned one, a desktop window of any size): filled with the scene's own background, not black.
// The camera's background colour goes under all of them; over it, the backdrop (the bottom-most
// picture over nearly all of the reference screen) has its edge rows, or columns, stretched over
// the bars where it reaches the screen's edge, so the bars read as the backdrop going on. Nothing of the field is shown there: what
// lies outside the screen stays hidden, as the scene expects.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/render/internal.h"

namespace pf {

using render::Cmd;

namespace {

// A plain picture over at least nine tenths of the screen's width and height.
bool backdrop(const Cmd& c, const SDL_Rect& rc) {
  if (!c.tex || c.angle != 0 || c.flip != 0 || c.dst.w <= 0 || c.dst.h <= 0) return false;
  float w = std::min(c.dst.x + c.dst.w, float(rc.x + rc.w)) - std::max(c.dst.x, float(rc.x));
  float h = std::min(c.dst.y + c.dst.h, float(rc.y + rc.h)) - std::max(c.dst.y, float(rc.y));
  return w >= 0.9f * float(rc.w) && h >= 0.9f * float(rc.h);
}

// Texture pixel (clamped to 0..n-1) under window coordinate v of a copy that starts at `at` and is
// `len` long.
int texel(float v, float at, float len, int n) {
  int t = int((v - at) / len * float(n));
  return std::clamp(t, 0, n - 1);
}

}  // namespace

void Renderer::Impl::paint_bars(const SDL_Rect& area) {
  SDL_RenderSetClipRect(r, &area);
  Color bg = view.background;
  SDL_SetRenderDrawColor(r, render::channel(bg.r), render::channel(bg.g), render::channel(bg.b), 255);
  SDL_RenderFillRect(r, &area);
  const SDL_Rect& rc = view.rect;
  if (rc.w <= 0 || rc.h <= 0) return;
  const Cmd* back = nullptr;
  for (const auto* list : {&world, &overlay}) {
    for (const auto& e : *list) {
      for (int i = 0; i < e->ncmd && !back; ++i)
        if (backdrop(e->cmds[i], rc)) back = &e->cmds[i];
      if (back) break;
    }
    if (back) break;
  }
  if (!back) return;
  int tw = 0, th = 0;
  if (SDL_QueryTexture(back->tex, nullptr, nullptr, &tw, &th) != 0 || tw <= 0 || th <= 0) return;
  const SDL_FRect& d = back->dst;
  // Where the backdrop lies on the screen (whole pixels), and its texture there.
  SDL_Rect on{int(std::ceil(d.x)), int(std::ceil(d.y)), 0, 0};
  on.w = int(std::floor(d.x + d.w)) - on.x;
  on.h = int(std::floor(d.y + d.h)) - on.y;
  if (!SDL_IntersectRect(&on, &rc, &on)) return;
  int sx0 = texel(float(on.x), d.x, d.w, tw), sx1 = texel(float(on.x + on.w - 1), d.x, d.w, tw);
  int sy0 = texel(float(on.y), d.y, d.h, th), sy1 = texel(float(on.y + on.h - 1), d.y, d.h, th);
  // A bar is drawn only where the backdrop reaches the screen's edge beside it.
  auto reaches = [](int a, int b) { return std::abs(a - b) <= 1; };
  const int right = rc.x + rc.w, bottom = rc.y + rc.h;
  struct Bar {
    bool there;
    SDL_Rect src, dst;
  };
  const Bar bars[4] = {
      {reaches(on.y, rc.y), {sx0, sy0, sx1 - sx0 + 1, 1}, {on.x, 0, on.w, rc.y}},                          // above
      {reaches(on.y + on.h, bottom), {sx0, sy1, sx1 - sx0 + 1, 1}, {on.x, bottom, on.w, view.out_h - bottom}},  // below
      {reaches(on.x, rc.x), {sx0, sy0, 1, sy1 - sy0 + 1}, {0, on.y, rc.x, on.h}},                           // left
      {reaches(on.x + on.w, right), {sx1, sy0, 1, sy1 - sy0 + 1}, {right, on.y, view.out_w - right, on.h}},   // right
  };
  SDL_SetTextureColorMod(back->tex, back->mod.r, back->mod.g, back->mod.b);
  SDL_SetTextureAlphaMod(back->tex, back->mod.a);
  SDL_SetTextureBlendMode(back->tex, SDL_BLENDMODE_BLEND);
  for (const Bar& b : bars) {
    SDL_Rect hit;
    if (b.there && b.dst.w > 0 && b.dst.h > 0 && SDL_IntersectRect(&b.dst, &area, &hit))
      SDL_RenderCopy(r, back->tex, &b.src, &b.dst);
  }
}

}  // namespace pf
