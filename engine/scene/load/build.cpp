// Objects from their entries: fields, components, children, then parents, references and buttons
// once every object of the load exists.
#include <algorithm>
#include <set>

#include "engine/core/numparse.h"
#include "engine/core/paths.h"
#include "engine/scene/registry.h"
#include "engine/scene/load/build.h"
#include "engine/scene/value.h"

namespace pf {

namespace {

// The parent path and the name with a slash between: "a/b" and "c" give "a/b/c"; an empty parent
// gives the name alone.
std::string join(const std::string& parent, const std::string& name) { return parent.empty() ? name : parent + "/" + name; }

// About how many bytes building copies out of a value (strings, lists and their elements).
size_t weight(const Json& v) {
  // Every value costs at least 1, so long lists of numbers count too. Only the values of an object
  // are walked, not its keys: {"a": "xyz", "b": [1, 2]} weighs 1 + (1 + 3) + (1 + 1 + 1) = 8.
  switch (v.type()) {
    case Json::value_t::string: return 1 + v.get_ref<const std::string&>().size();
    case Json::value_t::array:
    case Json::value_t::object: {
      size_t w = 1;
      for (const Json& e : v) w += weight(e);
      return w;
    }
    default: return 1;
  }
}

}  // namespace

std::string asset_name(const Json& v, const char* expected) {
  if (!v.is_string()) throw std::invalid_argument(expected);
  const std::string& name = v.get_ref<const std::string&>();
  // An empty `why` means the name is accepted. The exception carries no place; guard_at adds the
  // object and field when the call runs under it.
  if (std::string why = asset_name_refusal(name); !why.empty()) throw std::invalid_argument(why + " (" + quote_input(name) + ")");
  return name;
}

// Building fills `refs`, `buttons` and `flat_parents` while it walks the entries; finish() and
// resolve() work them off. They hold pointers into the parsed document, and `templates` is a
// reference into it, so the ParsedScene must outlive the builder.
struct Builder::Impl {
  Scene& scene;
  const TemplateTable& templates;
  std::string file;
  // An object reference put off until resolve(), because the object it names may be built later.
  // `where` is kept as text, since the place can no longer be worked out by then.
  struct Ref {
    Component* c;
    const FieldInfo* f;
    const Json* value;
    // The root object of the template copy the component belongs to, or nullptr for objects
    // written in the scene itself. It goes to assign_slot with the path.
    Object* base;
    std::string where;
  };
  std::vector<Ref> refs;
  std::vector<std::pair<Object*, const Json*>> buttons;
  // Top-level objects that name a parent, with the path as written; finish() looks the paths up
  // and moves the objects.
  std::vector<std::pair<Object*, std::string>> flat_parents;
  // The template each object on the way from the root to the one being built starts from (-1 for
  // none), and the last template of each of their chains: a template met again below itself would
  // copy itself for ever, and chains share a template exactly when they share their last one.
  // (At most kMaxDepth + 1 of each.)
  std::vector<int> path;
  // Gets an entry only for objects that start from a template, so it may be shorter than `path`.
  std::vector<int> roots_on_path;
  size_t objects_made = 0;  // against templates that multiply (each copying another twice, ...)
  size_t bytes_built = 0;   // against long values copied by such templates
  size_t colliders_made = 0, bodies_made = 0;  // against what the physics holds
  size_t body_colliders_made = 0;               // of those colliders, the ones on bodies

  Impl(Scene& s, const ParsedScene& p, std::string f)
      : scene(s), templates(p.templates), file(std::move(f)) {}

  // Gives "FILE: WHERE: WHAT", or "FILE: WHAT" when `where` is empty.
  [[noreturn]] void fail(const std::string& where, const std::string& what) const {
    throw SceneError(file + ": " + (where.empty() ? "" : where + ": ") + what);
  }

  template <class W, class F>
  void guard_at(W&& where, F&& f) {
    // Field readers throw plain exceptions that know no place; here they become a SceneError with
    // file and place. A SceneError already has both and passes unchanged, otherwise the prefix
    // would appear twice.
    try {
      f();
    } catch (const SceneError&) {
      throw;
    } catch (const std::exception& e) {
      fail(where(), e.what());
    }
  }

  // `where` names the place, worked out only when something fails.
  template <class W>
  void charge(const Json& v, W&& where) {
    // Called before the value is copied, so the limit stops the load before the memory is taken.
    // The sum runs over the whole load, not over one object.
    bytes_built += weight(v);
    if (bytes_built > kMaxBuiltBytes) fail(where(), "more than 256 MiB of values to copy (templates copying each other?)");
  }

