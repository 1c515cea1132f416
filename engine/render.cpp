/*
 * Draws a scene through SDL and repaints just the parts of the picture that changed. Each thing
 * drawn has an Entry with its worked-out commands and pixel bounds; a frame follows the scene's
 * change notes, or gathers the lists whole, then works out the touched entries again and adds
 * their old and new bounds to the damage. The damage is merged into a few rectangles, each painted
 * from the background up, with a grid finding the world entries near it and the overlay on top.
 * The lists own the entries, while the grid, entry_of and touched hold bare pointers to them, so a
 * dropped entry goes to the spare list and is reused.
 */
#include "engine/render.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/paths.h"
#include "engine/render_internal.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "engine/ui.h"

namespace pf {

// ---------------------------------------------------------------- files

namespace {
bool file_exists(const std::string& p) { return access(p.c_str(), R_OK) == 0; }
}  // namespace

const std::string& asset_dir() {
  // Looked for once, at the first call; later calls return the same string.
  static const std::string dir = find_asset_dir();
  return dir;
}

std::string font_file(bool bold) {
  // A font named here is final: if it cannot be read the result is "", with no fall back to the
  // asset folder.
  if (const char* e = std::getenv("PINFALL_FONT"); e && *e) return file_exists(e) ? std::string(e) : "";
  std::string p = asset_dir() + "/fonts/" + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
  if (file_exists(p)) return p;
  // A missing bold font falls back to the regular one; the recursion ends there, since bold is now
  // false.
  if (bold) return font_file(false);
  return "";
}

namespace {
bool draws_before(const Object* a, const Object* b) {
  if (a->layer != b->layer) return a->layer < b->layer;
  if (a->order != b->order) return a->order < b->order;
  // The last tie-break matters because std::sort is not stable: without it, objects of equal layer
  // and order could swap places from one sort to the next.
  return a->scene_index < b->scene_index;
}
}  // namespace

void sort_world(std::vector<Object*>& objs) {
  // Usually in order already (the list of the last frame, or scene order).
  if (std::is_sorted(objs.begin(), objs.end(), draws_before)) return;
  std::sort(objs.begin(), objs.end(), draws_before);
}

// ---------------------------------------------------------------- damage

namespace render {

void Damage::add(const SDL_Rect& r) {
  if (full || r.w <= 0 || r.h <= 0) return;
  rects.push_back(r);
}

void Damage::settle(const SDL_Rect& screen) {
  if (full) return;
  // Clipped to the screen; two rectangles whose union wastes little become one.
  size_t n = 0;
  // Compacts in place: n never passes the rectangle being read, and those wholly off the screen
  // drop out.
  for (SDL_Rect r : rects) {
    SDL_Rect c;
    if (SDL_IntersectRect(&r, &screen, &c)) rects[n++] = c;
  }
  rects.resize(n);
  constexpr size_t kMaxRects = 6;
  bool merged = true;
  while (merged) {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i)
      for (size_t j = i + 1; j < rects.size() && !merged; ++j) {
        SDL_Rect u = unite(rects[i], rects[j]);
        // The pixels a union would repaint for nothing. Two 100 x 100 squares 20 pixels apart side
        // by side unite to 220 x 100: 22000 - 20000 = 2000, under 4096, so they merge. Above
        // kMaxRects rectangles any pair merges, whatever it wastes.
        long long waste = area(u) - area(rects[i]) - area(rects[j]);
        if (intersects(rects[i], rects[j]) || waste < 64 * 64 || rects.size() > kMaxRects) {
          rects[i] = u;
          rects[j] = rects.back();
          rects.pop_back();
          // Ends both loops and starts over, since the grown rectangle may now meet one that was
          // already passed.
          merged = true;
        }
      }
  }
  long long total = 0;
  for (const SDL_Rect& r : rects) total += area(r);
  // Over half the screen counts as all of it: at 720 x 1280 that is more than 460800 pixels.
  if (total * 2 > area(screen)) full = true;
}

}  // namespace render

// ---------------------------------------------------------------- the renderer

using render::Cmd;
using render::Entry;

Renderer::Impl::~Impl() {
  if (frame_tex) SDL_DestroyTexture(frame_tex);
  // Textures go before the renderer that made them.
  texts.release();
  pictures.release();
  // A renderer handed to on() belongs to its caller and is left alone; our own goes before the
  // surface it draws into.
  if (owns_renderer && r) SDL_DestroyRenderer(r);
  if (surface) SDL_FreeSurface(surface);
}

