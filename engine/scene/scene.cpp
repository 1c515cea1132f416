/*
 * Loads scenes from JSON, keeps their objects, components and materials, and makes copies at three
 * scales: a template, a live object tree, and a whole scene that has not been played yet. Loading
 * goes from file to text to ParsedScene, which a Builder then turns into objects; templates keep
 * that parse alive for later copies. Copying leans on the type registry: assign carries over a
 * whole component, while the registered fields show which references must be turned towards the
 * copy. Objects and components are owned by append-only lists here, and an object's index in its
 * list identifies it when a scene is copied.
 */
#include "engine/scene/scene.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/file_read.h"
#include "engine/core/numparse.h"
#include "engine/core/paths.h"
#include "engine/scene/registry.h"
#include "engine/scene/load/build.h"
#include "engine/scene/value.h"

namespace pf {

// ---------------------------------------------------------------- Scene

Scene::~Scene() = default;

uint64_t Scene::next_serial() {
  // One counter serves all scenes; the first call returns 1.
  static uint64_t n = 0;
  return ++n;
}

void Scene::watch_changes() const {
  // The ring is allocated only when somebody first watches; until then note_change returns at once
  // and costs nothing.
  if (changes_.empty()) changes_.resize(kChanges, Change{nullptr, true});
}

// Records a change in a ring of kChanges slots. An object's change_seq_ is one more than the
// position of its latest entry, so 0 means none: an entry at position 5 leaves 6 in the object,
// and the next call gets 5 back by subtracting one. A null object has no such mark and gets a new
// entry each time.
void Scene::note_change(Object* o, bool tree) {
  if (changes_.empty()) return;
  if (o && o->change_seq_ > 0) {
    uint64_t at = o->change_seq_ - 1;
    if (at >= changes_read_ && changes_kept(at)) {
      // Still to be read by everyone: noted already.
      if (tree) changes_[at % kChanges].tree = true;
      return;
    }
  }
  // The position keeps counting and only the slot wraps, so a full ring overwrites its oldest
  // entry.
  changes_[changes_end_ % kChanges] = {o, tree};
  ++changes_end_;
  if (o) o->change_seq_ = changes_end_;
}

void Material::set_bounciness(float b) {
  // An unchanged value returns early, and the owner is told only of real changes.
  if (b == bounciness) return;
  bounciness = b;
  if (scene && scene->owner()) scene->owner()->material_changed(*this);
}

// Walks down one level per path part. For "a/b" the first turn compares one character from
// position 0 among the roots, the second one character from position 2 among the children of "a".
// The first existing match on each level is final: if that "a" has no "b", a second "a" beside it
// is not tried.
Object* Scene::find(const std::string& path) const {
  Object* o = nullptr;
  size_t start = 0;
  const std::vector<Object*>* level = &roots_;
  while (true) {
    size_t slash = path.find('/', start);
    size_t len = (slash == std::string::npos ? path.size() : slash) - start;
    o = nullptr;
    for (Object* c : *level)
      if (c->exists() && c->name.size() == len && path.compare(start, len, c->name) == 0) {
        o = c;
        break;
      }
    if (!o || slash == std::string::npos) return o;
    level = &o->children();
    start = slash + 1;
  }
}

Component* Scene::first_component(const std::string& type, int index) const {
  for (Component* c : components_)
    if (!c->removed && c->type().name == type && index-- == 0) return c;
  return nullptr;
}

int Scene::count(const std::string& type) const {
  int n = 0;
  // Stricter than first_component: components also drop out of the count once their object is gone
  // or has been asked to go.
  for (Component* c : components_)
    if (!c->removed && c->object().exists() && !c->object().destroy_requested() && c->type().name == type) ++n;
  return n;
}

Material* Scene::material(const std::string& name) {
  auto& m = materials_[name];
  // Made at first mention with default values, so a material can be asked for before anything
  // describes it. Its scene pointer is what lets set_bounciness reach the owner.
  if (!m) {
    m = std::make_unique<Material>();
    m->name = name;
    m->scene = this;
  }
  return m.get();
}

const Template* Scene::find_template(const std::string& name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : &it->second;
}

Object* Scene::main_camera() const {
  // With several active cameras, the one made first wins.
  for (auto& o : objects_)
    if (o->camera && o->exists() && o->active()) return o.get();
  return nullptr;
}

bool Scene::placed(const Object& o) const {
  // The scene is checked first because an index means something only within its own scene. With
  // placed_ at 40, index 39 counts as placed and 40 does not.
  return &o.scene() == this && o.scene_index >= 0 && size_t(o.scene_index) < placed_;
}

Object* Scene::create_object(Object* parent) {
  objects_.push_back(std::make_unique<Object>(this));
  Object* o = objects_.back().get();
  // Must stay equal to the object's place in objects_: placed() and copy_built() both rely on it.
  o->scene_index = int(objects_.size()) - 1;
  structure_changed(o);
  if (parent) {
    parent->attach(o);
    o->set_ui(parent->ui);
  } else if (!detached_) {
    // A parentless object made while detached is owned by objects_ but left out of the roots, so
    // find() cannot reach it.
    roots_.push_back(o);
  }
  return o;
}

void Scene::recycle(Object& root) {
  // Only roots that instantiate built carry a pool name. The children stay attached and return
  // with the root, so the root alone is queued.
  if (!root.pool) return;
  auto it = pools_.find(*root.pool);
  if (it == pools_.end() || !it->second.usable) return;
  it->second.idle.push_back(&root);
}

void Scene::relink(Object& root, Object* parent) {
  structure_changed(&root);
  if (parent) {
    parent->attach(&root);
  } else {
    // Appended without looking for an earlier entry, so the root must not be in the list already.
    roots_.push_back(&root);
  }
}

// Makes a component by type name and binds it to its object before the object lists it. An unknown
// type gives null and leaves the scene untouched.
Component* Scene::add_component(Object& o, const std::string& type) {
  const TypeInfo* t = Registry::get().find(type);
  if (!t) return nullptr;
  owned_.push_back(t->make());
  Component* c = owned_.back().get();
  c->bind(&o, t);
  o.add_component(c);
  // A detached component is owned and attached to its object but enters neither the scene order
  // nor the list waiting to start.
  if (!detached_) {
    components_.push_back(c);
    unstarted_.push_back(c);
  }
  return c;
}

// Drops removed components from the scene order while the rest keep their relative order. The
// components themselves stay in owned_, so pointers to them remain valid. With nothing to drop it
// returns before steps_changed.
void Scene::compact_components() {
  auto gone = std::remove_if(components_.begin(), components_.end(), [](Component* c) { return c->removed; });
  if (gone == components_.end()) return;
  components_.erase(gone, components_.end());
  steps_changed();  // the frame's lists hold places in this order
}

// ---------------------------------------------------------------- loading

std::shared_ptr<const ParsedScene> parse_scene_text(const std::string& text, const std::string& file) {
  // Must be held by a shared_ptr, because build_scene calls shared_from_this on it.
  auto parsed = std::make_shared<ParsedScene>();
  parsed->doc = parse_scene_json(text, file);
  parsed->file = file;
  auto ts = parsed->doc.find("templates");
  if (ts != parsed->doc.end() && ts->is_object()) parsed->templates.expand(*ts);
  // Sized once, as templates keep pointers to single elements. Each element refers back to the
  // parse by plain pointer, so the parse does not keep itself alive.
  parsed->template_data.resize(size_t(parsed->templates.size()));
  for (int i = 0; i < parsed->templates.size(); ++i) parsed->template_data[size_t(i)] = {parsed.get(), i};
  return parsed;
}

std::unique_ptr<Scene> build_scene(const ParsedScene& parsed, const std::string& scene_name) {
  // The scene's templates keep the parsed file alive for the copies made in play.
  std::shared_ptr<const ParsedScene> keep = parsed.shared_from_this();
  const Json& doc = parsed.doc;
  const std::string& file = parsed.file;
  auto scene = std::make_unique<Scene>(scene_name);
  Builder b(*scene, parsed, file);
  // Turns a value reader's std::invalid_argument into a failure that names the place in the file.
  // Other exceptions pass through.
  auto guard = [&](const std::string& where, auto&& f) {
    try {
      f();
    } catch (const std::invalid_argument& e) {
      b.fail(where, e.what());
    }
  };
  // Settings and materials are read in this pass, then templates are added and objects built last,
  // whatever order the keys have in the file.
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string& k = it.key();
    const Json& v = *it;
    if (k == "objects" || k == "templates") continue;
    if (k == "scene" || k == "comment") {
      if (!v.is_string()) b.fail("field '" + k + "'", "expected string");
    } else if (k == "music") {
      guard("field 'music'", [&] { scene->music = asset_name(v, "expected sound name"); });
    } else if (k == "click_sound") {
      guard("field 'click_sound'", [&] { scene->click_sound = asset_name(v, "expected sound name"); });
    } else if (k == "gravity") {
      guard("field 'gravity'", [&] { scene->gravity = read_gravity(v); });
    } else if (k == "walk_buttons") {
      if (!v.is_boolean()) b.fail("field 'walk_buttons'", "expected boolean");
      scene->walk_buttons = v.get<bool>();
    } else if (k == "materials") {
      if (!v.is_object()) b.fail("field 'materials'", "expected object of materials");
      for (auto m = v.begin(); m != v.end(); ++m) guard("material '" + m.key() + "'", [&] { read_material(*m, *scene->material(m.key())); });
    } else {
      b.fail("field '" + k + "'", "unknown field (a scene has objects, templates, materials, music, gravity, walk_buttons)");
    }
  }
  auto ts = doc.find("templates");
  if (ts != doc.end()) {
    if (!ts->is_object()) b.fail("field 'templates'", "expected object of name: object");
    // The shared_ptr points at one template's data but shares ownership of the whole parse, so a
    // single surviving template keeps the entire document in memory.
    for (int i = 0; i < parsed.templates.size(); ++i)
      scene->add_template({parsed.templates.at(i).name, std::shared_ptr<const TemplateData>(keep, &parsed.template_data[size_t(i)])});
  }
  auto os = doc.find("objects");
  if (os != doc.end()) {
    if (!os->is_array()) b.fail("field 'objects'", "expected list");
    if (os->size() > kMaxChildren) b.fail("field 'objects'", "more than " + std::to_string(kMaxChildren) + " top-level objects");
    for (const Json& od : *os) b.build_top(od);
  }
  b.finish();
  // Build each template once, aside, so that a bad one fails the load rather than a later copy.
  Scene trial(scene_name);
  // All templates go in before the first trial build, so their order in the file does not matter
  // to a lookup by name.
  for (int i = 0; i < parsed.templates.size(); ++i) trial.add_template(*scene->find_template(parsed.templates.at(i).name));
  size_t objects = b.objects_made(), bytes = b.bytes_built();
  // The templates' colliders and bodies (each once) count with the scene's: the file holds no more
  // than the physics does. Copies made in play past that are left out by the physics itself.
  size_t colliders = b.colliders_made(), bodies = b.bodies_made(), body_colliders = b.body_colliders_made();
  // One check is shared by all trial builds; copies made in play are built without it.
  TemplateCheck check;
  for (int i = 0; i < parsed.templates.size(); ++i) {
    Builder tb(trial, parsed, file + ": template '" + parsed.templates.at(i).name + "'");
    // The builder starts from the totals so far and hands back new ones: after a scene of 100
    // objects, a template of 5 leaves 105 for the next template to start from.
    tb.add_made(objects, bytes);
    tb.add_physics(colliders, bodies, body_colliders);
    tb.build_template(i, nullptr, &check);
    // Resolved against the real scene, as the trial one holds none of the objects the file places.
    tb.resolve(*scene);
    objects = tb.objects_made();
    bytes = tb.bytes_built();
    colliders = tb.colliders_made();
    bodies = tb.bodies_made();
    body_colliders = tb.body_colliders_made();
  }
  return scene;
}