  // The first template of t's chain that an object above on the path starts from too.
  std::string repeated(int t) const {
    // Only for the error message. It gathers the whole chain of each template on the path; a -1
    // entry ends the inner loop at once. Then t's own chain is walked from t upwards, so the
    // nearest shared template is named.
    std::set<int> above;
    for (int p : path)
      for (int q = p; q >= 0; q = templates.at(q).parent) above.insert(q);
    for (int q = t; q >= 0; q = templates.at(q).parent)
      if (above.count(q)) return templates.at(q).name;
    return templates.at(t).name;
  }

  // A template an object starts from, checked; "" if it may be used here, else why not.
  std::string usable(int t) const {
    // Must be asked before t itself goes on the path, or t would find its own root there. Example:
    // a child of 'a' starts from 'b', and a child of 'b' starts from 'a'. With the roots of 'a'
    // and 'b' on the path, the second 'a' finds its root and is refused.
    const TemplateInfo& info = templates.at(t);
    if (!info.error.empty()) return info.error;
    if (std::find(roots_on_path.begin(), roots_on_path.end(), info.root) != roots_on_path.end())
      return "template '" + repeated(t) + "' includes itself";
    return "";
  }

  // Turns a definition from the file into a merged entry and hands it to build_entry, which calls
  // back here for each child. `parent_where` is the parent's path as text, used for messages and
  // for the children's paths.
  Object* build_def(const Json& def, Object* parent, const std::string& parent_where, int depth, Object* base,
                    bool in_template) {
    const std::string unnamed = parent ? "a child of object '" + parent_where + "'"
                                : in_template ? "the template's root object"
                                              : "an object in 'objects'";
    if (!def.is_object()) fail(unnamed, "an object must be a JSON object");
    auto tn = def.find("template");
    // Without a template, -1 goes on the path: the object takes a place there but adds no root to
    // compare with.
    if (tn == def.end()) return build_entry(entry_over(def, nullptr), -1, parent, parent_where, depth, base, in_template);
    // Named by its own entry's name while its template is not known yet.
    std::string own = "object";
    auto nm = def.find("name");
    if (nm != def.end() && nm->is_string()) own = nm->get<std::string>();
    const std::string fw = "object '" + join(parent ? parent_where : "", own) + "', field 'template'";
    if (!tn->is_string()) fail(fw, "expected template name");
    int t = templates.find(tn->get<std::string>());
    if (t < 0) fail(fw, "no template '" + tn->get<std::string>() + "' in the scene");
    if (std::string why = usable(t); !why.empty()) fail(fw, why);
    // The template's entry already has its own chain merged in, so one merge of this object's keys
    // over it is enough, however long the chain.
    return build_entry(entry_over(def, &templates.at(t).entry), t, parent, parent_where, depth, base, in_template);
  }

  // A copy counts its depth from 0, wherever `parent` sits in the scene. With no base given and
  // `in_template` true, build_entry makes the new object the base of everything below it.
  Object* build_template(int t, Object* parent, TemplateCheck* check) {
    const TemplateInfo& info = templates.at(t);
    const std::string parent_where = parent ? parent->path() : "";
    if (!info.def->is_object()) fail("the template's root object", "an object must be a JSON object");
    // The path is empty when a copy starts, so only an error noted while the templates were
    // expanded can refuse it here; repeats further down are found by build_def.
    if (std::string why = usable(t); !why.empty()) {
      std::string own = "object";
      auto nm = info.def->find("name");
      if (nm != info.def->end() && nm->is_string()) own = nm->get<std::string>();
      fail("object '" + join(parent_where, own) + "', field 'template'", why);
    }
    return build_entry(info.entry, t, parent, parent_where, 0, nullptr, true, check);
  }

