// How a scene file becomes a scene (inside the engine only). Four steps, a file each:
//   json.cpp       the text to one JSON document: size, nesting, duplicate keys
//   templates.cpp  the templates: each chain walked once, without recursion
//   physics_values.cpp    bodies, colliders, materials and gravity, checked against what the
//                        physics accepts before any body is made
//   build.cpp      objects, components, references, buttons and parents
#pragma once
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/object.h"
#include "engine/scene/scene.h"

namespace pf {

using Json = nlohmann::json;

// ---------------------------------------------------------------- limits

constexpr size_t kMaxFileBytes = 32u << 20;
constexpr int kMaxJsonDepth = 256;    // arrays and objects inside each other, anywhere in the file
constexpr int kMaxDepth = 64;         // objects inside objects
constexpr size_t kMaxNameBytes = 256;
constexpr size_t kMaxObjects = 100000;  // made by one load (templates multiply)
constexpr size_t kMaxChildren = 4096;   // in one list of children, and top-level objects
constexpr size_t kMaxTextBytes = 4096;  // a text widget's text
// (The colliders and bodies a scene may hold are the physics' limits: colliders_fit() in object.h.)
// What building may copy out of the file in all, in bytes of values (a template with a long text
// copied thousands of times would otherwise fill the memory).
constexpr size_t kMaxBuiltBytes = 256u << 20;

// ---------------------------------------------------------------- the text

// The text as one JSON object; throws SceneError naming the file (and line and column where
// there is one) for text that is too big, too deep, not JSON, or an object with a key twice.
Json parse_scene_json(const std::string& text, const std::string& file);
// "line L, column C" of a byte of the text.
std::string text_location(const std::string& text, size_t byte);

// ---------------------------------------------------------------- object entries

// The keys of an object entry, in the order they are applied (alphabetical).
enum class Key {
  Active, Body, Button, Camera, Children, Collider, Colliders, Color, Components, Layer, Loop,
  Modal, Name, Order, Parent, Passthrough, Pos, Rot, Scale, Size, Sound, Sprite, Tag, Text, Ui,
};
constexpr int kKeys = int(Key::Ui) + 1;
const char* key_name(Key k);

// An object's definition with its templates merged in: for each key the value that wins (the
// entry's own, else the nearest template's), nullptr where there is none. The values point into
// the parsed document.
struct ObjectEntry {
  const Json* values[kKeys] = {};
  std::string unknown;  // the first key that is no object key, "" if none
  const Json* get(Key k) const { return values[int(k)]; }
};

// A template as the file defines it, expanded once for every scene built from the file.
struct TemplateInfo {
  std::string name;
  const Json* def = nullptr;
  ObjectEntry entry;
  std::string error;  // why an object cannot start from it ("template 'a' includes itself"), or ""
  int parent = -1;    // the template its definition starts from, -1 if none
  int root = -1;      // the last template of its chain: two chains share a template only if they
                      // share their root, which makes "a template inside itself" one comparison
};

class TemplateTable {
 public:
  // Expands every template of `templates` (an object of name: definition). In time linear in
  // the templates' size, whatever their chains: each is merged once onto its parent's entry.
  void expand(const Json& templates);
  int find(const std::string& name) const;  // -1 if none
  const TemplateInfo& at(int id) const { return infos_[size_t(id)]; }
  int size() const { return int(infos_.size()); }

 private:
  std::vector<TemplateInfo> infos_;
  std::vector<std::pair<std::string, int>> by_name_;  // sorted
};

// An object's own keys over a template's entry (nullptr: none). A key that is no object key is
// noted in `unknown`.
ObjectEntry entry_over(const Json& def, const ObjectEntry* base);

// A template of a parsed file, as a scene's Template names it.
struct TemplateData {
  const ParsedScene* parsed = nullptr;
  int id = -1;
};

// The parsed file, shared by every scene built from it (their templates point into it).
struct ParsedScene : std::enable_shared_from_this<ParsedScene> {
  Json doc;
  std::string file;
  TemplateTable templates;
  std::vector<TemplateData> template_data;  // one per template, in the table's order
};

// ---------------------------------------------------------------- values

// A JSON boolean; else throws std::invalid_argument "expected boolean", after "'FIELD': " where a
// field is named.
inline bool json_boolean(const Json& v, const std::string& field = "") {
  if (!v.is_boolean()) throw std::invalid_argument((field.empty() ? "" : "'" + field + "': ") + "expected boolean");
  return v.get<bool>();
}

// The name of a sprite or sound: a string that stays inside the asset folder; else throws
// std::invalid_argument (`expected` for a value that is no string).
std::string asset_name(const Json& v, const char* expected);

// ---------------------------------------------------------------- physics values

// The body, collider, material and gravity values of a scene file, read and checked against what
// the physics accepts, so that no value a file may hold can make a body fail. Each throws
// std::invalid_argument with the field and the range.
BodyDef read_body(const Json& v);
ColliderDef read_collider(const Json& v);
void read_material(const Json& v, Material& m);
Vec2 read_gravity(const Json& v);

// ---------------------------------------------------------------- building

// What the check of a file's templates has seen: one template starting from another shares most
// of its values (and often its whole tree) with it, and each is checked once, so that checking
// every template costs about the file's size, not its templates times their chains.
struct TemplateCheck {
  std::set<std::pair<int, const Json*>> values;                            // (key, value) of a root
  std::set<std::tuple<const Json*, const Json*, int>> trees;               // (children, components, chain root)
};

// Builds objects from entries into a scene: the one place where a file's objects are made, for the
// scene itself, for the check of its templates and for copies of templates made in play.
class Builder {
 public:
  Builder(Scene& scene, const ParsedScene& parsed, std::string file);
  ~Builder();
  // One object of `objects` (with its children).
  Object* build_top(const Json& def);
  // A copy of template `id` under `parent` (or at the top). With `check`, only what that check has
  // not seen yet is built (the object is for the check alone).
  Object* build_template(int id, Object* parent, TemplateCheck* check = nullptr);
  // Parents named by top-level objects, then references and buttons, once every object exists.
  void finish();
  // References and buttons only; `lookup` is the scene whose objects references may name.
  void resolve(Scene& lookup);
  size_t objects_made() const;
  void add_made(size_t objects, size_t bytes);  // what earlier builders of one load made
  size_t bytes_built() const;
  // Colliders and bodies made, against what the physics holds; and those earlier builders of one
  // load made.
  size_t colliders_made() const;
  size_t bodies_made() const;
  size_t body_colliders_made() const;  // of the colliders, those on bodies
  void add_physics(size_t colliders, size_t bodies, size_t body_colliders);
  [[noreturn]] void fail(const std::string& where, const std::string& what) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pf
