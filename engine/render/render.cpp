/*
 * Draws a scene while repainting only what changed since the last frame. draw() takes the camera's
 * view, brings the entry lists up to date and has refresh() lay out again the entries that
 * changed; these add their old and new bounds to one shared Damage. settle() joins those bounds
 * into a handful of rectangles, and paint() redraws background, world and overlay inside each, one
 * command at a time through issue(). The `invalid` flag overrides all of this and makes the next
 * draw whole. Around it stand the two ways to make a renderer, and the pixel reading and PNG
 * saving that work on an offscreen surface alone.
 */
#include "engine/render/render.h"
#include "engine/core/settings.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/file_write.h"
#include "engine/core/log.h"
#include "engine/scene/object.h"
#include "engine/core/paths.h"
#include "engine/render/internal.h"
#include "engine/scene/scene.h"
#include "engine/scene/ui.h"

namespace pf {

void sort_world(std::vector<Object*>& objs) {
  // Usually in order already (the list of the last frame, or scene order).
  if (std::is_sorted(objs.begin(), objs.end(), draws_before)) return;
  // std::sort is not stable: objects that draws_before ranks as equal may end up in either order.
  std::sort(objs.begin(), objs.end(), draws_before);
}

// ---------------------------------------------------------------- damage

namespace render {

void Damage::add(const SDL_Rect& r) {
  // Once `full` is set the whole screen is painted anyway, so single rectangles no longer matter.
  if (full || r.w <= 0 || r.h <= 0) return;
  rects.push_back(r);
}

void Damage::settle(const SDL_Rect& screen) {
  if (full) return;
  // Clipped to the screen; two rectangles whose union wastes little become one.
  size_t n = 0;
  // Compacts in place: `r` is a copy and n never runs ahead of the element being read, so nothing
  // unread is overwritten.
  for (SDL_Rect r : rects) {
    SDL_Rect c;
    if (SDL_IntersectRect(&r, &screen, &c)) rects[n++] = c;
  }
  rects.resize(n);
  constexpr size_t kMaxRects = 6;
  bool merged = true;
  while (merged) {
    merged = false;
    // A merge ends both loops and the scan starts over, since the grown rectangle may now meet one
    // it was already compared with. Each merge removes a rectangle, so this ends.
    for (size_t i = 0; i < rects.size() && !merged; ++i)
      for (size_t j = i + 1; j < rects.size() && !merged; ++j) {
        SDL_Rect u = unite(rects[i], rects[j]);
        // Waste is the area painted for nothing. Two 10x10 rectangles with a gap of 10 between
        // them have a 30x10 union: 300 - 200 = 100, under 4096, so they are joined. With more than
        // kMaxRects left, any pair is joined whatever it wastes.
        long long waste = area(u) - area(rects[i]) - area(rects[j]);
        if (intersects(rects[i], rects[j]) || waste < 64 * 64 || rects.size() > kMaxRects) {
          rects[i] = u;
          rects[j] = rects.back();
          rects.pop_back();
          merged = true;
        }
      }
  }
  // No two rectangles overlap by now, so the sum counts each pixel once. Past half the screen, one
  // whole repaint takes the place of the pieces.
  long long total = 0;
  for (const SDL_Rect& r : rects) total += area(r);
  if (total * 2 > area(screen)) full = true;
}

}  // namespace render

// ---------------------------------------------------------------- the renderer

using render::Cmd;
using render::Entry;

// The surface goes last because the software renderer draws into it. A renderer handed to on() is
// not owned and stays with its caller.
Renderer::Impl::~Impl() {
  if (frame_tex) SDL_DestroyTexture(frame_tex);
  // Textures go before the renderer that made them.
  texts.release();
  pictures.release();
  if (owns_renderer && r) SDL_DestroyRenderer(r);
  if (surface) SDL_FreeSurface(surface);
}

void Renderer::Impl::init() {
  // A static initialiser runs once per process, however many renderers are made. Failing to start
  // SDL_ttf is only logged, and the renderer carries on.
  static bool libs = [] {
    IMG_Init(IMG_INIT_PNG);
    if (TTF_Init() != 0) log_line(std::string("warning: no text: SDL_ttf: ") + TTF_GetError());
    return true;
  }();
  (void)libs;
  // SDL reads this hint when a texture is created, so it has to be set before pictures.init()
  // makes the first one.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  pictures.init(r);
  software = pictures.software;
  texts.r = r;
  texts.pictures = &pictures;
  texts.stats = &stats;
  layout.pictures = &pictures;
  layout.texts = &texts;
  world.reserve(256);
  overlay.reserve(64);
  old_entries.reserve(64);
  touched.reserve(256);
  candidates.reserve(256);
  changed.reserve(16);
}

void Renderer::Impl::take_view(const Scene& s) {
  int w = kRefW, h = kRefH;
  SDL_GetRendererOutputSize(r, &w, &h);
  view.out_w = w;
  view.out_h = h;
  view.lb = Letterbox::fit(w, h);
  const Object* cam = s.main_camera();
  // Without a main camera, the size and background are those of a default CameraData and the
  // position is the origin.
  float size = cam ? camera_size(*cam) : CameraData{}.size;
  view.cam = cam ? cam->position() : Vec3{};
  view.cam.x += s.display_offset.x;
  view.cam.y += s.display_offset.y;
  // The camera's size is half the height it shows: size 5 at zoom 1 fits 10 units into kRefH
  // pixels. A zoom of zero or less counts as 1.
  view.ppu = float(kRefH) / (2 * size) * (s.display_zoom > 0 ? s.display_zoom : 1);
  view.background = cam ? camera_background(*cam) : CameraData{}.background;
  view.rect = {int(std::lround(view.lb.off_x)), int(std::lround(view.lb.off_y)), int(std::lround(kRefW * view.lb.scale)),
               int(std::lround(kRefH * view.lb.scale))};
}

// Works out again the entries whose objects changed (every world entry when `all`, else those
// touched) and marks where they were and are.
void Renderer::Impl::refresh(const Overlay& over, const Object* focus, bool all) {
  // The counts are compared first, so the loop below runs only over rectangles that both overlays
  // have.
  bool over_changed = over.count != overlay_seen.count;
  for (int i = 0; i < over.count && !over_changed; ++i) over_changed = over.rects[i] != overlay_seen.rects[i];
  overlay_seen = over;
  float rect[4] = {0, 0, 0, 0};
  if (focus) {
    UiRect rc = ui_rect(*focus);
    rect[0] = rc.cx;
    rect[1] = rc.cy;
    rect[2] = rc.w;
    rect[3] = rc.h;
  }
  // The focus box is laid out again when another object takes the focus, and also when the same
  // one moves or changes size.
  bool focus_changed = focus != focus_seen || std::memcmp(rect, focus_rect_seen, sizeof rect) != 0;
  focus_seen = focus;
  std::memcpy(focus_rect_seen, rect, sizeof rect);
  if (all) {
    if (invalid) {
      // Everything is worked out again and lands anew in the grid.
      grid.reset(view.out_w, view.out_h);
      // The grid has just been reset, so each entry gets an empty cell range (last before first)
      // and no longer claims cells it is not in.
      for (auto& e : world) {
        e->gx0 = e->gy0 = 0;
        e->gx1 = e->gy1 = -1;
      }
    }
    for (auto& e : world) refresh_entry(*e, over, focus, over_changed, focus_changed);
    // Room for entries that move into a cell later. Grown only when nearly used up, and then
    // doubled: a frame drawn anew (the camera shaking) mostly finds the room there already.
    if (invalid)
      for (auto& c : grid.cells)
        if (c.capacity() < c.size() + 8) c.reserve(2 * c.size() + 16);
  } else {
    // The list can still hold entries that have since left the lists; those are skipped. Overlay
    // entries are left out here because all of them are looked at below.
    for (Entry* e : touched)
      if (e->listed && e->kind == Entry::World) refresh_entry(*e, over, focus, over_changed, focus_changed);
  }
  for (Entry* e : touched) e->touched = false;
  touched.clear();
  for (auto& e : overlay) refresh_entry(*e, over, focus, over_changed, focus_changed);
}

// Decides whether the entry must be laid out again, does so, and compares the new commands with
// the old ones. Only a difference adds damage, so a change that ends in the same commands costs no
// painting.
void Renderer::Impl::refresh_entry(Entry& e, const Overlay& over, const Object* focus, bool over_changed,
                                   bool focus_changed) {
  bool again = !e.worked_out || invalid;
  if (e.kind == Entry::Rect) {
    again |= over_changed;
  } else if (e.kind == Entry::Focus) {
    again |= focus_changed;
  } else {
    ++stats.looked;
    if (e.kind == Entry::World) {
      // A field taller than the screen: what lies off it is not worked out while the camera moves.
      // (A picture drawn whole works out everything: what it shows is what setting aside must.)
      if (retained && render::Layout::out_of_view(*e.obj, view)) {
        set_aside(e);
        return;
      }
      // set_aside() threw the commands away, so an entry coming back into view is laid out again
      // even if its look is the same.
      again |= e.aside;
      e.aside = false;
    }
    if (layout.look_changed(*e.obj, e.kind == Entry::Canvas, e.look)) {
      again = true;
      // An entry never worked out has no drawn layer or order to compare with. For the others a
      // new layer, order or ui flag means the lists themselves are out of order, which draw() puts
      // right with a second gather.
      if (e.worked_out && (e.obj->layer != e.drawn_layer || e.obj->order != e.drawn_order || e.obj->ui != e.drawn_ui))
        reorder = true;
    }
  }
  if (!again) {
    // The text is still on screen though nothing was laid out, so it is marked as used in this
    // frame; draw() purges texts by their age in frames.
    if (e.text) e.text->last_frame = stats.frames;
    return;
  }
  int old_n = e.ncmd;
  // The layout calls below write over e.cmds, so the old commands are copied first for the
  // comparison.
  Cmd old[sizeof e.cmds / sizeof e.cmds[0]];
  for (int i = 0; i < old_n; ++i) old[i] = e.cmds[i];
  SDL_Rect old_bounds = e.bounds;
  if (e.kind == Entry::World) layout.world(e, view);
  else if (e.kind == Entry::Canvas) layout.canvas(e, view);
  else if (e.kind == Entry::Focus) layout.focus(e, view, focus);
  else layout.overlay_rect(e, view, e.part < over.count ? &over.rects[e.part] : nullptr);
  SDL_Rect b{0, 0, 0, 0};
  for (int i = 0; i < e.ncmd; ++i) b = render::unite(b, e.cmds[i].bounds);
  e.bounds = b;
  if (e.kind == Entry::World) grid.place(e);
  bool same = e.worked_out && old_n == e.ncmd;
  for (int i = 0; same && i < e.ncmd; ++i) same = render::same_cmd(old[i], e.cmds[i]);
  e.worked_out = true;
  if (e.obj) {
    e.drawn_layer = e.obj->layer;
    e.drawn_ui = e.obj->ui;
    e.drawn_order = e.obj->order;
  }
  if (same) return;
  bool placed = e.worked_out && old_n == e.ncmd && old_n > 0;
  // The same places with another picture or tint is a change but not a move, so stats.moved is
  // left alone.
  for (int i = 0; placed && i < e.ncmd; ++i) placed = render::same_place(old[i], e.cmds[i]);
  if (!placed) stats.moved = true;
  // Both places need paint: the old one to show what lay behind, the new one to show the entry. A
  // 20x20 sprite going from x 100 to 110 gives two overlapping rectangles, which settle() joins
  // into one of 30x20.
  damage.add(old_bounds);
  damage.add(e.bounds);
}

// Drops an entry that left the view. Its bounds must reach the damage and the grid before they are
// cleared, or its last picture would stay on screen.
void Renderer::Impl::set_aside(Entry& e) {
  if (e.aside) return;
  e.aside = true;
  if (e.bounds.w > 0 && e.bounds.h > 0) stats.moved = true;
  damage.add(e.bounds);
  grid.remove(e);
  e.ncmd = 0;
  e.bounds = {0, 0, 0, 0};
}

// Draws one command. An entry's bounds may touch the clip while some of its commands do not, so
// each is tested by itself.
void Renderer::Impl::issue(const Cmd& c, const SDL_Rect& clip) {
  if (!render::intersects(c.bounds, clip)) return;
  ++stats.sprites;
  if (!c.tex) {
    SDL_SetRenderDrawBlendMode(r, c.blend);
    SDL_SetRenderDrawColor(r, c.mod.r, c.mod.g, c.mod.b, c.mod.a);
    if (c.outline) SDL_RenderDrawRectF(r, &c.dst);
    else SDL_RenderFillRectF(r, &c.dst);
    return;
  }
  if (c.tint_px && c.blend == SDL_BLENDMODE_BLEND && drawn_on) {
    // What SDL has queued lands first; then the tinted copy, by our own loop.
    SDL_RenderFlush(r);
    // If the loop cannot take this surface or copy, it returns false and SDL draws the command
    // below.
    if (render::tinted_blend(drawn_on, c.tint_px, c.flat_dst.w, c.flat_dst.h, c.flat_dst, clip, c.mod)) return;
  }
  SDL_Texture* t = c.flat ? c.flat : c.tex;
  // Tint, alpha and blend mode belong to the texture, which many commands may share, so they are
  // set before every copy.
  SDL_SetTextureColorMod(t, c.mod.r, c.mod.g, c.mod.b);
  SDL_SetTextureAlphaMod(t, c.mod.a);
  SDL_SetTextureBlendMode(t, c.blend);
  // A flat copy is already scaled, turned and mirrored, so it goes out 1:1. Without one SDL does
  // that work here, turning about the middle of the rectangle when no centre is given.
  if (c.flat) SDL_RenderCopy(r, t, nullptr, &c.flat_dst);
  else if (c.angle == 0 && c.flip == 0) SDL_RenderCopyF(r, t, nullptr, &c.dst);
  else SDL_RenderCopyExF(r, t, nullptr, &c.dst, c.angle, c.has_centre ? &c.centre : nullptr, SDL_RendererFlip(c.flip));
}

// Draws everything that touches `area`, in order, clipped to it: the whole world when `whole`,
// else what the grid holds near it.
void Renderer::Impl::paint(const SDL_Rect& area, bool whole) {
  SDL_Rect clip;
  bool bars = !(area.x >= view.rect.x && area.y >= view.rect.y && area.x + area.w <= view.rect.x + view.rect.w &&
                area.y + area.h <= view.rect.y + view.rect.h);
  // Bars and background must replace the old pixels, not blend with them.
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  if (bars) paint_bars(area);
  // An area wholly in the bars has nothing of the scene in it and is finished here.
  if (!SDL_IntersectRect(&area, &view.rect, &clip)) return;
  SDL_RenderSetClipRect(r, &clip);
  Color bg = view.background;
  SDL_SetRenderDrawColor(r, render::channel(bg.r), render::channel(bg.g), render::channel(bg.b), 255);
  SDL_RenderFillRect(r, &clip);
  auto draw_entry = [&](const Entry& e) {
    if (!render::intersects(e.bounds, clip)) return;
    for (int i = 0; i < e.ncmd; ++i) issue(e.cmds[i], clip);
  };
  if (whole) {
    for (auto& e : world) draw_entry(*e);
  } else {
    // The clip lies on the screen, so in the grid.
    if (++stamp == 0) {
      // The stamp has wrapped round to 0. Marks left from long ago could match a coming value and
      // hide their entries, so all are cleared and counting restarts at 1.
      for (auto& e : world) e->stamp = 0;
      stamp = 1;
    }
    candidates.clear();
    // The last cell is taken from the last pixel, not the one after it: a clip at x 0 that is
    // kCell wide ends at pixel kCell - 1 and so visits column 0 alone.
    int x0 = clip.x / render::Grid::kCell, x1 = std::min(clip.x + clip.w - 1, grid.w - 1) / render::Grid::kCell;
    int y0 = clip.y / render::Grid::kCell, y1 = std::min(clip.y + clip.h - 1, grid.h - 1) / render::Grid::kCell;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        for (Entry* e : grid.cell(x, y)) {
          // An entry lies in every cell it touches; the stamp lets it into the candidates once per
          // paint.
          if (e->stamp == stamp) continue;
          e->stamp = stamp;
          if (render::intersects(e->bounds, clip)) candidates.push_back(e);
        }
    // Cells are visited by position, which says nothing of drawing order, so the order is restored
    // here.
    std::sort(candidates.begin(), candidates.end(), render::drawn_before);
    for (const Entry* e : candidates) draw_entry(*e);
  }
  for (auto& e : overlay) draw_entry(*e);
}

void Renderer::Impl::draw(const Scene& s, const Overlay* over_in, const Object* focus) {
  static const Overlay kNone;
  const Overlay& over = over_in ? *over_in : kNone;
  ++stats.frames;
  pictures.frame = stats.frames;
  layout.frame = stats.frames;
  stats.sprites = 0;
  if (player_settings_version() != settings_seen) {
    // The player changed the palette, the text size or the language: every picture and text is
    // made again, as for a new scene.
    settings_seen = player_settings_version();
    // Only the palette changes the sprites themselves; text size and language leave them loaded.
    if (pictures.safe_colours != player_settings().safe_colours) {
      pictures.release();
      pictures.safe_colours = player_settings().safe_colours;
      pictures.init(r);
    }
    // No scene has a null address, so the new-scene branch below is sure to run.
    scene = nullptr;
  }
  // The serial tells apart a new scene that happens to sit at the address of the old one.
  if (&s != scene || s.serial() != scene_serial) {
    // A new scene: nothing of the last one is kept but the pictures.
    texts.forget_objects();
    for (auto* list : {&world, &overlay})
      for (auto& e : *list) {
        e->listed = false;
        spare.push_back(std::move(e));
      }
    world.clear();
    overlay.clear();
    entry_of.clear();
    // The entries were moved to `spare`, not destroyed, so these pointers can still be followed.
    for (Entry* e : touched) e->touched = false;
    touched.clear();
    scene = &s;
    scene_serial = s.serial();
    regather = true;
    invalid = true;
  }
  s.watch_changes();
  take_view(s);
  if (!have_view || !(view == last_view) || !retained) invalid = true;
  // Drawing everything anew also gathers everything anew: nothing is taken from the changes.
  if (!retained || grid.w != view.out_w || grid.h != view.out_h) regather = true;
  // Copies go only between frames, and the entries that drew from them are worked out anew.
  if (pictures.trim()) invalid = true;
  damage.clear();
  stats.moved = false;
  if (invalid || !retained) damage.full = true;
  if (software) {
    SDL_Window* win = SDL_RenderGetWindow(r);
    // Asked for every frame, because SDL replaces a window's surface when the window is resized.
    // With neither surface nor window it is null, and tinted copies are left to SDL.
    drawn_on = surface ? surface : win ? SDL_GetWindowSurface(win) : nullptr;
    pictures.canvas = drawn_on;
  }
  if (!software && owns_renderer == false) {
    // Accelerated: the window's picture is not kept between frames; ours is.
    if (!frame_tex || frame_w != view.out_w || frame_h != view.out_h) {
      if (frame_tex) SDL_DestroyTexture(frame_tex);
      frame_tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, view.out_w, view.out_h);
      frame_w = view.out_w;
      frame_h = view.out_h;
      // Set here as well because the check of `invalid` above has already passed, and a new
      // texture holds no picture to build on.
      damage.full = true;
      invalid = true;
    }
  }
  stats.looked = 0;
  // When the recorded changes cannot be followed, the lists are gathered afresh from the scene.
  if (!regather && !follow_changes(s)) regather = true;
  bool look_all = invalid;
  if (regather) {
    gather(s);
    look_all = true;
  }
  read_at = s.changes_end();
  s.changes_read(read_at);
  // A focused object that no longer exists counts as no focus, so its box is taken away.
  const Object* f = focus && focus->exists() ? focus : nullptr;
  refresh(over, f, look_all);
  if (reorder) {
    // A layer or an order changed: the lists in their new order, and what is new in them.
    gather(s);
    // Damage from the first refresh is kept and this one adds to it.
    refresh(over, f, true);
  }
  SDL_Rect all = screen();
  damage.settle(all);
  if (frame_tex) SDL_SetRenderTarget(r, frame_tex);
  long long px = 0;
  changed.clear();
  if (damage.full) {
    paint(all, true);
    px = render::area(all);
    changed.push_back({all.x, all.y, all.w, all.h});
  } else {
    for (const SDL_Rect& rc : damage.rects) {
      paint(rc, false);
      px += render::area(rc);
      changed.push_back({rc.x, rc.y, rc.w, rc.h});
    }
  }
  SDL_RenderSetClipRect(r, nullptr);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  if (frame_tex) {
    SDL_SetRenderTarget(r, nullptr);
    // Nothing changed: the window keeps what it shows (a browser then composites nothing new).
    if (px > 0 || show_again) {
      SDL_SetTextureBlendMode(frame_tex, SDL_BLENDMODE_NONE);
      SDL_RenderCopy(r, frame_tex, nullptr, nullptr);
    }
  }
  stats.damaged_px = px;
  stats.pictures_made = pictures.made_count;
  stats.sprite_copies = pictures.sprite_copies;
  stats.changed = px > 0;
  if (damage.full) stats.moved = true;
  show_again = false;
  if (stats.frames % 600 == 0) texts.purge(stats.frames, 600);
  // Cleared only now, since both refreshes read it. A call to invalidate() between frames
  // therefore holds until the next draw has finished.
  invalid = false;
  have_view = true;
  last_view = view;
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

// Returns null and fills `error` if the surface or the renderer cannot be made; the Impl's
// destructor then frees whatever was.
std::unique_ptr<Renderer> Renderer::offscreen(int w, int h, std::string* error) {
  // No display is needed: the software renderer draws into a surface in memory.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  auto impl = std::make_unique<Impl>();
  // SDL makes no usable surface of zero size, so each side is at least one pixel.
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

// The caller keeps the renderer and must destroy it after this object, whose destructor still
// frees textures made with it.
std::unique_ptr<Renderer> Renderer::on(void* sdl_renderer) {
  auto impl = std::make_unique<Impl>();
  impl->r = static_cast<SDL_Renderer*>(sdl_renderer);
  impl->init();
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

void Renderer::draw(const Scene& scene, const Overlay* overlay, const Object* focus) { impl_->draw(scene, overlay, focus); }

bool OverlayRect::operator==(const OverlayRect& o) const {
  // The same pointer, or null on both sides, is equal at once; otherwise the texts are compared,
  // so a label rebuilt with the same words causes no repaint. Null against a text differs.
  bool labels = label == o.label || (label && o.label && std::strcmp(label, o.label) == 0);
  return x == o.x && y == o.y && w == o.w && h == o.h && fill == o.fill && edge == o.edge && labels &&
         label_px == o.label_px && label_color == o.label_color;
}
const Letterbox& Renderer::letterbox() const { return impl_->view.lb; }
const RenderStats& Renderer::stats() const { return impl_->stats; }
bool Renderer::software() const { return impl_->software; }
// When off, every draw gathers and paints everything and uses nothing from the frame before.
void Renderer::keep_picture(bool on) { impl_->retained = on; }
void Renderer::invalidate() { impl_->invalid = true; }
// Makes the next draw copy the kept frame to the window even if nothing in it changed.
void Renderer::show_again() { impl_->show_again = true; }
// Holds the rectangles of the last draw; the next one overwrites them.
const std::vector<PixelRect>& Renderer::changed_rects() const { return impl_->changed; }


// Works on an offscreen picture only. Without one, or outside its edges, it returns false and
// leaves `rgba` as it was.
bool Renderer::read_pixel(int x, int y, uint8_t rgba[4]) const {
  SDL_Surface* s = impl_->surface;
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return false;
  // The pitch is in bytes and may exceed w * 4, so rows are stepped by it. Offscreen surfaces have
  // four bytes a pixel.
  Uint32 v = *reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4);
  SDL_GetRGBA(v, s->format, &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
  return true;
}

long long Renderer::differing_pixels(const Renderer& other) const {
  SDL_Surface* a = impl_->surface;
  SDL_Surface* b = other.impl_->surface;
  // -1 means the pictures cannot be compared, as opposed to 0 for no difference.
  if (!a || !b || a->w != b->w || a->h != b->h || a->format->format != b->format->format) return -1;
  long long n = 0;
  for (int y = 0; y < a->h; ++y) {
    const Uint32* ra = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(a->pixels) + y * a->pitch);
    const Uint32* rb = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(b->pixels) + y * b->pitch);
    // The mask drops the alpha byte: 0xff102030 and 0x80102030 count as equal.
    for (int x = 0; x < a->w; ++x) n += (ra[x] & 0xffffff) != (rb[x] & 0xffffff);
  }
  return n;
}

namespace {
// A stream that SDL_image writes into a growing buffer, so that the file is written by us, with
// every error seen, and never left half written.
struct MemoryOut {
  std::vector<uint8_t> bytes;
  size_t at = 0;
};
MemoryOut& out_of(SDL_RWops* rw) { return *static_cast<MemoryOut*>(rw->hidden.unknown.data1); }

// The stream keeps only a pointer to `m`, which must outlive it.
SDL_RWops* memory_out(MemoryOut& m) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &m;
  rw->size = [](SDL_RWops* r) -> Sint64 { return Sint64(out_of(r).bytes.size()); };
  rw->seek = [](SDL_RWops* r, Sint64 offset, int whence) -> Sint64 {
    MemoryOut& o = out_of(r);
    Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? Sint64(o.at) : Sint64(o.bytes.size());
    if (base + offset < 0) return SDL_SetError("seek before the start");
    // A position past the end is allowed; the next write fills the gap with zeros through
    // resize().
    o.at = size_t(base + offset);
    return Sint64(o.at);
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* r, const void* p, size_t size, size_t n) -> size_t {
    MemoryOut& o = out_of(r);
    size_t len = size * n;
    // The buffer only grows. Going back to byte 8 of 100 and writing 4 bytes replaces those and
    // leaves the size at 100.
    if (o.bytes.size() < o.at + len) o.bytes.resize(o.at + len);
    std::memcpy(o.bytes.data() + o.at, p, len);
    o.at += len;
    // SDL expects the number of objects written, not of bytes.
    return n;
  };
  rw->close = [](SDL_RWops* r) -> int {
    // Frees the stream alone; the bytes stay with the MemoryOut for the caller to use.
    SDL_FreeRW(r);
    return 0;
  };
  return rw;
}
}  // namespace

bool Renderer::save_png(const std::string& path, std::string* error) const {
  if (!impl_->surface) {
    if (error) *error = "only an offscreen picture can be saved";
    return false;
  }
  MemoryOut png;
  SDL_RWops* rw = memory_out(png);
  // The last argument has SDL_image close the stream itself, so it is not closed again here.
  if (!rw || IMG_SavePNG_RW(impl_->surface, rw, 1) != 0) {
    if (error) *error = "cannot make the picture for " + path + ": " + IMG_GetError();
    return false;
  }
  // The target file is touched only once the whole PNG has been encoded in memory, so a failed
  // encoding leaves an existing file alone.
  return write_file_atomically(path, png.bytes.data(), png.bytes.size(), error);
}

}  // namespace pf