  // Makes one object and everything below it. Name and unknown keys are checked before the object
  // is created, then come its fields, the physics counts, its components and last its children, so
  // a child always finds its parent's fields in place.
  Object* build_entry(const ObjectEntry& e, int t, Object* parent, const std::string& parent_where, int depth,
                      Object* base, bool in_template, TemplateCheck* check = nullptr) {
    const std::string unnamed = parent ? "a child of object '" + parent_where + "'"
                                : in_template ? "the template's root object"
                                              : "an object in 'objects'";
    // The outermost object has depth 0, so depth 64 still passes and 65 fails.
    if (depth > kMaxDepth)
      fail("object '" + parent_where + "', field 'children'", "objects nested deeper than " + std::to_string(kMaxDepth));
    // Counted before the object is made: number 100000 passes, the next one fails.
    if (++objects_made > kMaxObjects)
      fail(unnamed, "more than " + std::to_string(kMaxObjects) + " objects (templates copying each other?)");
    // Keeps `path` and `roots_on_path` in step with the recursion. The destructor takes the
    // entries off on each way out, including the early return of a template check and a thrown
    // error; a root left behind would refuse later, harmless uses of the same template.
    struct OnPath {
      Impl& b;
      int root;
      OnPath(Impl& b_, int t_) : b(b_), root(t_ >= 0 ? b_.templates.at(t_).root : -1) {
        b.path.push_back(t_);
        if (root >= 0) b.roots_on_path.push_back(root);
      }
      ~OnPath() {
        b.path.pop_back();
        if (root >= 0) b.roots_on_path.pop_back();
      }
    } on_path(*this, t);

    // Used when neither the entry nor its templates give a name. Two such children of one parent
    // are both "object" and fail the sibling check.
    std::string name = "object";
    if (const Json* v = e.get(Key::Name)) {
      const std::string nw = unnamed + ", field 'name'";
      if (!v->is_string()) fail(nw, "expected string");
      name = v->get<std::string>();
      if (name.size() > kMaxNameBytes) fail(nw, "longer than 256 bytes");
      // A slash separates the names in an object path, so a name holding one could not be told
      // from two levels.
      if (name.find('/') != std::string::npos) fail(nw, "'/' is not allowed in names");
      if (has_control_chars(name)) fail(nw, "control characters are not allowed in names (" + quote_input(name) + ")");
    }
    const std::string path_text = parent ? parent_where + "/" + name : name;
    const std::string where = "object '" + path_text + "'";
    // Reported only now, because the message needs the object's checked name.
    if (!e.unknown.empty()) fail(where + ", field '" + e.unknown + "'", "unknown field");
    Object* o = scene.create_object(parent);
    // Set once, at the root of a template copy, and passed down unchanged. Objects of the scene
    // keep nullptr, even those that start from a template.
    if (!base) base = in_template ? o : nullptr;
    o->name = name;
    // Fields go in the order of Key, whatever their order in the file. The three keys left out are
    // handled apart: the name is already set, components and children follow once the fields are
    // in.
    for (int k = 0; k < kKeys; ++k) {
      const Json* vp = e.values[k];
      Key key = Key(k);
      if (!vp || key == Key::Name || key == Key::Children || key == Key::Components) continue;
      // Values are compared by address: an entry merged from a parent template points at the
      // parent's own value, so one inherited by ten templates is read once.
      if (check && !check->values.emplace(k, vp).second) continue;
      const Json& v = *vp;
      auto fw = [&] { return where + ", field '" + key_name(key) + "'"; };
      charge(v, fw);
      guard_at(fw, [&] { set_field(*o, key, v, parent, in_template); });
    }
    // After the fields, since it counts what they put on the object. In a template check a value
    // seen before was not set, so it is not counted again either.
    count_physics(*o, e, where);
    // A root's components and children depend only on their own values and on the chain (paths in
    // them start from the root; a template may not hold itself).
    if (check && !check->trees.emplace(e.get(Key::Children), e.get(Key::Components), templates.at(t).root).second) return o;
    // Components come before the children, yet their references may name those children: such
    // fields wait in `refs`.
    if (const Json* cs = e.get(Key::Components)) {
      if (!cs->is_array()) fail(where + ", field 'components'", "expected list");
      for (const Json& cd : *cs) build_component(*o, cd, where, base);
    }
    if (const Json* ch = e.get(Key::Children)) {
      if (!ch->is_array()) fail(where + ", field 'children'", "expected list");
      if (ch->size() > kMaxChildren) fail(where + ", field 'children'", "more than " + std::to_string(kMaxChildren) + " children");
      std::set<std::string> names;
      for (const Json& c : *ch) {
        // The name is compared after the child is built, since it may come from the child's
        // template. Two copies of one template under the same parent thus need names of their own.
        Object* made = build_def(c, o, path_text, depth + 1, base, in_template);
        if (!names.insert(made->name).second)
          fail("object '" + made->path() + "', field 'name'",
               "another child of '" + path_text + "' has this name (names are unique among siblings)");
      }
    }
    return o;
  }