void Renderer::Impl::init() {
  // A static initialiser, so the libraries are started once per process, however many renderers
  // are made. Without SDL_ttf the renderer still works, only without text.
  static bool libs = [] {
    IMG_Init(IMG_INIT_PNG);
    if (TTF_Init() != 0) log_line(std::string("warning: no text: SDL_ttf: ") + TTF_GetError());
    return true;
  }();
  (void)libs;
  // SDL reads this hint when a texture is created, so it must be set before the first picture is
  // made.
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
  float size = cam && cam->camera && cam->camera->size > 0 ? cam->camera->size : render::kDefaultCameraSize;
  view.cam = cam ? cam->position() : Vec3{};
  // Reference pixels per world unit: the camera's size is half the height it shows, so size 5 on
  // the 1280 high screen gives 1280 / 10 = 128.
  view.ppu = float(kRefH) / (2 * size);
  view.background = cam && cam->camera ? cam->camera->background : Color{0.1f, 0.12f, 0.2f, 1};
  view.rect = {int(std::lround(view.lb.off_x)), int(std::lround(view.lb.off_y)), int(std::lround(kRefW * view.lb.scale)),
               int(std::lround(kRefH * view.lb.scale))};
}

namespace {
void collect_world(Object* o, std::vector<Object*>& out) {
  // Returning here leaves out the whole subtree: children of an inactive or a canvas object are
  // not looked at.
  if (!o->exists() || !o->active_self() || o->ui) return;
  out.push_back(o);
  for (Object* c : o->children()) collect_world(c, out);
}

// Whether o is drawn in the world: in the tree, switched on there, not on the canvas (as
// collect_world finds it).
bool in_world(const Scene& s, const Object* o) {
  if (!o->active()) return false;
  for (const Object* p = o;; p = p->parent()) {
    if (p->ui) return false;
    // The walk ends at the topmost object, which must be one of the scene's roots; a subtree not
    // hung there is not drawn, even if active.
    if (!p->parent()) return std::find(s.roots().begin(), s.roots().end(), p) != s.roots().end();
  }
}
}  // namespace

namespace render {

// Sizes are rounded up, so two cells and one pixel make three columns. Entries keep their old cell
// ranges: the caller must empty those first, or place() may find the range unchanged and leave the
// entry out of the cleared cells.
void Grid::reset(int width, int height) {
  w = width;
  h = height;
  cols = std::max(1, (w + kCell - 1) / kCell);
  rows = std::max(1, (h + kCell - 1) / kCell);
  cells.resize(size_t(cols) * size_t(rows));
  for (auto& c : cells) c.clear();
}

void Grid::place(Entry& e) {
  const SDL_Rect& b = e.bounds;
  // The empty range 0..-1 stands for an entry with no pixels on the screen; loops over it do
  // nothing.
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  if (b.w > 0 && b.h > 0 && b.x + b.w > 0 && b.y + b.h > 0 && b.x < w && b.y < h) {
    x0 = std::max(b.x, 0) / kCell;
    y0 = std::max(b.y, 0) / kCell;
    // The last covered pixel is x + w - 1; without the -1, an entry ending exactly on a cell's
    // edge would also be put in the next cell.
    x1 = std::min(b.x + b.w - 1, w - 1) / kCell;
    y1 = std::min(b.y + b.h - 1, h - 1) / kCell;
  }
  // A move within the same cells needs no change to the grid.
  if (x0 == e.gx0 && y0 == e.gy0 && x1 == e.gx1 && y1 == e.gy1) return;
  remove(e);
  e.gx0 = x0;
  e.gy0 = y0;
  e.gx1 = x1;
  e.gy1 = y1;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) cell(x, y).push_back(&e);
}

// The last pointer in the cell fills the gap, so a cell keeps no drawing order; paint() sorts what
// it takes from the grid.
void Grid::remove(Entry& e) {
  for (int y = e.gy0; y <= e.gy1; ++y)
    for (int x = e.gx0; x <= e.gx1; ++x) {
      auto& c = cell(x, y);
      auto it = std::find(c.begin(), c.end(), &e);
      if (it == c.end()) continue;
      *it = c.back();
      c.pop_back();
    }
  e.gx0 = e.gy0 = 0;
  e.gx1 = e.gy1 = -1;
}

}  // namespace render

