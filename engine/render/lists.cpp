// The renderer's lists: which entries the scene draws, in order, and the grid that finds them by
// place. Gathered whole for a new scene; otherwise kept in step with what the scene noted as
// changed (an object that came, went, moved in the tree or looks different).
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/scene/object.h"
#include "engine/render/internal.h"
#include "engine/scene/scene.h"
#include "engine/scene/ui.h"

namespace pf {

using render::Entry;

namespace {
void collect_world(Object* o, std::vector<Object*>& out) {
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
    if (!p->parent()) return std::find(s.roots().begin(), s.roots().end(), p) != s.roots().end();
  }
}
}  // namespace

namespace render {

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
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  if (b.w > 0 && b.h > 0 && b.x + b.w > 0 && b.y + b.h > 0 && b.x < w && b.y < h) {
    x0 = std::max(b.x, 0) / kCell;
    y0 = std::max(b.y, 0) / kCell;
    x1 = std::min(b.x + b.w - 1, w - 1) / kCell;
    y1 = std::min(b.y + b.h - 1, h - 1) / kCell;
  }
  if (x0 == e.gx0 && y0 == e.gy0 && x1 == e.gx1 && y1 == e.gy1) return;
  remove(e);
  e.gx0 = x0;
  e.gy0 = y0;
  e.gx1 = x1;
  e.gy1 = y1;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) cell(x, y).push_back(&e);
}

void Grid::remove(Entry& e) {
  for (int y = e.gy0; y <= e.gy1; ++y)
    for (int x = e.gx0; x <= e.gx1; ++x) {
      auto& c = cell(x, y);
      auto it = std::find(c.begin(), c.end(), &e);
      assert(it != c.end() && "an entry missing from a grid cell it claims");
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
  e->worked_out = false;
  e->aside = false;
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
  grid.reset(view.out_w, view.out_h);
  entry_of.assign(s.objects().size(), nullptr);
  for (auto& e : world) {
    e->key_layer = e->obj->layer;
    e->key_order = e->obj->order;
    e->key_index = e->obj->scene_index;
    e->gx0 = e->gy0 = 0;
    e->gx1 = e->gy1 = -1;
    grid.place(*e);
    if (size_t(e->key_index) < entry_of.size()) entry_of[size_t(e->key_index)] = e.get();
  }
  // Room for what moves into a cell, so that moving makes no allocation; and for a paint that
  // takes every entry.
  for (auto& c : grid.cells) c.reserve(c.size() + 16);
  candidates.reserve(world.size());
  gather_overlay(s);
}

// The canvas, the focus ring (two frames) and the overlay's rectangles, over the world.
void Renderer::Impl::gather_overlay(const Scene& s) {
  canvas_order(s, canvas_objs);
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
  for (int part = 0; part < 2; ++part) take(nullptr, Entry::Focus, part);
  for (int part = 0; part < Overlay::kMax; ++part) take(nullptr, Entry::Rect, part);
  retire(old_entries);
}

void Renderer::Impl::retire(std::vector<std::unique_ptr<Entry>>& left) {
  for (auto& e : left)
    if (e) {
      damage.add(e->bounds);
      if (e->bounds.w > 0 && e->bounds.h > 0) stats.moved = true;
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
  if (e.touched) return;
  e.touched = true;
  touched.push_back(&e);
}

// o has come into the world: its entry goes where it draws.
void Renderer::Impl::add_world(const Object* o) {
  std::unique_ptr<Entry> made = reuse(o, Entry::World, 0);
  Entry* e = made.get();
  auto at = std::lower_bound(world.begin(), world.end(), e,
                             [](const std::unique_ptr<Entry>& a, const Entry* b) { return render::drawn_before(a.get(), b); });
  world.insert(at, std::move(made));
  size_t i = size_t(o->scene_index);
  if (i >= entry_of.size()) entry_of.resize(i + 1, nullptr);
  entry_of[i] = e;
  touch(*e);
}

// Its object has left the world: its pixels are drawn again without it.
void Renderer::Impl::remove_world(Entry& e) {
  damage.add(e.bounds);
  stats.moved = true;
  grid.remove(e);
  size_t i = size_t(e.key_index);
  if (i < entry_of.size() && entry_of[i] == &e) entry_of[i] = nullptr;
  auto at = std::lower_bound(world.begin(), world.end(), &e,
                             [](const std::unique_ptr<Entry>& a, const Entry* b) { return render::drawn_before(a.get(), b); });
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
    if (!c.obj) return false;
    if (c.tree) {
      tree = true;
      sync_tree(s, c.obj);
    } else if (Entry* e = world_entry(c.obj)) {
      touch(*e);
    }
  }
  if (tree) gather_overlay(s);
  return true;
}

}  // namespace pf