  // The colliders and bodies of a file, against what the physics holds (see colliders_fit).
  void count_physics(const Object& o, const ObjectEntry& e, const std::string& where) {
    auto field = [&](Key k) { return where + ", field '" + key_name(k) + "'"; };
    // Only picks the field to blame. With both keys given, their colliders lie in one list and the
    // message names 'colliders'.
    const Key colliders = e.get(Key::Colliders) ? Key::Colliders : Key::Collider;
    if (o.colliders.size() > kMaxObjectColliders)
      fail(field(colliders), "more than " + std::to_string(kMaxObjectColliders) + " colliders on one object (the physics holds no more)");
    colliders_made += o.colliders.size();
    // The parents were built first and have their bodies by now, so the walk upwards is right for
    // nested objects. Objects moved later by a parent's name are counted again in finish().
    if (on_a_body(o)) body_colliders_made += o.colliders.size();
    check_colliders(field(colliders));
    // The count goes up only for objects that have a body, since && stops before the increment.
    if (o.body && ++bodies_made > kMaxBodies)
      fail(field(Key::Body), "more than " + std::to_string(kMaxBodies) + " bodies in the scene (the physics holds no more)");
  }

  // True if the object itself or one of its ancestors has a body.
  static bool on_a_body(const Object& o) {
    for (const Object* p = &o; p; p = p->parent())
      if (p->body) return true;
    return false;
  }

  void check_colliders(const std::string& where) const {
    if (colliders_fit(colliders_made, body_colliders_made)) return;
    // The combination does not fit; this decides which limit to name. Above the larger total,
    // bodies do not matter; below it, the share on bodies is what does not fit.
    if (colliders_made > kMaxStillColliders)
      fail(where, "more than " + std::to_string(kMaxStillColliders) + " colliders in the scene (the physics holds no more)");
    fail(where, "more than " + std::to_string(kMaxColliders) + " colliders in the scene, and more than " +
                    std::to_string(kMaxBodyColliders) + " of them on bodies (the physics holds no more; a scene of up to " +
                    std::to_string(kMaxStillColliders) + " holds at most " + std::to_string(kMaxBodyColliders) + " on bodies)");
  }

  // Throws std::invalid_argument without a place; build_entry calls it under guard_at. It may also
  // queue work for finish() and resolve(), for buttons and parents.
  void set_field(Object& o, Key key, const Json& v, Object* parent, bool in_template) {
    switch (key) {
      case Key::Tag:
        if (!v.is_string()) throw std::invalid_argument("expected string");
        o.tag = v.get<std::string>();
        break;
      case Key::Active:
        o.set_active(json_boolean(v));
        break;
      case Key::Pos: o.set_local_position(parse_vec3(v)); break;
      case Key::Rot:
        // A single number turns the object about z: 90 means {0, 0, 90}.
        if (v.is_number()) o.set_local_euler({0, 0, json_float(v)});
        else o.set_local_euler(parse_vec3(v));
        break;
      case Key::Scale: o.set_local_scale(parse_vec3(v, 1)); break;
      case Key::Sprite:
        o.set_sprite(asset_name(v, "expected sprite name"));
        break;
      case Key::Color: o.set_color(parse_color(v)); break;
      case Key::Size: {
        Vec3 s = parse_vec3(v);
        // A size has two dimensions; z is dropped.
        o.set_size({s.x, s.y});
        break;
      }
      case Key::Layer:
      case Key::Order:
        // A number written with a fraction is a float to the JSON library, so 2.0 is refused where
        // 2 passes.
        if (!v.is_number_integer()) throw std::invalid_argument("expected integer");
        if (key == Key::Layer) o.set_layer(json_int32(v));
        else o.set_order(json_int32(v));
        break;
      case Key::Ui:
        o.set_ui(json_boolean(v));
        break;
      case Key::Modal:
        o.modal = json_boolean(v);
        break;
      case Key::Passthrough:
        o.passthrough = json_boolean(v);
        break;
      case Key::Text: build_text(o, v); break;
      case Key::Button:
        if (!v.is_object()) throw std::invalid_argument("expected object");
        // The widget exists from here on with its defaults; its fields are read in resolve(), from
        // the queued value.
        o.button = std::make_unique<ButtonWidget>();
        buttons.emplace_back(&o, &v);
        break;
      case Key::Camera: build_camera(o, v); break;
      case Key::Sound:
        o.sound = asset_name(v, "expected sound name");
        break;
      case Key::Loop:
        o.sound_loop = json_boolean(v);
        break;
      case Key::Body: o.body = std::make_unique<BodyDef>(read_body(v)); break;
      // Adds to the list, as 'colliders' does. An entry with both keys gets this one first, then
      // the others.
      case Key::Collider: o.colliders.push_back(read_collider(v)); break;
      case Key::Colliders:
        if (!v.is_array()) throw std::invalid_argument("expected list of colliders");
        for (const Json& c : v) o.colliders.push_back(read_collider(c));
        break;
      case Key::Parent:
        // Children already have a parent by nesting, and a template's objects belong to their
        // copy.
        if (parent || in_template) throw std::invalid_argument("only top-level scene objects may name a parent");
        if (!v.is_string()) throw std::invalid_argument("expected object path");
        flat_parents.emplace_back(&o, v.get<std::string>());
        break;
      // build_entry handles these itself and does not pass them here.
      case Key::Name:
      case Key::Children:
      case Key::Components: break;
    }
  }