// An entry for o: a spare one or a new one, not yet worked out.
std::unique_ptr<Entry> Renderer::Impl::reuse(const Object* o, Entry::Kind kind, int part) {
  std::unique_ptr<Entry> e;
  if (!spare.empty()) {
    e = std::move(spare.back());
    spare.pop_back();
  } else {
    e = std::make_unique<Entry>();
  }
  e->kind = kind;
  e->obj = o;
  e->part = part;
  // A spare entry still holds the look of its former object. This flag makes refresh_entry() lay
  // it out, even if that look happens to match.
  e->worked_out = false;
  e->listed = true;
  e->ncmd = 0;
  e->bounds = {0, 0, 0, 0};
  e->text = nullptr;
  e->gx0 = e->gy0 = 0;
  e->gx1 = e->gy1 = -1;
  if (o) {
    e->key_layer = o->layer;
    e->key_order = o->order;
    e->key_index = o->scene_index;
  }
  return e;
}

// The lists of what draws, in order, and an entry for each. An entry of an object that was there
// last time is kept (with its copies) when it comes in the same order; one that comes elsewhere
// is drawn away and anew (its pixels are drawn again, so its place among the others is right).
void Renderer::Impl::gather(const Scene& s) {
  regather = false;
  reorder = false;
  ++stats.gathered;
  world_objs.clear();
  for (Object* root : s.roots()) collect_world(root, world_objs);
  sort_world(world_objs);
  std::vector<std::unique_ptr<Entry>>& kept = old_entries;
  kept.clear();
  kept.swap(world);
  size_t next = 0;  // the old entries are matched in order, looking a little ahead
  constexpr size_t kLookAhead = 16;
  for (const Object* o : world_objs) {
    bool found = false;
    // With old entries A B C and new order A C B, C is matched at the third place and `next` moves
    // past B. B then finds no match and gets a fresh entry, while its old one is retired and its
    // pixels are drawn again.
    for (size_t k = next; k < kept.size() && k < next + kLookAhead; ++k) {
      Entry* e = kept[k].get();
      if (e && e->obj == o) {
        world.push_back(std::move(kept[k]));
        next = k + 1;
        found = true;
        break;
      }
    }
    if (!found) world.push_back(reuse(o, Entry::World, 0));
  }
  // What went, or comes elsewhere now, leaves its pixels to be drawn again.
  retire(kept);
  // The cells still point to retired entries; the reset drops those pointers before the new list
  // is placed.
  grid.reset(view.out_w, view.out_h);
  entry_of.assign(s.objects().size(), nullptr);
  for (auto& e : world) {
    e->key_layer = e->obj->layer;
    e->key_order = e->obj->order;
    e->key_index = e->obj->scene_index;
    e->gx0 = e->gy0 = 0;
    e->gx1 = e->gy1 = -1;
    grid.place(*e);
    // An index from an object's scene_index to its entry, so that a change note finds it without a
    // search.
    if (size_t(e->key_index) < entry_of.size()) entry_of[size_t(e->key_index)] = e.get();
  }
  // Room for what moves into a cell, so that moving makes no allocation; and for a paint that
  // takes every entry.
  for (auto& c : grid.cells) c.reserve(c.size() + 16);
  candidates.reserve(world.size());
  gather_overlay(s);
}

// The canvas, the focus ring (two frames) and the advert placeholders, over the world.
void Renderer::Impl::gather_overlay(const Scene& s) {
  canvas_order(s, canvas_objs);
  // old_entries is shared with gather(), whose retire() has emptied it by the time this is called.
  old_entries.swap(overlay);
  overlay.clear();
  size_t next = 0;
  constexpr size_t kLookAhead = 16;
  auto take = [&](const Object* o, Entry::Kind kind, int part) {
    for (size_t k = next; k < old_entries.size() && k < next + kLookAhead; ++k) {
      Entry* e = old_entries[k].get();
      if (e && e->obj == o && e->kind == kind && e->part == part) {
        overlay.push_back(std::move(old_entries[k]));
        next = k + 1;
        return;
      }
    }
    overlay.push_back(reuse(o, kind, part));
  };
  for (const Object* o : canvas_objs) take(o, Entry::Canvas, 0);
  // Listed whether or not there is a focus or an advert; the list's order is the painting order,
  // so adverts cover the ring and the canvas.
  for (Entry::Kind kind : {Entry::Focus, Entry::Advert})
    for (int part = 0; part < 2; ++part) take(nullptr, kind, part);
  retire(old_entries);
}