std::unique_ptr<Scene> load_scene_text(const std::string& text, const std::string& file, const std::string& scene_name) {
  // The temporary parse lives until build_scene returns; after that only the scene's templates
  // hold it, and without templates it is freed here.
  return build_scene(*parse_scene_text(text, file), scene_name);
}


std::unique_ptr<Scene> load_scene_file(const std::string& file, const std::string& scene_name) {
  // Checked first because the messages below print the path unquoted.
  if (has_control_chars(file)) throw SceneError(quote_input(file) + ": scene paths may not hold control characters");
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) throw SceneError(file + ": no such scene file");
  if (!S_ISREG(st.st_mode)) throw SceneError(file + ": not a regular file");
  // The size is checked before reading, so an oversized file is refused without being loaded.
  // Exactly kMaxFileBytes still passes.
  if (size_t(st.st_size) > kMaxFileBytes) throw SceneError(file + ": larger than 32 MiB");
  std::string text;
  if (!read_file(file, text)) throw SceneError(file + ": cannot be read");
  return load_scene_text(text, file, scene_name);
}

namespace {
std::vector<std::string> g_dirs_override;
}

// An empty list ends the override, since scene_dirs() then falls back to the normal search.
void override_scene_dirs(std::vector<std::string> dirs) { g_dirs_override = std::move(dirs); }

