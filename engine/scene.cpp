/*
 * Turns scene JSON into a tree of live objects, and makes further copies of objects while the game
 * runs. Text is checked and parsed into a ParsedScene, from which build_scene makes a Scene; a
 * Builder walks the JSON, creates each parent before its children, and holds back object
 * references, button bindings and named parents until the objects they name exist. Templates stay
 * as JSON and go through the same Builder again in instantiate, which first tries to revive a
 * recycled copy from the template's pool. clone instead copies a live tree field by field. Bad
 * input surfaces as a SceneError that names the file and the place.
 */
#include "engine/scene.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/numparse.h"
#include "engine/paths.h"
#include "engine/registry.h"
#include "engine/value.h"

namespace pf {
using nlohmann::json;

// A template is kept as JSON because expand merges its keys into other entries before anything is
// built. The file name is kept so that builds made long after loading can still say where the
// template came from.
struct TemplateData {
  json def;
  std::string file;
};

// ---------------------------------------------------------------- Scene

Scene::~Scene() = default;

// An unchanged value returns early, so physics is told only of real changes. Without an engine the
// value is just stored.
void Material::set_bounciness(float b) {
  if (b == bounciness) return;
  bounciness = b;
  if (Engine::exists()) Engine::current().physics().material_changed(*this);
}

// Goes down one name per level, comparing each part of the path in place. The first existing
// sibling with a matching name is taken and there is no going back: if two roots are called "a"
// and only the second has a child "b", "a/b" finds nothing.
Object* Scene::find(const std::string& path) const {
  Object* o = nullptr;
  size_t start = 0;
  const std::vector<Object*>* level = &roots_;
  while (true) {
    size_t slash = path.find('/', start);
    // For "hud/score" the first round has start 0, slash 3 and len 3; the second has start 4, no
    // slash, and len 9 - 4 = 5.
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

// The index is counted down only on a match, since it stands last in the condition: 0 gives the
// first component of the type, 1 the second. Only the component's own removed flag is tested,
// while count also leaves out objects that are gone or about to go, so the two can disagree.
Component* Scene::first_component(const std::string& type, int index) const {
  for (Component* c : components_)
    if (!c->removed && c->type().name == type && index-- == 0) return c;
  return nullptr;
}

int Scene::count(const std::string& type) const {
  int n = 0;
  for (Component* c : components_)
    if (!c->removed && c->object().exists() && !c->object().destroy_requested() && c->type().name == type) ++n;
  return n;
}

// Makes the material on first request, so the result is never null and an unknown name yields one
// with default values. Each material sits behind its own pointer, so the address handed out stays
// good when more are added.
Material* Scene::material(const std::string& name) {
  auto& m = materials_[name];
  if (!m) {
    m = std::make_unique<Material>();
    m->name = name;
  }
  return m.get();
}

// The pointer leads into the scene's own container. instantiate stores the address of the name
// found through it in each root it builds, so entries must stay in place while such objects live.
const Template* Scene::find_template(const std::string& name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : &it->second;
}

// Goes by creation order, so of several active cameras the one made first wins.
Object* Scene::main_camera() const {
  for (auto& o : objects_)
    if (o->camera && o->exists() && o->active()) return o.get();
  return nullptr;
}

// The scene owns the object through objects_, and scene_index is its position there. An object
// made without a parent while the scene is detached joins no root list, so find cannot reach it.
// The parent's ui flag is taken over here, before the Builder reads a "ui" key that may replace
// it.
Object* Scene::create_object(Object* parent) {
  structure_changed();
  objects_.push_back(std::make_unique<Object>(this));
  Object* o = objects_.back().get();
  o->scene_index = int(objects_.size()) - 1;
  if (parent) {
    parent->attach(o);
    o->ui = parent->ui;
  } else if (!detached_) {
    roots_.push_back(o);
  }
  return o;
}

// Takes a dead copy back for reuse. Only roots with a pool name qualify, and only while the pool
// is usable. Nothing here looks for duplicates, so a root must be handed in once per death, or two
// later copies would share it.
void Scene::recycle(Object& root) {
  if (!root.pool) return;
  auto it = pools_.find(*root.pool);
  if (it == pools_.end() || !it->second.usable) return;
  it->second.idle.push_back(&root);
}

// Puts a revived root back into the tree, the part of create_object that an existing object still
// needs. The root must be in no child or root list when this is called, or it would be listed
// twice.
void Scene::relink(Object& root, Object* parent) {
  structure_changed();
  if (parent) {
    parent->attach(&root);
  } else {
    roots_.push_back(&root);
  }
}

// Gives null for an unregistered type, before anything is made. owned_ keeps the component in
// memory; components_ and unstarted_ are the lists of those in play, and a detached build stays
// out of both, so its components are not queued to start.
Component* Scene::add_component(Object& o, const std::string& type) {
  const TypeInfo* t = Registry::get().find(type);
  if (!t) return nullptr;
  owned_.push_back(t->make());
  Component* c = owned_.back().get();
  c->bind(&o, t);
  o.add_component(c);
  if (!detached_) {
    components_.push_back(c);
    unstarted_.push_back(c);
  }
  return c;
}

// Drops removed components from the list in play and keeps the order of the rest. Their memory
// stays in owned_, which is why a recycled object can have the same components put back by revive.
void Scene::compact_components() {
  components_.erase(std::remove_if(components_.begin(), components_.end(), [](Component* c) { return c->removed; }),
                    components_.end());
}

// ---------------------------------------------------------------- loading

namespace {

// Counts levels of objects, not of JSON: templates nested through other templates can go deep
// although each definition in the text is shallow.
constexpr int kMaxDepth = 64;
constexpr size_t kMaxFileBytes = 32u << 20;
constexpr size_t kMaxNameBytes = 256;
constexpr size_t kMaxObjects = 100000;
// Limits the nesting of the text itself and is checked before the parser runs.
constexpr int kMaxJsonDepth = 256;

// Where the text nests arrays and objects deeper than kMaxJsonDepth (outside strings), or npos.
size_t too_deep(const std::string& text) {
  // Only nesting is judged here. A stray closing bracket takes the depth below zero without
  // complaint and is left for the parser to report.
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      // Skips the character after a backslash, so an escaped quote does not end the string and
      // brackets after it are not counted.
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // The position returned is that of the opening bracket that goes one level too far, the
      // 257th open at once.
      if (++depth > kMaxJsonDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string::npos;
}

std::string location(const std::string& text, size_t byte) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// Throws a plain invalid_argument, as the build_ helpers for text, body and collider do; guard_at
// around the field adds the file and the object.
BodyType body_type(const std::string& s) {
  if (s == "dynamic") return BodyType::Dynamic;
  if (s == "kinematic") return BodyType::Kinematic;
  if (s == "static") return BodyType::Static;
  throw std::invalid_argument("body type must be dynamic, kinematic or static, not '" + s + "'");
}

// The state of one build. build fills refs, buttons and flat_parents as it goes, and the objects
// are not complete until finish (a whole scene) or resolve (a template) has worked through those
// lists.
struct Builder {
  Scene& scene;
  std::string file;
  // An object reference waiting for its target. The JSON value is a copy because the original may
  // lie in a merged template definition that is gone once build returns; the place is worked out
  // now because it cannot be rebuilt from the component later.
  struct Ref {
    Component* c;
    const FieldInfo* f;
    json value;
    // The root of the template being built, or null for an ordinary scene object; assign_slot gets
    // it along with the scene when it resolves the value.
    Object* base;
    std::string where;
  };
  std::vector<Ref> refs;
  std::vector<std::pair<Object*, json>> buttons;
  std::vector<std::pair<Object*, std::string>> flat_parents;
  // Templates expanded on the way from the root to the object being built: a template met again
  // below itself would copy itself for ever.
  std::set<std::string> expanding;
  size_t objects_made = 0;  // against templates that multiply (each copying another twice, ...)

  [[noreturn]] void fail(const std::string& where, const std::string& what) const {
    throw SceneError(file + ": " + (where.empty() ? "" : where + ": ") + what);
  }

  static std::string join(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
  }

  // As guard, with the place worked out only when something fails.
  template <class W, class F>
  void guard_at(W&& where, F&& f) {
    // A SceneError already carries its file and place and passes through untouched; caught as a
    // plain exception it would get a second prefix. The place comes as a callable so that the many
    // fields that load well build no strings.
    try {
      f();
    } catch (const SceneError&) {
      throw;
    } catch (const std::exception& e) {
      fail(where(), e.what());
    }
  }

  template <class F>
  void guard(const std::string& where, F&& f) {
    try {
      f();
    } catch (const SceneError&) {
      throw;
    } catch (const std::exception& e) {
      fail(where, e.what());
    }
  }

  // Merges template definitions into `def` (the entry's own keys win). The names expanded join
  // `expanding` and are listed in `added`; the caller takes them out once the object is built.
  json expand(const json& def, const std::string& where, std::vector<std::string>& added) {
    // Follows a chain of templates by recursion, then lays the entry's keys over the result. With
    // a template {"name": "bat", "layer": 2}, the entry {"template": "bat", "layer": 5} becomes
    // {"name": "bat", "layer": 5}. The merge is one level deep: an entry with its own "components"
    // or "children" replaces the template's whole list.
    if (!def.contains("template")) return def;
    const json& tn = def["template"];
    const std::string fw = where + ", field 'template'";
    if (!tn.is_string()) fail(fw, "expected template name");
    std::string name = tn.get<std::string>();
    const Template* t = scene.find_template(name);
    if (!t) fail(fw, "no template '" + name + "' in the scene");
    // The set also holds the templates of the objects above, since their names stay in it until
    // their build ends. That catches a template with a copy of itself among its children, not only
    // a direct chain.
    if (expanding.count(name)) fail(fw, "template '" + name + "' includes itself");
    if (!t->data->def.is_object()) fail(fw, "template '" + name + "' is not a JSON object");
    // Must come before the recursive call, so that a template that leads back here through another
    // one is met in the set.
    expanding.insert(name);
    added.push_back(name);
    json merged = expand(t->data->def, where, added);
    for (auto& [k, v] : def.items())
      if (k != "template") merged[k] = v;
    return merged;
  }

  // Builds one entry and everything below it, in a fixed order: merge the template, create and
  // name the object, then fields, components and children. References are only collected, so the
  // returned object is not ready for use before resolve has run.
  Object* build(const json& def_in, Object* parent, const std::string& parent_where, int depth, Object* base,
                bool in_template) {
    // Where an object is before its name is known.
    const std::string unnamed = parent ? "a child of object '" + parent_where + "'"
                                : in_template ? "the template's root object"
                                              : "an object in 'objects'";
    if (!def_in.is_object()) fail(unnamed, "an object must be a JSON object");
    // A root has depth 0, so 64 levels of children below it are accepted and the next one fails.
    if (depth > kMaxDepth)
      fail("object '" + parent_where + "', field 'children'", "objects nested deeper than " + std::to_string(kMaxDepth));
    if (++objects_made > kMaxObjects)
      fail(unnamed, "more than " + std::to_string(kMaxObjects) + " objects (templates copying each other?)");
    json expanded;
    const json* defp = &def_in;
    std::vector<std::string> added;
    // Takes the names out of the set when build leaves, by return or by exception. They have to
    // stay through the children's builds to catch recursion, and go afterwards so that a sibling
    // may use the same template. It holds a reference to the list because expand fills that only
    // later.
    struct Unexpand {
      std::set<std::string>& set;
      std::vector<std::string>& names;
      ~Unexpand() {
        for (auto& n : names) set.erase(n);
      }
    } unexpand{expanding, added};
    if (def_in.contains("template")) {
      // Name the object by its own entry's name while its template is not known yet.
      std::string own = "object";
      if (def_in.contains("name") && def_in["name"].is_string()) own = def_in["name"].get<std::string>();
      expanded = expand(def_in, "object '" + join(parent ? parent_where : "", own) + "'", added);
      defp = &expanded;
    }
    // Refers either to the caller's entry or to the merged copy, which lives until build returns
    // and so outlasts the children's builds.
    const json& def = *defp;
    std::string name = "object";
    if (def.contains("name")) {
      if (!def["name"].is_string()) fail(unnamed + ", field 'name'", "expected string");
      name = def["name"].get<std::string>();
      if (name.size() > kMaxNameBytes) fail(unnamed + ", field 'name'", "longer than 256 bytes");
      // find splits paths at '/', so an object with one in its name could not be reached.
      if (name.find('/') != std::string::npos) fail(unnamed + ", field 'name'", "'/' is not allowed in names");
    }
    std::string where = "object '" + join(parent ? parent_where : "", name) + "'";
    std::string path = parent ? parent_where + "/" + name : name;
    where = "object '" + path + "'";
    Object* o = scene.create_object(parent);
    // The first object of a template build becomes the base for everything below it. Scene objects
    // pass null down, even where they expand a template by name.
    if (!base) base = in_template ? o : nullptr;
    o->name = name;
    // Named references, not structured bindings: clang 14 cannot capture those in lambdas.
    for (auto& item : def.items()) {
      const std::string& key = item.key();
      const json& v = item.value();
      // These wait until the loop is done. The library visits keys in sorted order, so "children"
      // handled here would come before "ui", and the children would be created before the flag
      // they inherit was set.
      if (key == "name" || key == "children" || key == "components") continue;
      guard_at([&] { return where + ", field '" + key + "'"; }, [&] {
        if (key == "tag") {
          if (!v.is_string()) throw std::invalid_argument("expected string");
          o->tag = v.get<std::string>();
        } else if (key == "active") {
          if (!v.is_boolean()) throw std::invalid_argument("expected boolean");
          o->set_active(v.get<bool>());
        } else if (key == "pos") {
          o->set_local_position(parse_vec3(v));
        } else if (key == "rot") {
          // A single number is a turn about the z axis, the usual case in 2D.
          if (v.is_number()) o->set_local_euler({0, 0, json_float(v)});
          else o->set_local_euler(parse_vec3(v));
        } else if (key == "scale") {
          o->set_local_scale(parse_vec3(v, 1));
        } else if (key == "sprite") {
          if (!v.is_string()) throw std::invalid_argument("expected sprite name");
          o->sprite.name = v.get<std::string>();
        } else if (key == "color") {
          o->color = parse_color(v);
        } else if (key == "size") {
          Vec3 s = parse_vec3(v);
          o->size = {s.x, s.y};
        } else if (key == "layer" || key == "order") {
          if (!v.is_number_integer()) throw std::invalid_argument("expected integer");
          (key == "layer" ? o->layer : o->order) = json_int32(v);
        } else if (key == "ui") {
          if (!v.is_boolean()) throw std::invalid_argument("expected boolean");
          o->ui = v.get<bool>();
        } else if (key == "modal") {
          if (!v.is_boolean()) throw std::invalid_argument("expected boolean");
          o->modal = v.get<bool>();
        } else if (key == "text") {
          build_text(*o, v);
        } else if (key == "button") {
          if (!v.is_object()) throw std::invalid_argument("expected object");
          o->button = std::make_unique<ButtonWidget>();
          buttons.emplace_back(o, v);
        } else if (key == "camera") {
          if (!v.is_object()) throw std::invalid_argument("expected object");
          o->camera = std::make_unique<CameraData>();
          if (v.contains("size")) o->camera->size = json_float(v["size"]);
          if (v.contains("background")) o->camera->background = parse_color(v["background"]);
        } else if (key == "sound") {
          if (!v.is_string()) throw std::invalid_argument("expected sound name");
          o->sound = v.get<std::string>();
        } else if (key == "loop") {
          if (!v.is_boolean()) throw std::invalid_argument("expected boolean");
          o->sound_loop = v.get<bool>();
        } else if (key == "body") {
          build_body(*o, v);
        } else if (key == "collider") {
          o->colliders.push_back(build_collider(v));
        } else if (key == "colliders") {
          if (!v.is_array()) throw std::invalid_argument("expected list of colliders");
          // Appends like the single "collider" key, so an entry may use both and gets all of them.
          for (auto& c : v) o->colliders.push_back(build_collider(c));
        } else if (key == "parent") {
          if (parent || in_template) throw std::invalid_argument("only top-level scene objects may name a parent");
          if (!v.is_string()) throw std::invalid_argument("expected object path");
          // Only noted, since the parent named may come later in the file; finish looks it up.
          // Objects in templates are turned away above, as their place follows from where the copy
          // is made.
          flat_parents.emplace_back(o, v.get<std::string>());
        } else {
          throw std::invalid_argument("unknown field");
        }
      });
    }
    if (def.contains("components")) {
      const json& cs = def["components"];
      if (!cs.is_array()) fail(where + ", field 'components'", "expected list");
      for (auto& cd : cs) build_component(*o, cd, where, base);
    }
    if (def.contains("children")) {
      const json& ch = def["children"];
      if (!ch.is_array()) fail(where + ", field 'children'", "expected list");
      // The bare path goes down as the children's parent_where, and the same base is passed on, so
      // every level of a template refers to one root.
      for (auto& c : ch) build(c, o, path, depth + 1, base, in_template);
    }
    return o;
  }

  // A bare string sets the words only and leaves size, colour and the rest at the widget's
  // defaults.
  void build_text(Object& o, const json& v) {
    o.text = std::make_unique<TextWidget>();
    if (v.is_string()) {
      o.text->text = v.get<std::string>();
      return;
    }
    if (!v.is_object()) throw std::invalid_argument("expected text or object");
    for (auto& [k, x] : v.items()) {
      if (k == "text") {
        if (!x.is_string()) throw std::invalid_argument("'text': expected string");
        o.text->text = x.get<std::string>();
      } else if (k == "size") {
        if (!x.is_number()) throw std::invalid_argument("'size': expected number");
        o.text->size = json_float(x);
      } else if (k == "color") {
        o.text->color = parse_color(x);
      } else if (k == "bold") {
        if (!x.is_boolean()) throw std::invalid_argument("'bold': expected boolean");
        o.text->bold = x.get<bool>();
      } else if (k == "one_line") {
        if (!x.is_boolean()) throw std::invalid_argument("'one_line': expected boolean");
        o.text->one_line = x.get<bool>();
      } else if (k == "align") {
        // Anything but a string becomes an empty one, which matches no name below and so ends in
        // the same error as a wrong word. The numbers are read by sign: render_white takes below 0
        // as left and above 0 as right.
        std::string a = x.is_string() ? x.get<std::string>() : "";
        if (a == "left") o.text->align = -1;
        else if (a == "center" || a == "centre") o.text->align = 0;
        else if (a == "right") o.text->align = 1;
        else throw std::invalid_argument("'align' must be left, center or right");
      } else {
        throw std::invalid_argument("unknown text field '" + k + "'");
      }
    }
  }

  void build_body(Object& o, const json& v) {
    if (!v.is_object()) throw std::invalid_argument("expected object");
    o.body = std::make_unique<BodyDef>();
    for (auto& [k, x] : v.items()) {
      if (k == "type") {
        if (!x.is_string()) throw std::invalid_argument("'type': expected string");
        o.body->type = body_type(x.get<std::string>());
      } else if (k == "gravity") {
        if (!x.is_number()) throw std::invalid_argument("'gravity': expected number");
        o.body->gravity_scale = json_float(x);
      } else if (k == "damping") {
        if (!x.is_number()) throw std::invalid_argument("'damping': expected number");
        o.body->linear_damping = json_float(x);
      } else if (k == "angular_damping") {
        if (!x.is_number()) throw std::invalid_argument("'angular_damping': expected number");
        o.body->angular_damping = json_float(x);
      } else if (k == "sleep") {
        if (!x.is_boolean()) throw std::invalid_argument("'sleep': expected boolean");
        o.body->sleep = x.get<bool>();
      } else if (k == "fixed_rotation" || k == "bullet") {
        if (!x.is_boolean()) throw std::invalid_argument("'" + k + "': expected boolean");
        (k == "bullet" ? o.body->bullet : o.body->fixed_rotation) = x.get<bool>();
      } else {
        throw std::invalid_argument("unknown body field '" + k + "'");
      }
    }
  }

  // Returns the collider by value, so a bad field throws before the object's list is touched. Keys
  // are accepted whatever the shape: a radius on a box is checked and stored as well.
  ColliderDef build_collider(const json& v) {
    if (!v.is_object()) throw std::invalid_argument("a collider must be an object");
    ColliderDef c;
    for (auto& [k, x] : v.items()) {
      if (k == "shape") {
        std::string s = x.is_string() ? x.get<std::string>() : "";
        if (s == "circle") c.shape = ColliderDef::Shape::Circle;
        else if (s == "box") c.shape = ColliderDef::Shape::Box;
        else throw std::invalid_argument("collider shape must be circle or box");
      } else if (k == "radius") {
        if (!x.is_number() || !(json_float(x) > 0)) throw std::invalid_argument("'radius': expected a number above 0");
        c.radius = json_float(x);
      } else if (k == "size") {
        // Vectors are parsed with three parts here; the third has no meaning for a flat box and is
        // dropped.
        Vec3 s = parse_vec3(x);
        if (s.x <= 0 || s.y <= 0) throw std::invalid_argument("'size': box sides must be above 0");
        c.w = s.x;
        c.h = s.y;
      } else if (k == "offset") {
        Vec3 s = parse_vec3(x);
        c.offset = {s.x, s.y};
      } else if (k == "angle") {
        if (!x.is_number()) throw std::invalid_argument("'angle': expected number");
        c.angle = json_float(x);
      } else if (k == "trigger") {
        if (!x.is_boolean()) throw std::invalid_argument("'trigger': expected boolean");
        c.trigger = x.get<bool>();
      } else if (k == "density") {
        if (!x.is_number()) throw std::invalid_argument("'density': expected number");
        c.density = json_float(x);
      } else if (k == "material") {
        if (!x.is_string()) throw std::invalid_argument("'material': expected material name");
        c.material = x.get<std::string>();
      } else {
        throw std::invalid_argument("unknown collider field '" + k + "'");
      }
    }
    return c;
  }

  // Runs outside guard_at, so its own checks call fail with the full place, and only the
  // assignment of a value is guarded.
  void build_component(Object& o, const json& cd, const std::string& where, Object* base) {
    if (!cd.is_object() || !cd.contains("type") || !cd["type"].is_string())
      fail(where + ", field 'components'", "each component needs a \"type\" name");
    std::string type = cd["type"].get<std::string>();
    std::string cw = where + ", component " + type;
    const TypeInfo* t = Registry::get().find(type);
    // Checked before add_component, which would return null for an unknown type and is used below
    // without a test.
    if (!t) fail(cw, "unknown component type");
    Component* c = scene.add_component(o, type);
    for (auto& [k, v] : cd.items()) {
      if (k == "type") continue;
      if (k == "enabled") {
        if (!v.is_boolean()) fail(cw + ", field 'enabled'", "expected boolean");
        c->set_enabled(v.get<bool>());
      } else if (k == "fields") {
        if (!v.is_object()) fail(cw + ", field 'fields'", "expected object");
        for (auto& item : v.items()) {
          const std::string& fname = item.key();
          const json& fv = item.value();
          auto fw = [&] { return cw + ", field '" + fname + "'"; };
          const FieldInfo* f = t->field(fname);
          if (!f) fail(fw(), "unknown field");
          // The object named may not exist yet, so both kinds of object field wait for resolve.
          // Other kinds can be set at once, because build_scene registers materials and templates
          // before it builds objects.
          if (f->kind == Kind::Object || f->kind == Kind::ObjectList) {
            refs.push_back({c, f, fv, base, fw()});
          } else {
            guard_at(fw, [&] { assign_slot(f->addr(*c), f->kind, fv, &scene, base); });
          }
        }
      } else {
        fail(cw + ", field '" + k + "'", "unknown field (components have type, enabled and fields)");
      }
    }
  }

  // Completes a whole scene: first the parents given by path, then the references, which therefore
  // see the final tree. Parent paths are looked up before any object is moved, so they follow the
  // nesting written in the file: if "b" names parent "a", an object "c" that wants to be under it
  // names "b", not "a/b".
  void finish() {
    for (auto& [o, path] : flat_parents) {
      Object* p = scene.find(path);
      std::string where = "object '" + o->name + "', field 'parent'";
      if (!p) fail(where, "no object '" + path + "' in the scene");
      // Catches a parent from the object's own subtree: object "a" naming "a/b" meets itself one
      // step above "b".
      for (Object* q = p; q; q = q->parent())
        if (q == o) fail(where, "'" + path + "' makes a parent loop");
      pending_flat.emplace_back(o, p);
    }
    // Re-parent after all checks, walking for loops through the parent names given.
    for (size_t i = 0; i < pending_flat.size(); ++i) {
      Object* o = pending_flat[i].first;
      Object* p = pending_flat[i].second;
      for (Object* q = p;;) {
        Object* next = q->parent();
        if (!next) {
          auto it = std::find_if(pending_flat.begin(), pending_flat.end(), [&](auto& e) { return e.first == q; });
          if (it == pending_flat.end()) break;
          next = it->second;
        }
        if (next == o) fail("object '" + o->name + "', field 'parent'", "the parents make a loop");
        q = next;
      }
    }
    // Moving starts only now, since a move made earlier would change the paths the first loop
    // searches by.
    for (auto& [o, p] : pending_flat) o->set_parent(p, false);
    resolve(scene);
  }

  // Object references and button bindings, once every object exists. `lookup` is the scene whose
  // objects references may name.
  void resolve(Scene& lookup) {
    // Wraps each assignment so that a failure names the place recorded when the field was read.
    // The lookup scene can differ from the one being built: trial copies of templates resolve
    // against the real scene.
    for (auto& r : refs) guard(r.where, [&] { assign_slot(r.f->addr(*r.c), r.f->kind, r.value, &lookup, r.base); });
    for (auto& [o, v] : buttons) {
      std::string where = "object '" + o->path() + "', field 'button'";
      for (auto& [k, x] : v.items()) {
        if (k == "ops") {
          if (!x.is_array()) fail(where, "'ops': expected list of [type, operation]");
          for (auto& op : x) {
            if (!op.is_array() || op.size() != 2 || !op[0].is_string() || !op[1].is_string())
              fail(where, "each op is [\"ComponentType\", \"operation\"]");
            // Type and operation are checked against the registry, so a misspelt binding fails the
            // build and not the first press. Whether an object has such a component is not looked
            // at here.
            std::string type = op[0].get<std::string>(), name = op[1].get<std::string>();
            const TypeInfo* t = Registry::get().find(type);
            if (!t) fail(where, "unknown component type '" + type + "'");
            if (!t->op(name)) fail(where, "component " + type + " has no operation '" + name + "'");
            o->button->ops.emplace_back(type, name);
          }
        } else if (k == "interactable") {
          if (!x.is_boolean()) fail(where, "'interactable': expected boolean");
          o->button->interactable = x.get<bool>();
        } else if (k == "back" || k == "pause") {
          if (!x.is_boolean()) fail(where, "'" + k + "': expected boolean");
          (k == "back" ? o->button->back : o->button->pause) = x.get<bool>();
        } else {
          fail(where, "unknown button field '" + k + "'");
        }
      }
    }
    // Emptied so that a second resolve does not apply the same references and add the same
    // operations again.
    refs.clear();
    buttons.clear();
  }
  // Child and chosen parent, filled by finish once both are known to exist.
  std::vector<std::pair<Object*, Object*>> pending_flat;
};

}  // namespace


// A parsed but unbuilt file. build_scene only reads it, so one parse can serve any number of
// builds.
struct ParsedScene {
  json doc;
  std::string file;
};

std::shared_ptr<const ParsedScene> parse_scene_text(const std::string& text, const std::string& file) {
  if (text.size() > kMaxFileBytes) throw SceneError(file + ": larger than 32 MiB");
  // Copying and freeing JSON values recurses; a file nested thousands deep would overflow the stack.
  if (size_t at = too_deep(text); at != std::string::npos)
    throw SceneError(file + ": " + location(text, at) + ": nested deeper than " + std::to_string(kMaxJsonDepth) +
                     " levels of arrays and objects");
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::parse_error& e) {
    std::string what = e.what();
    // The library's message starts with its own error code and position. Everything before "syntax
    // error" is cut, as location already gives the place in this file's form.
    size_t p = what.find("syntax error");
    // The library counts bytes from 1 and gives 0 where it knows none; location expects an offset
    // from 0, hence the step back and the guard against going below zero.
    throw SceneError(file + ": " + location(text, e.byte ? e.byte - 1 : 0) + ": not valid JSON (" +
                     (p == std::string::npos ? what : what.substr(p)) + ")");
  } catch (const json::exception& e) {
    // A number too big for any type ("1e999") is an out_of_range error, not a parse_error.
    std::string what = e.what();
    // Cuts the bracketed error code at the front; the 2 skips the bracket and the space after it.
    // This kind of error has no byte position, so no line is given.
    size_t p = what.find("] ");
    throw SceneError(file + ": not valid JSON (" + (p == std::string::npos ? what : what.substr(p + 2)) + ")");
  }
  if (!doc.is_object()) throw SceneError(file + ": a scene file is one JSON object");
  auto parsed = std::make_shared<ParsedScene>();
  parsed->doc = std::move(doc);
  parsed->file = file;
  return parsed;
}

// Works in order of need: materials and plain settings, then templates, then the objects that may
// use both, then finish. The result is handed over only when all of it succeeded; on an exception
// the half-built scene is freed with its pointer.
std::unique_ptr<Scene> build_scene(const ParsedScene& parsed, const std::string& scene_name) {
  const json& doc = parsed.doc;
  const std::string& file = parsed.file;
  auto scene = std::make_unique<Scene>(scene_name);
  Builder b{*scene, file, {}, {}, {}, {}, {}, {}};
  for (auto& [k, v] : doc.items()) {
    if (k == "objects" || k == "templates") continue;
    if (k == "scene" || k == "comment") {
      if (!v.is_string()) b.fail("field '" + k + "'", "expected string");
    } else if (k == "music") {
      if (!v.is_string()) b.fail("field 'music'", "expected sound name");
      scene->music = v.get<std::string>();
    } else if (k == "gravity") {
      b.guard("field 'gravity'", [&v = v] { parse_vec3(v); });
    } else if (k == "materials") {
      if (!v.is_object()) b.fail("field 'materials'", "expected object of materials");
      for (auto& [mn, mv] : v.items()) {
        std::string w = "material '" + mn + "'";
        if (!mv.is_object()) b.fail(w, "expected object");
        // The values are written straight to the fields, not through set_bounciness, so a running
        // engine's physics is not notified about a scene that is still being built.
        Material* m = scene->material(mn);
        for (auto& item : mv.items()) {
          const std::string& mk = item.key();
          const json& x = item.value();
          if (!x.is_number()) b.fail(w + ", field '" + mk + "'", "expected number");
          if (mk == "bounciness") b.guard(w + ", field '" + mk + "'", [&] { m->bounciness = json_float(x); });
          else if (mk == "friction") b.guard(w + ", field '" + mk + "'", [&] { m->friction = json_float(x); });
          else b.fail(w + ", field '" + mk + "'", "unknown field");
        }
      }
    } else {
      b.fail("field '" + k + "'", "unknown field (a scene has objects, templates, materials, music, gravity)");
    }
  }
  if (doc.contains("templates")) {
    const json& ts = doc["templates"];
    if (!ts.is_object()) b.fail("field 'templates'", "expected object of name: object");
    for (auto& [tn, tv] : ts.items()) {
      // Shared, so that the trial scene below can hold the same definitions without copying their
      // JSON.
      auto data = std::make_shared<TemplateData>();
      data->def = tv;
      data->file = file;
      scene->add_template({tn, data});
    }
  }
  if (doc.contains("objects")) {
    const json& os = doc["objects"];
    if (!os.is_array()) b.fail("field 'objects'", "expected list");
    for (auto& od : os) b.build(od, nullptr, "", 0, nullptr, false);
  }
  b.finish();
  if (doc.contains("templates")) {
    // Build each template once, aside, so that a bad one fails the load rather than a later copy.
    Scene trial(scene_name);
    // All of them go in before the first is built, because a template may name one that is listed
    // after it.
    for (auto& [tn, tv] : doc["templates"].items()) trial.add_template(*scene->find_template(tn)), (void)tv;
    // The count runs on from the scene's objects through every template, so the limit holds for
    // the file as a whole and not for each trial build.
    size_t made = b.objects_made;
    for (auto& [tn, tv] : doc["templates"].items()) {
      Builder tb{trial, file + ": template '" + tn + "'", {}, {}, {}, {}, {}, {}};
      // The definition is built directly and not through a "template" key, so expand has not
      // recorded its name; without this a template containing itself would go one round further
      // before it was noticed.
      tb.expanding.insert(tn);
      tb.objects_made = made;
      tb.build(tv, nullptr, "", 0, nullptr, true);
      // References are looked up in the real scene, as the trial holds nothing but template
      // copies. The trial and its objects are freed at the end of this block.
      tb.resolve(*scene);
      made = tb.objects_made;
    }
  }
  return scene;
}

std::unique_ptr<Scene> load_scene_text(const std::string& text, const std::string& file, const std::string& scene_name) {
  return build_scene(*parse_scene_text(text, file), scene_name);
}


std::unique_ptr<Scene> load_scene_file(const std::string& file, const std::string& scene_name) {
  // Comes first, because the later messages print the path as it is; only this one quotes it.
  if (has_control_chars(file)) throw SceneError(quote_input(file) + ": scene paths may not hold control characters");
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) throw SceneError(file + ": no such scene file");
  // A folder has no text to read, and opening a pipe could wait for ever.
  if (!S_ISREG(st.st_mode)) throw SceneError(file + ": not a regular file");
  // Refuses a huge file before it is read into memory. parse_scene_text tests the length again on
  // the bytes actually read.
  if (size_t(st.st_size) > kMaxFileBytes) throw SceneError(file + ": larger than 32 MiB");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SceneError(file + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  return load_scene_text(ss.str(), file, scene_name);
}

namespace {
std::vector<std::string> g_dirs_override;
}

// Replaces the usual search folders for all later lookups; an empty list brings the usual ones
// back.
void override_scene_dirs(std::vector<std::string> dirs) { g_dirs_override = std::move(dirs); }

std::vector<std::string> scene_dirs() {
  if (!g_dirs_override.empty()) return g_dirs_override;
  return scene_search_dirs();
}

// Returns an empty string when nothing fits. A plain name is tried in each folder in order and the
// first regular file wins: "level1" is looked for as level1.json. Only then is a name ending in
// ".json" taken as a path of its own, so a scene folder goes before the working directory.
std::string find_scene_file(const std::string& name) {
  if (has_control_chars(name)) return "";
  struct stat st {};
  // Names with a slash, and the two dot names, are not joined to a folder, so a plain name cannot
  // lead out of the search folders.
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

// Lists a parent before its children and children in order. Two trees of the same shape therefore
// give lists that match index by index, which revive depends on.
void preorder(Object* o, std::vector<Object*>& out) {
  out.push_back(o);
  for (Object* c : o->children()) preorder(c, out);
}

// The same objects and components, in the same places, as the template's fresh build.
bool same_shape(const Object& a, const Object& b) {
  // Compares the types by the address of their registry entry, and their order counts. A copy that
  // gained or lost a child or component while it was in play fails here, since revive could not
  // pair it with the fresh build.
  if (a.children().size() != b.children().size() || a.components().size() != b.components().size()) return false;
  for (size_t i = 0; i < a.components().size(); ++i)
    if (&a.components()[i]->type() != &b.components()[i]->type()) return false;
  for (size_t i = 0; i < a.children().size(); ++i)
    if (!same_shape(*a.children()[i], *b.children()[i])) return false;
  return true;
}

// Builds the pool's master copy, which supplies the state for revived ones. It is built detached,
// so it is neither found by path nor started.
void build_fresh(Scene& scene, const Template& t, Scene::Pool& p) {
  scene.set_detached(true);
  try {
    Builder b{scene, t.data->file + ": template '" + t.name + "'", {}, {}, {}, {}, {}, {}};
    b.expanding.insert(t.name);
    p.fresh = b.build(t.data->def, nullptr, "", 0, nullptr, true);
    b.resolve(scene);
  } catch (...) {
    // The flag has to be cleared on failure too, or objects created afterwards would stay out of
    // the scene's lists.
    scene.set_detached(false);
    throw;
  }
  scene.set_detached(false);
  preorder(p.fresh, p.fresh_order);
  // One component type without an assign function rules out reuse for the whole template: recycle
  // then keeps nothing and instantiate builds every copy from JSON.
  for (Object* o : p.fresh_order)
    for (Component* c : o->components())
      if (!c->type().assign) p.usable = false;
  // Room for one full copy, so that revive can list an object tree of this shape without
  // allocating.
  p.scratch.reserve(p.fresh_order.size());
}

// Gives a destroyed copy the fresh build's state and puts it back into play.
void revive(Scene& scene, Scene::Pool& p, Object& root, Object* parent) {
  // Needs a root that has passed same_shape, because objects and components are paired purely by
  // index from here on.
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
      // Comes after assign, so that the component ends up tied to its own object whatever assign
      // copied from the fresh one.
      c->bind(&to, type);
      // Cleared so that the component counts as new and goes through its start again.
      c->awoken = c->started = c->removed = false;
      // References into the template follow the copy.
      for (const FieldInfo& fi : type->fields) {
        // The copied fields still point into the fresh build. A reference to its object number 2
        // becomes one to this copy's number 2; references to objects elsewhere in the scene match
        // nothing and stay.
        auto follow = [&](Object*& r) {
          for (size_t j = 0; j < p.fresh_order.size(); ++j)
            if (r == p.fresh_order[j]) {
              r = p.scratch[j];
              return;
            }
        };
        if (fi.kind == Kind::Object) follow(*static_cast<Object**>(fi.addr(*c)));
        else if (fi.kind == Kind::ObjectList)
          for (Object*& r : *static_cast<std::vector<Object*>*>(fi.addr(*c))) follow(r);
      }
      // Needed because compact_components may have dropped the component from the list in play
      // after it was removed.
      scene.add_to_frame(c);
    }
  }
  scene.relink(root, parent);
  root.ui = parent ? parent->ui : root.ui;
}

}  // namespace

// Makes a copy of a template in the running scene, or returns null when there is none. The
// template must belong to that scene, as it is looked up there by name and used without a test.
// The given place and rotation replace those in the definition.
Object* instantiate(const Template& t, Vec3 pos, Quat rot, Object* parent) {
  Engine& e = Engine::current();
  Scene* scene = e.scene();
  if (!scene) return nullptr;
  Scene::Pool& p = scene->pool(t.name);
  // The master copy is made on first use, so templates that are never instantiated cost nothing
  // here.
  if (!p.fresh) build_fresh(*scene, t, p);
  Object* root = nullptr;
  while (p.usable && !p.idle.empty() && !root) {
    Object* r = p.idle.back();
    p.idle.pop_back();
    // A copy that no longer has the template's shape is not put back in the list; the loop goes on
    // to the next until one fits or the list is empty.
    if (same_shape(*r, *p.fresh)) {
      revive(*scene, p, *r, parent);
      root = r;
    }
  }
  if (!root) {
    Builder b{*scene, t.data->file + ": template '" + t.name + "'", {}, {}, {}, {}, {}, {}};
    b.expanding.insert(t.name);
    root = b.build(t.data->def, parent, parent ? parent->path() : "", 0, nullptr, true);
    b.resolve(*scene);
    // Marks the root for recycle. The address is that of the scene's own template name and not of
    // the argument's, whose lifetime is up to the caller.
    root->pool = &scene->find_template(t.name)->name;
  }
  root->set_position(pos);
  root->set_rotation(rot);
  // Done last, so that whatever reacts to the activation sees the object in its final place. An
  // inactive root is not announced.
  if (root->active()) e.object_activated(*root);
  return root;
}

namespace {
// Both pointers must lead to the type that belongs to the kind, as nothing can be checked behind a
// void pointer. Object pointers are copied as they are; clone turns those into the copied tree
// afterwards.
void copy_field(void* to, const void* from, Kind k) {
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

// Copies one object and its subtree, recording in `made` which copy belongs to which source and in
// `comps` the new components, both for the second pass in clone.
Object* clone_tree(Scene& scene, const Object& src, Object* parent, std::map<const Object*, Object*>& made,
                   std::vector<Component*>& comps) {
  Object* o = scene.create_object(parent);
  made[&src] = o;
  o->copy_state_from(src);
  for (Component* c : src.components()) {
    if (c->removed) continue;
    // Makes a new component and copies only its enabled flag and registered fields. Any other
    // state starts at the type's defaults, so the copy begins afresh instead of continuing where
    // the source is.
    Component* n = scene.add_component(*o, c->type().name);
    if (!n) continue;
    n->set_enabled(c->enabled());
    for (const FieldInfo& f : c->type().fields) copy_field(f.addr(*n), f.addr(*c), f.kind);
    comps.push_back(n);
  }
  for (Object* ch : src.children())
    if (ch->exists()) clone_tree(scene, *ch, o, made, comps);
  return o;
}
}  // namespace

Object* clone(const Object& src, Vec3 pos, Quat rot, Object* parent) {
  Engine& e = Engine::current();
  Scene* scene = e.scene();
  if (!scene || !src.exists()) return nullptr;
  // References are turned in a second pass because a field may point to an object that is copied
  // later than its owner. Null and objects outside the tree are not in the map and stay as copied.
  std::map<const Object*, Object*> made;
  std::vector<Component*> comps;
  Object* root = clone_tree(*scene, src, parent, made, comps);
  // References into the copied tree follow the copy.
  for (Component* c : comps)
    for (const FieldInfo& f : c->type().fields) {
      if (f.kind == Kind::Object) {
        Object*& r = *static_cast<Object**>(f.addr(*c));
        auto it = made.find(r);
        if (it != made.end()) r = it->second;
      } else if (f.kind == Kind::ObjectList) {
        for (Object*& r : *static_cast<std::vector<Object*>*>(f.addr(*c))) {
          auto it = made.find(r);
          if (it != made.end()) r = it->second;
        }
      }
    }
  root->set_position(pos);
  root->set_rotation(rot);
  if (root->active()) e.object_activated(*root);
  return root;
}

}  // namespace pf