void Renderer::Impl::retire(std::vector<std::unique_ptr<Entry>>& left) {
  for (auto& e : left)
    if (e) {
      damage.add(e->bounds);
      e->listed = false;
      spare.push_back(std::move(e));
    }
  left.clear();
}

Entry* Renderer::Impl::world_entry(const Object* o) const {
  size_t i = size_t(o->scene_index);
  return i < entry_of.size() ? entry_of[i] : nullptr;
}

void Renderer::Impl::touch(Entry& e) {
  // The flag keeps an entry in the list once, however many notes name its object.
  if (e.touched) return;
  e.touched = true;
  touched.push_back(&e);
}

// o has come into the world: its entry goes where it draws.
void Renderer::Impl::add_world(const Object* o) {
  std::unique_ptr<Entry> made = reuse(o, Entry::World, 0);
  // The bare pointer stays good after the move below: only ownership moves, not the entry.
  Entry* e = made.get();
  auto at = std::lower_bound(world.begin(), world.end(), e,
                             [](const std::unique_ptr<Entry>& a, const Entry* b) { return render::drawn_before(a.get(), b); });
  world.insert(at, std::move(made));
  size_t i = size_t(o->scene_index);
  if (i >= entry_of.size()) entry_of.resize(i + 1, nullptr);
  entry_of[i] = e;
  // The new entry has no commands or cells yet; being touched gets it worked out and placed in
  // this same frame.
  touch(*e);
}

// Its object has left the world: its pixels are drawn again without it.
void Renderer::Impl::remove_world(Entry& e) {
  // Must come before the entry goes to the spare list, where reuse() would clear the bounds.
  damage.add(e.bounds);
  grid.remove(e);
  size_t i = size_t(e.key_index);
  if (i < entry_of.size() && entry_of[i] == &e) entry_of[i] = nullptr;
  auto at = std::lower_bound(world.begin(), world.end(), &e,
                             [](const std::unique_ptr<Entry>& a, const Entry* b) { return render::drawn_before(a.get(), b); });
  // The binary search can miss when the list and the keys no longer agree, so a plain search by
  // pointer follows.
  if (at == world.end() || at->get() != &e)
    at = std::find_if(world.begin(), world.end(), [&](const std::unique_ptr<Entry>& p) { return p.get() == &e; });
  if (at == world.end()) return;
  e.listed = false;
  spare.push_back(std::move(*at));
  world.erase(at);
}

// o and what is under it may have come, gone or moved in the tree.
void Renderer::Impl::sync_tree(const Scene& s, const Object* o) {
  Entry* e = world_entry(o);
  bool in = in_world(s, o);
  if (in && !e) add_world(o);
  else if (!in && e) remove_world(*e);
  else if (e) touch(*e);
  for (const Object* c : o->children()) sync_tree(s, c);
}

// Reads what the scene noted since the last frame; false if it cannot be followed (the lists are
// then gathered whole).
bool Renderer::Impl::follow_changes(const Scene& s) {
  uint64_t end = s.changes_end();
  if (!s.changes_kept(read_at)) return false;
  bool tree = false;
  for (uint64_t at = read_at; at < end; ++at) {
    const Scene::Change& c = s.change(at);
    // What was synced up to here does not matter: on false, draw() gathers the lists anew.
    if (!c.obj) return false;
    if (c.tree) {
      tree = true;
      sync_tree(s, c.obj);
    } else if (Entry* e = world_entry(c.obj)) {
      touch(*e);
    }
  }
  // Once after all the notes, not per note: the overlay is rebuilt whole.
  if (tree) gather_overlay(s);
  return true;
}