  // A text to show: laying out a long one costs more than its square (a megabyte kept a frame
  // going for minutes), and no screen shows more than a few hundred characters.
  static std::string text_value(const Json& v) {
    // The callers have checked that v is a string. The limit counts bytes, so text with multi-byte
    // characters reaches it with fewer characters.
    const std::string& t = v.get_ref<const std::string&>();
    if (t.size() > kMaxTextBytes) throw std::invalid_argument("a text longer than " + std::to_string(kMaxTextBytes) + " bytes");
    return t;
  }

  void build_text(Object& o, const Json& v) {
    o.text = std::make_unique<TextWidget>();
    // The short form: a plain string sets the words and leaves size, colour and the rest at their
    // defaults.
    if (v.is_string()) {
      o.text->text = text_value(v);
      return;
    }
    if (!v.is_object()) throw std::invalid_argument("expected text or object");
    for (auto it = v.begin(); it != v.end(); ++it) {
      const std::string& k = it.key();
      const Json& x = *it;
      if (k == "text") {
        if (!x.is_string()) throw std::invalid_argument("'text': expected string");
        o.text->text = text_value(x);
      } else if (k == "size") {
        if (!x.is_number()) throw std::invalid_argument("'size': expected number");
        o.text->size = json_float(x);
      } else if (k == "color") {
        o.text->color = parse_color(x);
      } else if (k == "bold") {
        o.text->bold = json_boolean(x, k);
      } else if (k == "one_line") {
        o.text->one_line = json_boolean(x, k);
      } else if (k == "pad") {
        // [left, right, top, bottom], fractions of the box that hold no words
        if (!x.is_array() || x.size() != 4) throw std::invalid_argument("'pad': expected [left, right, top, bottom]");
        // Left and right are summed apart from top and bottom, since each pair shares one
        // dimension. [0.25, 0.5, 0, 0.1] sums to 0.75 and 0.1 and passes; [0.5, 0.5, 0, 0] reaches
        // 1 across and is refused, though each side alone is allowed.
        float sum_x = 0, sum_y = 0;
        for (size_t i = 0; i < 4; ++i) {
          if (!x[i].is_number()) throw std::invalid_argument("'pad': expected numbers");
          float f = json_float(x[i]);
          if (!(f >= 0 && f < 1)) throw std::invalid_argument("'pad': each side from 0 to below 1");
          o.text->pad[i] = f;
          (i < 2 ? sum_x : sum_y) += f;
        }
        if (sum_x >= 1 || sum_y >= 1) throw std::invalid_argument("'pad': the sides leave no room");
      } else if (k == "align") {
        // A value that is no string becomes "" and so ends in the same error as an unknown word.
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

  void build_camera(Object& o, const Json& v) {
    if (!v.is_object()) throw std::invalid_argument("expected object");
    o.camera = std::make_unique<CameraData>();
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (it.key() == "size") {
        // Half the visible height: what is seen is divided by it.
        float s = it->is_number() ? json_float(*it) : 0;
        // A value that is no number was turned into 0 above, so this one test refuses it together
        // with zero and negative sizes.
        if (!(s > 0)) throw std::invalid_argument("'size': expected a number above 0");
        o.camera->size = s;
      } else if (it.key() == "background") {
        o.camera->background = parse_color(*it);
      } else {
        throw std::invalid_argument("unknown camera field '" + it.key() + "'");
      }
    }
  }

  void build_component(Object& o, const Json& cd, const std::string& where, Object* base) {
    // The iterator is read only after the test below has found an object with a 'type' key; the
    // order of its || terms matters.
    auto type_it = cd.is_object() ? cd.find("type") : cd.end();
    if (!cd.is_object() || type_it == cd.end() || !type_it->is_string())
      fail(where + ", field 'components'", "each component needs a \"type\" name");
    std::string type = type_it->get<std::string>();
    std::string cw = where + ", component " + type;
    const TypeInfo* t = Registry::get().find(type);
    if (!t) fail(cw, "unknown component type");
    Component* c = scene.add_component(o, type);
    // The JSON library keeps keys sorted, so 'enabled' is applied before 'fields', whatever the
    // order in the file.
    for (auto it = cd.begin(); it != cd.end(); ++it) {
      const std::string& k = it.key();
      const Json& v = *it;
      if (k == "type") continue;
      if (k == "enabled") {
        if (!v.is_boolean()) fail(cw + ", field 'enabled'", "expected boolean");
        c->set_enabled(v.get<bool>());
      } else if (k == "fields") {
        if (!v.is_object()) fail(cw + ", field 'fields'", "expected object");
        for (auto f_it = v.begin(); f_it != v.end(); ++f_it) {
          const std::string& fname = f_it.key();
          const Json& fv = *f_it;
          auto fw = [&] { return cw + ", field '" + fname + "'"; };
          const FieldInfo* f = t->field(fname);
          if (!f) fail(fw(), "unknown field");
          // References are charged as well, before they are queued, so each copied value counts
          // exactly once.
          charge(fv, fw);
          if (f->kind == Kind::Object || f->kind == Kind::ObjectList) {
            // The place is turned into text now, because `fw` refers to locals that are gone when
            // resolve() runs.
            refs.push_back({c, f, &fv, base, fw()});
          } else {
            // Other kinds are written straight into the component's member, at the address the
            // field's type information gives.
            guard_at(fw, [&] { assign_slot(f->addr(*c), f->kind, fv, &scene, base); });
          }
        }
      } else {
        fail(cw + ", field '" + k + "'", "unknown field (components have type, enabled and fields)");
      }
    }
  }

  // Order matters: parents are looked up, objects are moved, physics is counted again, sibling
  // names are checked, and only then are references resolved, so their paths are looked up in the
  // finished tree.
  void finish() {
    std::vector<std::pair<Object*, Object*>> pending;
    for (auto& [o, p_path] : flat_parents) {
      // Looked up before anything moves, so paths follow the file's layout. If b names parent a,
      // and c wants to be under b, c writes "b", not "a/b".
      Object* p = scene.find(p_path);
      std::string where = "object '" + o->name + "', field 'parent'";
      if (!p) fail(where, "no object '" + p_path + "' in the scene");
      // Refuses an object that names itself or something inside it.
      for (Object* q = p; q; q = q->parent())
        if (q == o) fail(where, "'" + p_path + "' makes a parent loop");
      pending.emplace_back(o, p);
    }
    // Re-parent after all checks, walking for loops through the parent names given.
    for (auto& [o, p] : pending) {
      for (Object* q = p;;) {
        Object* next = q->parent();
        if (!next) {
          auto it = std::find_if(pending.begin(), pending.end(), [&](auto& e) { return e.first == q; });
          if (it == pending.end()) break;
          next = it->second;
        }
        if (next == o) fail("object '" + o->name + "', field 'parent'", "the parents make a loop");
        q = next;
      }
    }
    for (auto& [o, p] : pending) o->set_parent(p, false);
    // Colliders moved under a body by their parent's name ride on it now: counted again.
    if (!pending.empty()) {
      // Only this count is redone: a move can put a collider on a body but makes no new one, so
      // the total stands.
      body_colliders_made = 0;
      for (const auto& made : scene.objects())
        if (on_a_body(*made)) body_colliders_made += made->colliders.size();
      // Only a move under a body can raise the count, so the blame goes to an object moved there.
      for (auto& [o, p] : pending)
        if (on_a_body(*p)) check_colliders("object '" + o->name + "', field 'parent'");
    }
    // Names are unique among siblings once every object is in its place.
    auto unique = [&](const std::vector<Object*>& siblings, const std::string& whose) {
      std::set<std::string> names;
      for (Object* s : siblings)
        if (!names.insert(s->name).second)
          fail("object '" + s->path() + "', field 'name'", "another " + whose + " has this name (names are unique among siblings)");
    };
    // After the moves, so an object that left the top level no longer takes up its name there.
    unique(scene.roots(), "top-level object");
    // Several objects may have moved under one parent; its children are then checked once.
    std::set<Object*> adopted;
    for (auto& [o, p] : pending)
      if (adopted.insert(p).second) unique(p->children(), "child of '" + p->path() + "'");
    resolve(scene);
  }

  // Works off what building queued. `lookup` may be another scene than the one built into, which
  // decides where reference paths are searched.
  void resolve(Scene& lookup) {
    for (auto& r : refs) guard_at([&] { return r.where; }, [&] { assign_slot(r.f->addr(*r.c), r.f->kind, *r.value, &lookup, r.base); });
    for (auto& [o, vp] : buttons) {
      std::string where = "object '" + o->path() + "', field 'button'";
      for (auto it = vp->begin(); it != vp->end(); ++it) {
        const Json& x = *it;
        if (it.key() == "ops") {
          if (!x.is_array()) fail(where, "'ops': expected list of [type, operation]");
          for (const Json& op : x) {
            if (!op.is_array() || op.size() != 2 || !op[0].is_string() || !op[1].is_string())
              fail(where, "each op is [\"ComponentType\", \"operation\"]");
            std::string type = op[0].get<std::string>(), name = op[1].get<std::string>();
            const TypeInfo* t = Registry::get().find(type);
            if (!t) fail(where, "unknown component type '" + type + "'");
            // Checks that the type has the operation, not that some object carries the component.
            // The pair is stored as names.
            if (!t->op(name)) fail(where, "component " + type + " has no operation '" + name + "'");
            o->button->ops.emplace_back(type, name);
          }
        } else if (it.key() == "interactable") {
          if (!x.is_boolean()) fail(where, "'interactable': expected boolean");
          o->button->interactable = x.get<bool>();
        } else if (it.key() == "back" || it.key() == "pause" || it.key() == "primary") {
          if (!x.is_boolean()) fail(where, "'" + it.key() + "': expected boolean");
          // One branch for three flags: the key picks the member to write.
          bool& flag = it.key() == "back" ? o->button->back : it.key() == "pause" ? o->button->pause : o->button->primary;
          flag = x.get<bool>();
        } else {
          fail(where, "unknown button field '" + it.key() + "'");
        }
      }
    }
    // The queues are emptied so that a builder used again does not assign the same fields or add
    // the same operations twice.
    refs.clear();
    buttons.clear();
  }
};

Builder::Builder(Scene& scene, const ParsedScene& parsed, std::string file)
    : impl_(std::make_unique<Impl>(scene, parsed, std::move(file))) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
Builder::~Builder() = default;

// A scene object starts with no parent, an empty path, depth 0 and no base.
Object* Builder::build_top(const Json& def) { return impl_->build_def(def, nullptr, "", 0, nullptr, false); }
Object* Builder::build_template(int id, Object* parent, TemplateCheck* check) {
  return impl_->build_template(id, parent, check);
}
void Builder::finish() { impl_->finish(); }
void Builder::resolve(Scene& lookup) { impl_->resolve(lookup); }
size_t Builder::objects_made() const { return impl_->objects_made; }
size_t Builder::bytes_built() const { return impl_->bytes_built; }
// Makes the limits span several builders of one load. Nothing is checked here; the next object or
// value built is measured against the raised sums.
void Builder::add_made(size_t objects, size_t bytes) {
  impl_->objects_made += objects;
  impl_->bytes_built += bytes;
}
size_t Builder::colliders_made() const { return impl_->colliders_made; }
size_t Builder::bodies_made() const { return impl_->bodies_made; }
size_t Builder::body_colliders_made() const { return impl_->body_colliders_made; }
// As with add_made, the check comes later: the next object built compares the sums with the
// limits, even if it has no collider itself.
void Builder::add_physics(size_t colliders, size_t bodies, size_t body_colliders) {
  impl_->colliders_made += colliders;
  impl_->bodies_made += bodies;
  impl_->body_colliders_made += body_colliders;
}
void Builder::fail(const std::string& where, const std::string& what) const { impl_->fail(where, what); }

}  // namespace pf