std::vector<std::string> scene_dirs() {
  if (!g_dirs_override.empty()) return g_dirs_override;
  return scene_search_dirs();
}

std::string find_scene_file(const std::string& name) {
  if (has_control_chars(name)) return "";
  struct stat st {};
  // Without a slash, and not a dot name, the joined path names an entry directly in a search
  // directory. Directories are tried in order and the first regular file wins.
  bool plain = !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
  if (plain) {
    for (auto& d : scene_dirs()) {
      std::string f = d + "/" + name + ".json";
      if (stat(f.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return f;
    }
  }
  // A path to a scene file (the console and tools may name one).
  if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0 && stat(name.c_str(), &st) == 0 &&
      S_ISREG(st.st_mode))
    return name;
  return "";
}

namespace {

// Every object reference a component's fields hold, each handed to `f` to be changed.
template <class F>
void for_each_reference(Component& c, F&& f) {
  // Sees registered fields only, so a component's unregistered object pointer is not redirected by
  // any copy. Template pointers are not visited either.
  for (const FieldInfo& fi : c.type().fields) {
    if (fi.kind == Kind::Object) f(*static_cast<Object**>(fi.addr(c)));
    else if (fi.kind == Kind::ObjectList)
      for (Object*& r : *static_cast<std::vector<Object*>*>(fi.addr(c))) f(r);
  }
}

// Parent first, then each child's whole subtree: a root with children a and c, where a holds b,
// gives root, a, b, c. Trees of equal shape therefore put matching objects at equal indices, which
// revive depends on.
void preorder(Object* o, std::vector<Object*>& out) {
  out.push_back(o);
  for (Object* c : o->children()) preorder(c, out);
}

// The same objects and components, in the same places, as the template's fresh build.
bool same_shape(const Object& a, const Object& b) {
  // Revive pairs objects and components by index alone, so counts and types must agree at every
  // level. Types compare by address because the registry holds one TypeInfo per name. Names and
  // other state are not compared, since revive overwrites them.
  if (a.children().size() != b.children().size() || a.components().size() != b.components().size()) return false;
  for (size_t i = 0; i < a.components().size(); ++i)
    if (&a.components()[i]->type() != &b.components()[i]->type()) return false;
  for (size_t i = 0; i < a.children().size(); ++i)
    if (!same_shape(*a.children()[i], *b.children()[i])) return false;
  return true;
}

void build_fresh(Scene& scene, const Template& t, Scene::Pool& p) {
  // While detached, the reference build stays out of the roots, the scene order and the start
  // list, so it is never played itself.
  scene.set_detached(true);
  try {
    Builder b(scene, *t.data->parsed, t.data->parsed->file + ": template '" + t.name + "'");
    p.fresh = b.build_template(t.data->id, nullptr);
    b.resolve(scene);
  } catch (...) {
    // Detached mode must end on failure as well, or objects made later would be left out of play.
    scene.set_detached(false);
    throw;
  }
  scene.set_detached(false);
  preorder(p.fresh, p.fresh_order);
  for (Object* o : p.fresh_order)
    for (Component* c : o->components())
      if (!c->type().assign) p.usable = false;
  p.scratch.reserve(p.fresh_order.size());
}

// Gives a destroyed copy the fresh build's state and puts it back into play.
void revive(Scene& scene, Scene::Pool& p, Object& root, Object* parent) {
  // The whole copy is listed before any state is written, so a reference can be turned towards an
  // object later in the order. The caller has checked same_shape, hence the unchecked indexing
  // below.
  p.scratch.clear();
  preorder(&root, p.scratch);
  for (size_t i = 0; i < p.scratch.size(); ++i) {
    Object& to = *p.scratch[i];
    const Object& from = *p.fresh_order[i];
    to.copy_state_from(from);
    for (size_t k = 0; k < to.components().size(); ++k) {
      Component* c = to.components()[k];
      const Component* f = from.components()[k];
      const TypeInfo* type = &c->type();
      type->assign(*c, *f);
      // After assign, because that copies the whole component from the fresh build; bind ties it
      // to this object again.
      c->bind(&to, type);
      // Cleared so that a recycled component begins again like a newly made one.
      c->awoken = c->started = c->removed = false;
      // References into the template follow the copy.
      for_each_reference(*c, [&](Object*& r) {
        // A reference to fresh_order[2] becomes scratch[2]. One that matches nothing, such as null
        // or an object outside the template, stays as it is.
        for (size_t j = 0; j < p.fresh_order.size(); ++j)
          if (r == p.fresh_order[j]) {
            r = p.scratch[j];
            return;
          }
      });
      scene.add_to_frame(c);
    }
  }
  scene.relink(root, parent);
  if (parent) root.set_ui(parent->ui);
}

}  // namespace

// Makes a copy of a template, reusing a destroyed one if possible. The first call for a name also
// builds the pool's untouched reference copy. Returns null when the owner allows no more copies,
// so callers must check.
Object* Scene::instantiate(const Template& t, Vec3 pos, Quat rot, Object* parent) {
  if (owner_ && !owner_->may_copy()) return nullptr;
  Scene* scene = this;
  Scene::Pool& p = pool(t.name);
  if (!p.fresh) build_fresh(*scene, t, p);
  Object* root = nullptr;
  while (p.usable && !p.idle.empty() && !root) {
    Object* r = p.idle.back();
    // Taken out before the shape test: a copy whose children or components changed in play leaves
    // the pool for good, and the next one is tried.
    p.idle.pop_back();
    if (same_shape(*r, *p.fresh)) {
      revive(*scene, p, *r, parent);
      root = r;
    }
  }
  if (!root) {
    Builder b(*scene, *t.data->parsed, t.data->parsed->file + ": template '" + t.name + "'");
    root = b.build_template(t.data->id, parent);
    b.resolve(*scene);
    // Points at the name kept in this scene's own template table, so t must be known here under
    // its name. Recycle uses it to find the pool again.
    root->pool = &scene->find_template(t.name)->name;
  }
  root->set_position(pos);
  root->set_rotation(rot);
  // Reported last, once the copy is linked and stands at its final place.
  if (root->active() && owner_) owner_->object_activated(*root);
  return root;
}

namespace {
void copy_field(void* to, const void* from, Kind k) {
  // The casts trust k, so both addresses must come from fields of that kind. Strings and lists are
  // copied in full, object pointers as they stand; clone redirects those afterwards. A new Kind
  // needs a case here, or clones silently lose its fields.
  switch (k) {
    case Kind::Bool: *static_cast<bool*>(to) = *static_cast<const bool*>(from); break;
    case Kind::Int: *static_cast<int32_t*>(to) = *static_cast<const int32_t*>(from); break;
    case Kind::Float: *static_cast<float*>(to) = *static_cast<const float*>(from); break;
    case Kind::String: *static_cast<std::string*>(to) = *static_cast<const std::string*>(from); break;
    case Kind::Object: *static_cast<Object**>(to) = *static_cast<Object* const*>(from); break;
    case Kind::Sprite: *static_cast<Sprite*>(to) = *static_cast<const Sprite*>(from); break;
    case Kind::Template: *static_cast<const Template**>(to) = *static_cast<const Template* const*>(from); break;
    case Kind::Color: *static_cast<Color*>(to) = *static_cast<const Color*>(from); break;
    case Kind::ColorList:
      *static_cast<std::vector<Color>*>(to) = *static_cast<const std::vector<Color>*>(from);
      break;
    case Kind::Vec3: *static_cast<Vec3*>(to) = *static_cast<const Vec3*>(from); break;
    case Kind::ObjectList:
      *static_cast<std::vector<Object*>*>(to) = *static_cast<const std::vector<Object*>*>(from);
      break;
  }
}

Object* clone_tree(Scene& scene, const Object& src, Object* parent, std::map<const Object*, Object*>& made,
                   std::vector<Component*>& comps) {
  Object* o = scene.create_object(parent);
  // Noted for each object so that clone can redirect references once the whole tree exists; a
  // field may point to an object not copied yet.
  made[&src] = o;
  o->copy_state_from(src);
  for (Component* c : src.components()) {
    if (c->removed) continue;
    Component* n = scene.add_component(*o, c->type().name);
    if (!n) continue;
    n->set_enabled(c->enabled());
    // Only registered fields carry over, unlike assign, which takes every member. Other state
    // starts as the constructor leaves it.
    for (const FieldInfo& f : c->type().fields) copy_field(f.addr(*n), f.addr(*c), f.kind);
    comps.push_back(n);
  }
  for (Object* ch : src.children())
    if (ch->exists()) clone_tree(scene, *ch, o, made, comps);
  return o;
}
}  // namespace

Object* Scene::clone(const Object& src, Vec3 pos, Quat rot, Object* parent) {
  if (!src.exists() || (owner_ && !owner_->may_copy())) return nullptr;
  std::map<const Object*, Object*> made;
  std::vector<Component*> comps;
  Object* root = clone_tree(*this, src, parent, made, comps);
  // References into the copied tree follow the copy.
  for (Component* c : comps)
    for_each_reference(*c, [&](Object*& r) {
      // Objects outside the copied tree, and null, are not in the map, so those references stay
      // unchanged.
      auto it = made.find(r);
      if (it != made.end()) r = it->second;
    });
  root->set_position(pos);
  root->set_rotation(rot);
  if (root->active() && owner_) owner_->object_activated(*root);
  return root;
}

// ---------------------------------------------------------------- copying a built scene

namespace {
// A built scene's objects are what the file made, nothing else: all of it can be copied.
bool copyable_as_built(const Object& o) {
  // Any of these marks an object that has something beyond its file description, and makes
  // copy_built give up.
  return !o.physics_body && !o.pool && (!o.button || o.button->handlers.empty());
}
}  // namespace

// Duplicates a freshly built scene without building it from the file again. Returns null as soon
// as something shows the scene has an owner, has pools or watchers, or has components that left
// the start list, so callers need another way to get a scene. A copy abandoned halfway is freed
// with its unique_ptr.
std::unique_ptr<Scene> Scene::copy_built() const {
  if (owner_ || detached_ || !pools_.empty() || !changes_.empty() ||
      unstarted_.size() != components_.size() || owned_.size() != components_.size())
    return nullptr;
  auto s = std::make_unique<Scene>(name_);
  s->music = music;
  s->click_sound = click_sound;
  s->gravity = gravity;
  s->display_offset = display_offset;
  s->display_zoom = display_zoom;
  s->display_slowdown = display_slowdown;
  s->walk_buttons = walk_buttons;
  s->steer_keys = steer_keys;
  for (const auto& [n, m] : materials_) {
    Material* c = s->material(n);
    c->bounciness = m->bounciness;
    c->friction = m->friction;
  }
  s->templates_ = templates_;
  // Translates by index: object 7 here becomes object 7 of the copy. Null and objects of another
  // scene give null.
  auto obj = [&](const Object* o) -> Object* {
    if (!o) return nullptr;
    size_t i = size_t(o->scene_index);
    return &o->scene() == this && i < s->objects_.size() ? s->objects_[i].get() : nullptr;
  };
  s->objects_.reserve(objects_.size());
  // All objects are made empty first and filled in further down, since parents, children and
  // components may refer to objects that come later.
  for (size_t i = 0; i < objects_.size(); ++i) {
    const Object& f = *objects_[i];
    if (f.scene_index != int(i) || !copyable_as_built(f)) return nullptr;
    s->objects_.push_back(std::make_unique<Object>(s.get()));
    s->objects_.back()->scene_index = int(i);
  }
  // Components in the order they were made, which is the scene order (checked below).
  s->owned_.reserve(owned_.size());
  s->components_.reserve(components_.size());
  for (size_t i = 0; i < owned_.size(); ++i) {
    const Component& c = *owned_[i];
    // The three lists must hold the same components in the same order, so that one index serves
    // them all and the copy can start from a single order.
    if (components_[i] != &c || unstarted_[i] != &c || !c.type().assign) return nullptr;
    const TypeInfo* t = &c.type();
    s->owned_.push_back(t->make());
    Component& n = *s->owned_.back();
    t->assign(n, c);
    // After assign, so that the component ends up bound to the copy's object and not the
    // original's.
    n.bind(obj(&c.object()), t);
    s->components_.push_back(&n);
  }
  s->unstarted_ = s->components_;
  // Which copy a component of this scene became: components are made object by object, so an
  // object's components are found by their place in `owned_`.
  std::vector<const Component*> sorted(components_.begin(), components_.end());
  // Sorted by address for binary search. If A was made before B but lies at a higher address,
  // sorted is B, A and copy_of holds the copy of B, then that of A.
  std::sort(sorted.begin(), sorted.end());
  std::vector<Component*> copy_of(sorted.size());
  for (size_t i = 0; i < owned_.size(); ++i)
    copy_of[size_t(std::lower_bound(sorted.begin(), sorted.end(), owned_[i].get()) - sorted.begin())] = s->owned_[i].get();
  // Expects a component of this scene, as the search result is used without comparing it.
  auto comp = [&](const Component* c) {
    return copy_of[size_t(std::lower_bound(sorted.begin(), sorted.end(), c) - sorted.begin())];
  };
  // Members are written directly, not through setters or attach, so versions and flags arrive
  // exactly as they were. A member newly added to Object must be added here too, or copies will
  // lack it.
  for (size_t i = 0; i < objects_.size(); ++i) {
    const Object& f = *objects_[i];
    Object& o = *s->objects_[i];
    o.name = f.name;
    o.tag = f.tag;
    o.parent_ = obj(f.parent_);
    o.children_.reserve(f.children_.size());
    for (Object* ch : f.children_) o.children_.push_back(obj(ch));
    o.components_.reserve(f.components_.size());
    for (Component* c : f.components_) o.components_.push_back(comp(c));
    o.active_self_ = f.active_self_;
    o.destroyed_ = f.destroyed_;
    o.active_here_ = f.active_here_;
    o.destroy_requested_ = f.destroy_requested_;
    o.local_pos_ = f.local_pos_;
    o.local_rot_ = f.local_rot_;
    o.local_scale_ = f.local_scale_;
    o.transform_version_ = f.transform_version_;
    o.shake = f.shake;
    o.sprite_ = f.sprite_;
    o.color_ = f.color_;
    o.size_ = f.size_;
    o.layer_ = f.layer_;
    o.order_ = f.order_;
    o.ui_ = f.ui_;
    o.modal = f.modal;
    o.passthrough = f.passthrough;
    // Optional parts are owned by their object, so each copy gets its own instance.
    if (f.text) o.text = std::make_unique<TextWidget>(*f.text);
    if (f.button) o.button = std::make_unique<ButtonWidget>(*f.button);
    if (f.camera) o.camera = std::make_unique<CameraData>(*f.camera);
    o.sound = f.sound;
    o.sound_loop = f.sound_loop;
    if (f.body) o.body = std::make_unique<BodyDef>(*f.body);
    o.colliders = f.colliders;
    for (ColliderDef& c : o.colliders) c.resolved = nullptr;  // looked up again in the copy
    o.transform_dirty = f.transform_dirty;
  }
  s->roots_.reserve(roots_.size());
  for (Object* r : roots_) s->roots_.push_back(obj(r));
  // References follow the copies: objects to theirs, templates to the copy's of the same name.
  for (Component* n : s->components_) {
    // Assign left these pointing at the original's objects. A reference to something outside this
    // scene becomes null.
    for_each_reference(*n, [&](Object*& r) { r = obj(r); });
    for (const FieldInfo& fi : n->type().fields)
      if (fi.kind == Kind::Template) {
        const Template*& t = *static_cast<const Template**>(fi.addr(*n));
        if (t) t = s->find_template(t->name);
      }
  }
  // Indices are the same in both scenes, so placed() gives the same answer for an object and its
  // copy.
  s->placed_ = placed_;
  s->structure_version_ = structure_version_;
  s->steps_version_ = steps_version_;
  return s;
}

}  // namespace pf