// Works out again the entries whose objects changed (every world entry when `all`, else those
// touched) and marks where they were and are.
void Renderer::Impl::refresh(const AdDisplay& ads, const Object* focus, bool all) {
  bool ads_changed = ads.banner_visible != ads_seen.banner_visible ||
                     ads.interstitial_visible != ads_seen.interstitial_visible;
  ads_seen = ads;
  float rect[4] = {0, 0, 0, 0};
  if (focus) {
    UiRect rc = ui_rect(*focus);
    rect[0] = rc.cx;
    rect[1] = rc.cy;
    rect[2] = rc.w;
    rect[3] = rc.h;
  }
  // The rectangle is compared as well as the pointer, so the ring follows a focused object that
  // moves or changes size.
  bool focus_changed = focus != focus_seen || std::memcmp(rect, focus_rect_seen, sizeof rect) != 0;
  focus_seen = focus;
  std::memcpy(focus_rect_seen, rect, sizeof rect);
  if (all) {
    if (invalid) {
      // Everything is worked out again and lands anew in the grid.
      grid.reset(view.out_w, view.out_h);
      for (auto& e : world) {
        e->gx0 = e->gy0 = 0;
        e->gx1 = e->gy1 = -1;
      }
    }
    for (auto& e : world) refresh_entry(*e, ads, focus, ads_changed, focus_changed);
    if (invalid)
      for (auto& c : grid.cells) c.reserve(c.size() + 16);
  } else {
    for (Entry* e : touched)
      if (e->listed && e->kind == Entry::World) refresh_entry(*e, ads, focus, ads_changed, focus_changed);
  }
  // Cleared for skipped entries too, or touch() would ignore them from then on.
  for (Entry* e : touched) e->touched = false;
  touched.clear();
  for (auto& e : overlay) refresh_entry(*e, ads, focus, ads_changed, focus_changed);
}

void Renderer::Impl::refresh_entry(Entry& e, const AdDisplay& ads, const Object* focus, bool ads_changed,
                                   bool focus_changed) {
  bool again = !e.worked_out || invalid;
  if (e.kind == Entry::Advert) {
    again |= ads_changed;
  } else if (e.kind == Entry::Focus) {
    again |= focus_changed;
  } else {
    ++stats.looked;
    if (layout.look_changed(*e.obj, e.kind == Entry::Canvas, e.look)) {
      again = true;
      // The entry now sits at the wrong place in its list, which cannot be mended while the list
      // is being walked; draw() sees the flag and gathers again. An entry not worked out before
      // was just put in its right place.
      if (e.worked_out && (e.obj->layer != e.drawn_layer || e.obj->order != e.drawn_order || e.obj->ui != e.drawn_ui))
        reorder = true;
    }
  }
  if (!again) {
    // Unchanged text still counts as used in this frame; purge() in draw() is given the same frame
    // count.
    if (e.text) e.text->last_frame = stats.frames;
    return;
  }
  int old_n = e.ncmd;
  // Kept because the layout overwrites the commands; the comparison below needs both sets.
  Cmd old[sizeof e.cmds / sizeof e.cmds[0]];
  for (int i = 0; i < old_n; ++i) old[i] = e.cmds[i];
  SDL_Rect old_bounds = e.bounds;
  if (e.kind == Entry::World) layout.world(e, view);
  else if (e.kind == Entry::Canvas) layout.canvas(e, view);
  else if (e.kind == Entry::Focus) layout.focus(e, view, focus);
  else layout.advert(e, view, ads);
  SDL_Rect b{0, 0, 0, 0};
  for (int i = 0; i < e.ncmd; ++i) b = render::unite(b, e.cmds[i].bounds);
  e.bounds = b;
  if (e.kind == Entry::World) grid.place(e);
  // A changed look can still give the same commands, and then nothing is repainted.
  bool same = e.worked_out && old_n == e.ncmd;
  for (int i = 0; same && i < e.ncmd; ++i) same = render::same_cmd(old[i], e.cmds[i]);
  e.worked_out = true;
  if (e.obj) {
    e.drawn_layer = e.obj->layer;
    e.drawn_ui = e.obj->ui;
    e.drawn_order = e.obj->order;
  }
  if (same) return;
  // Both places need painting: the old one to show what was behind, the new one to show the entry.
  // Empty bounds are ignored by add().
  damage.add(old_bounds);
  damage.add(e.bounds);
}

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
    if (render::tinted_blend(drawn_on, c.tint_px, c.flat_dst.w, c.flat_dst.h, c.flat_dst, clip, c.mod)) return;
  }
  SDL_Texture* t = c.flat ? c.flat : c.tex;
  // Colour, alpha and blend mode belong to the texture, which other commands may share, so they
  // are set before each copy.
  SDL_SetTextureColorMod(t, c.mod.r, c.mod.g, c.mod.b);
  SDL_SetTextureAlphaMod(t, c.mod.a);
  SDL_SetTextureBlendMode(t, c.blend);
  if (c.flat) SDL_RenderCopy(r, t, nullptr, &c.flat_dst);
  else if (c.angle == 0 && c.flip == 0) SDL_RenderCopyF(r, t, nullptr, &c.dst);
  else SDL_RenderCopyExF(r, t, nullptr, &c.dst, c.angle, c.has_centre ? &c.centre : nullptr, SDL_RendererFlip(c.flip));
}

// Draws everything that touches `area`, in order, clipped to it: the whole world when `whole`,
// else what the grid holds near it.
void Renderer::Impl::paint(const SDL_Rect& area, bool whole) {
  SDL_Rect clip;
  // True if the area reaches past the letterboxed view. The area is then blacked out first, and
  // the view's part is painted over it.
  bool bars = !(area.x >= view.rect.x && area.y >= view.rect.y && area.x + area.w <= view.rect.x + view.rect.w &&
                area.y + area.h <= view.rect.y + view.rect.h);
  // The fills must replace the old pixels, not blend with them.
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  if (bars) {
    SDL_RenderSetClipRect(r, &area);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderFillRect(r, &area);
  }
  // An area wholly in the bars is finished once it is black.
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
      // The counter has wrapped round to 0, so an old mark could equal a new one: the marks are
      // wiped and counting starts again at 1.
      for (auto& e : world) e->stamp = 0;
      stamp = 1;
    }
    candidates.clear();
    int x0 = clip.x / render::Grid::kCell, x1 = std::min(clip.x + clip.w - 1, grid.w - 1) / render::Grid::kCell;
    int y0 = clip.y / render::Grid::kCell, y1 = std::min(clip.y + clip.h - 1, grid.h - 1) / render::Grid::kCell;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        for (Entry* e : grid.cell(x, y)) {
          // An entry lies in each cell it covers; the stamp lets it in once per painted area, so a
          // translucent sprite is not blended twice.
          if (e->stamp == stamp) continue;
          e->stamp = stamp;
          if (render::intersects(e->bounds, clip)) candidates.push_back(e);
        }
    // The cells hold no order, so drawing order is restored here.
    std::sort(candidates.begin(), candidates.end(), render::drawn_before);
    for (const Entry* e : candidates) draw_entry(*e);
  }
  for (auto& e : overlay) draw_entry(*e);
}

void Renderer::Impl::draw(const Scene& s, const AdDisplay* ads_in, const Object* focus) {
  static const AdDisplay kNoAds;
  const AdDisplay& ads = ads_in ? *ads_in : kNoAds;
  ++stats.frames;
  pictures.frame = stats.frames;
  layout.frame = stats.frames;
  stats.sprites = 0;
  // The serial tells a new scene from an old one that lived at the same address.
  if (&s != scene || s.serial() != scene_serial) {
    // A new scene: nothing of the last one is kept but the pictures.
    texts.forget_objects();
    for (auto* list : {&world, &overlay})
      for (auto& e : *list) {
        // No damage is noted for these entries: `invalid`, set below, has the whole screen
        // painted.
        e->listed = false;
        spare.push_back(std::move(e));
      }
    world.clear();
    overlay.clear();
    entry_of.clear();
    for (Entry* e : touched) e->touched = false;
    touched.clear();
    scene = &s;
    scene_serial = s.serial();
    regather = true;
    invalid = true;
  }
  s.watch_changes();
  take_view(s);
  // A moved or resized camera changes the view, and with it where everything lands, so the frame
  // is worked out whole.
  if (!have_view || !(view == last_view) || !retained) invalid = true;
  // Drawing everything anew also gathers everything anew: nothing is taken from the changes.
  if (!retained || grid.w != view.out_w || grid.h != view.out_h) regather = true;
  // Copies go only between frames, and the entries that drew from them are worked out anew.
  if (pictures.trim()) invalid = true;
  damage.clear();
  if (invalid || !retained) damage.full = true;
  if (software) {
    SDL_Window* win = SDL_RenderGetWindow(r);
    // Fetched anew each frame, because SDL replaces a window's surface when the window is resized.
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
      // A new texture holds no picture yet, so a partial repaint would leave the rest undefined.
      damage.full = true;
      invalid = true;
    }
  }
  stats.looked = 0;
  // Once a gather is due the notes are not followed, as the gather reads the tree itself.
  if (!regather && !follow_changes(s)) regather = true;
  bool look_all = invalid;
  if (regather) {
    gather(s);
    look_all = true;
  }
  // Covers both ways: a gather has taken in the noted changes too, so the next frame starts after
  // them.
  read_at = s.changes_end();
  s.changes_read(read_at);
  // An object that is gone is treated as no focus, which clears the ring.
  const Object* f = focus && focus->exists() ? focus : nullptr;
  refresh(ads, f, look_all);
  if (reorder) {
    // A layer or an order changed: the lists in their new order, and what is new in them.
    gather(s);
    refresh(ads, f, true);
  }
  // Settled only now, because the second refresh after a reorder adds to the same damage.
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
  // The clip stays set in the renderer, and would cut off the copy below and whatever is drawn
  // next.
  SDL_RenderSetClipRect(r, nullptr);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  if (frame_tex) {
    SDL_SetRenderTarget(r, nullptr);
    // The kept picture replaces the window's pixels whole; its alpha must not mix in what was
    // there.
    SDL_SetTextureBlendMode(frame_tex, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(r, frame_tex, nullptr, nullptr);
  }
  stats.damaged_px = px;
  stats.pictures_made = pictures.made_count;
  stats.sprite_copies = pictures.sprite_copies;
  stats.changed = px > 0;
  if (stats.frames % 600 == 0) texts.purge(stats.frames, 600);
  invalid = false;
  have_view = true;
  last_view = view;
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::offscreen(int w, int h, std::string* error) {
  // No display is needed: the software renderer draws into a surface in memory.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  auto impl = std::make_unique<Impl>();
  // A width or height below 1 is raised to 1.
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
  // Borrowed, not owned: the caller must destroy this object before the SDL renderer, since its
  // textures are released through it.
  impl->r = static_cast<SDL_Renderer*>(sdl_renderer);
  impl->init();
  return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

void Renderer::draw(const Scene& scene, const AdDisplay* ads, const Object* focus) { impl_->draw(scene, ads, focus); }
const Letterbox& Renderer::letterbox() const { return impl_->view.lb; }
const RenderStats& Renderer::stats() const { return impl_->stats; }
bool Renderer::software() const { return impl_->software; }
// Switched off, each frame is gathered, worked out and painted from nothing.
void Renderer::keep_picture(bool on) { impl_->retained = on; }
void Renderer::invalidate() { impl_->invalid = true; }
const std::vector<PixelRect>& Renderer::changed_rects() const { return impl_->changed; }

void Renderer::forget_text() {
  impl_->texts.forget_objects();
  for (auto* list : {&impl_->world, &impl_->overlay})
    for (auto& e : *list) {
      e->worked_out = false;
      // forget_objects() drops the cached texts, so pointers to them must go as well; each entry
      // gets its text again when next worked out.
      e->text = nullptr;
    }
  impl_->invalid = true;
}

// Works on an offscreen picture only. On false, rgba is left as it was.
bool Renderer::read_pixel(int x, int y, uint8_t rgba[4]) const {
  SDL_Surface* s = impl_->surface;
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return false;
  // Rows are stepped by pitch, since they may be padded; a pixel is 4 bytes in the format
  // offscreen() asks for.
  Uint32 v = *reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4);
  SDL_GetRGBA(v, s->format, &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
  return true;
}

long long Renderer::differing_pixels(const Renderer& other) const {
  SDL_Surface* a = impl_->surface;
  SDL_Surface* b = other.impl_->surface;
  // -1 means the two cannot be compared, which is not the same as 0, no difference.
  if (!a || !b || a->w != b->w || a->h != b->h || a->format->format != b->format->format) return -1;
  long long n = 0;
  for (int y = 0; y < a->h; ++y) {
    const Uint32* ra = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(a->pixels) + y * a->pitch);
    const Uint32* rb = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(b->pixels) + y * b->pitch);
    // The mask drops the alpha byte: 0xff102030 and 0x00102030 count as equal.
    for (int x = 0; x < a->w; ++x) n += (ra[x] & 0xffffff) != (rb[x] & 0xffffff);
  }
  return n;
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
