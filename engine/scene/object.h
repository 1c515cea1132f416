// Scene objects: a name, a tag, an active flag, a place in the tree, a transform, an optional look
// (sprite or UI widget), an optional body and colliders, and the components that give it behaviour.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/math.h"

namespace pf {

class Component;
struct Material;
class Scene;

// A sprite is named; the renderer finds the picture by name. An empty name draws nothing.
struct Sprite {
  std::string name;
  friend bool operator==(const Sprite& a, const Sprite& b) { return a.name == b.name; }
};

// An object template of the current scene, copied by instantiate().
struct Template;

struct TextWidget {
  std::string text;
  float size = 36;  // reference pixels
  Color color{1, 1, 1, 1};
  int align = 0;    // -1 left, 0 centre, 1 right
  bool bold = true;
  bool one_line = false;  // never broken: drawn smaller when it does not fit (numbers)
  float pad[4] = {0, 0, 0, 0};  // left, right, top, bottom: fractions of the box kept free of words
  uint32_t version = 0;  // bumped on every change, so renderers re-render only then
  void set(const std::string& s) {
    if (s != text) {
      text = s;
      changed();
    }
  }
  void set(const char* s, size_t n) {
    if (text.size() != n || text.compare(0, n, s, n) != 0) {
      text.assign(s, n);
      changed();
    }
  }
  void changed() {
    ++version;
    ++changes_;
  }
  // How many times any text changed, or was made or copied, so far: a scoreboard that writes the
  // same numbers into the same texts, with none changed since (and no object come or gone),
  // knows they still read so.
  static uint64_t changes() { return changes_; }
  // A number, in the game's way of writing numbers (engine/core/numtext.h). Writing one costs
  // most of what a scoreboard does in a frame, so the same number again, into a text nobody
  // wrote since, is not written again. (Compared bit for bit: -0 and 0 print differently, and a
  // NaN is never equal to itself.)
  void set_number(float v) {
    if (number_version_ != version || std::memcmp(&number_, &v, sizeof v) != 0) write_number(v);
  }

 private:
  void write_number(float v);
  float number_ = 0;
  uint32_t number_version_ = ~0u;  // the version the number was written at
  static inline uint64_t changes_ = 0;
  struct Counted {  // a text made, or copied over another, is a change too
    Counted() { ++changes_; }
    Counted(const Counted&) { ++changes_; }
    Counted& operator=(const Counted&) {
      ++changes_;
      return *this;
    }
  } counted_;
};

struct ButtonWidget {
  // Operations bound in the scene file: (component type, operation), run in order on a click.
  std::vector<std::pair<std::string, std::string>> ops;
  // Handlers attached at run time by components; run after the scene's operations.
  std::vector<std::function<void()>> handlers;
  bool pressed = false;      // drawn with the pressed look
  bool interactable = true;
  bool back = false;   // Escape and the Android back key press it (when a press could reach it)
  bool pause = false;  // the scene's pause button: pressed when the window loses focus; a back too
  bool primary = false;  // Space, Enter and the gamepad's A press it; the focus ring starts on it
};

struct CameraData {
  float size = 10;  // half the visible height in world units (orthographic)
  Color background{0.1f, 0.12f, 0.2f, 1};
};

enum class BodyType { Static, Kinematic, Dynamic };

struct BodyDef {
  BodyType type = BodyType::Static;
  float gravity_scale = 1;
  float linear_damping = 0;
  float angular_damping = 0.05f;
  bool fixed_rotation = false;
  bool bullet = false;
  bool sleep = true;  // may fall asleep at rest (a ball balanced on a pin must not)
};

struct ColliderDef {
  enum class Shape { Circle, Box } shape = Shape::Circle;
  float radius = 0.5f;
  float w = 1, h = 1;     // box size
  Vec2 offset;
  float angle = 0;        // box angle in degrees, relative to the body
  bool trigger = false;
  float density = 1;
  std::string material;   // shared material name; empty: the scene's default
  Material* resolved = nullptr;  // the scene's material of that name, once looked up
};

// What the physics holds in one scene. Colliders that all lie in one place make pairs as the
// square of their number, and Box2D walks them in one frame: past these a frame costs seconds
// (or never ends), so a scene file past them is refused at load, and bodies and colliders made in
// play past them are left out with a warning. Levels use a few dozen colliders and bodies.
//
// A frame costs the pairs that colliders on bodies meet, times the contacts Box2D looks through
// for each (up to kMaxContacts): about colliders on bodies times colliders in all. Up to
// kMaxColliders any of them may be on bodies; a scene of more (a field of thousands of pins)
// holds them only if nearly all lie still without a body, so that its worst heap costs about
// what the worst heap of kMaxColliders does.
constexpr size_t kMaxColliders = 1024;       // in a scene, template copies included
constexpr size_t kMaxStillColliders = 4096;  // in a scene with at most kMaxBodyColliders on bodies
constexpr size_t kMaxBodyColliders = 64;     // on bodies (riding children included), past kMaxColliders
constexpr size_t kMaxObjectColliders = 64;   // on one object
constexpr size_t kMaxBodies = 256;           // objects with a body of their own

// Whether a scene may hold `colliders` colliders, `on_bodies` of them on bodies.
constexpr bool colliders_fit(size_t colliders, size_t on_bodies) {
  return colliders <= kMaxColliders || (colliders <= kMaxStillColliders && on_bodies <= kMaxBodyColliders);
}

class Object {
 public:
  explicit Object(Scene* scene) : scene_(scene) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object();

  std::string name;
  std::string tag;

  Scene& scene() const { return *scene_; }

  // --- tree ---
  Object* parent() const { return parent_; }
  const std::vector<Object*>& children() const { return children_; }
  // Re-parents; keep_world keeps the world position (not scale or rotation).
  void set_parent(Object* p, bool keep_world = true);
  Object* find_child(const std::string& child_name) const;
  std::string path() const;

  // --- activation and lifetime ---
  bool active_self() const { return active_self_; }
  bool active() const { return active_here_; }  // active here and in every parent
  void set_active(bool on);
  bool exists() const { return !destroyed_; }
  bool destroy_requested() const { return destroy_requested_; }

  // --- transform (world units; for UI objects, reference pixels) ---
  Vec3 local_position() const { return local_pos_; }
  void set_local_position(Vec3 p);
  Quat local_rotation() const { return local_rot_; }
  void set_local_rotation(Quat q);
  void set_local_euler(Vec3 degrees) { set_local_rotation(Quat::euler(degrees)); }
  Vec3 local_scale() const { return local_scale_; }
  void set_local_scale(Vec3 s);
  Vec3 position() const { return parent_ ? world_position() : local_pos_; }
  void set_position(Vec3 p);
  Quat rotation() const { return parent_ ? world_rotation() : local_rot_; }
  // The angle of rotation() about z in degrees, as a 2D body sees it (rotation().z_degrees()).
  float z_degrees() const;
  void set_rotation(Quat q);
  Vec3 lossy_scale() const;
  // Changes whenever where the object shows may have changed: its own or an ancestor's position,
  // rotation or scale, or its parent. (Drawing keeps what did not move.)
  uint32_t transform_version() const { return transform_version_; }
  // How far a shake that the player asked to see still (reduced motion) has moved this object
  // and what it carries from where they are drawn; physics follows the real place.
  Vec3 shake;
  Vec3 shaken() const {
    Vec3 s = shake;
    for (const Object* o = parent_; o; o = o->parent_) s = s + o->shake;
    return s;
  }
  // Moves along the object's own axes.
  void translate_local(Vec3 d) { set_position(position() + rotation().rotate(d)); }
  void rotate_local_z(float degrees) { set_local_rotation(local_rot_ * Quat::axis_angle({0, 0, 1}, degrees)); }

  // --- look ---
  // Read as fields; written through the setters, which tell the scene that the look may have
  // changed (drawing looks again only at what it was told of).
  const Sprite& sprite = sprite_;
  const Color& color = color_;
  const Vec2& size = size_;  // world units for world sprites, reference pixels for UI objects
  const int& layer = layer_;  // draw order: layer, then order, then scene order
  const int& order = order_;
  const bool& ui = ui_;  // lives on the screen canvas
  void set_sprite(const Sprite& s);
  void set_sprite(const std::string& name) { set_sprite(Sprite{name}); }
  void set_color(Color c);
  void set_size(Vec2 s);
  void set_layer(int l);
  void set_order(int o);
  void set_ui(bool on);
  bool modal = false;  // a canvas panel that, while shown, takes every press on the screen
  // A canvas picture that takes no press: a press on it is one on what lies under it, as if it
  // were not there (a caption's plate that a played-back run's touches must not see).
  bool passthrough = false;
  std::unique_ptr<TextWidget> text;
  std::unique_ptr<ButtonWidget> button;
  std::unique_ptr<CameraData> camera;
  std::string sound;        // a sound object: plays when made or activated
  bool sound_loop = false;

  // --- physics (see physics.h for what acts on them) ---
  std::unique_ptr<BodyDef> body;
  std::vector<ColliderDef> colliders;
  void* physics_body = nullptr;  // the physics module's own handle
  bool transform_dirty = false;  // moved by code since the last physics step

  // --- components ---
  const std::vector<Component*>& components() const { return components_; }
  // C stays Component: naming it as a template parameter defers the use of the complete type
  // (typeid, dynamic_cast) to the caller, which clang insists on; Component is only declared here.
  template <class T, class C = Component>
  T* get() const {
    // The exact type first: cheap, and what frame steps ask for. The same type_info object
    // settles it without comparing names (all our types live in one program, where each type has
    // one); a type known by name only, as across shared libraries, is looked for after.
    for (C* c : components_)
      if (&typeid(*c) == &typeid(T)) return static_cast<T*>(c);
    return get_otherwise<T, C>();
  }
  // (Apart, so that the first look, asked every frame, costs only itself.)
  template <class T, class C = Component>
  [[gnu::noinline]] T* get_otherwise() const {
    for (C* c : components_)
      if (typeid(*c) == typeid(T)) return static_cast<T*>(c);
    for (C* c : components_)
      if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  Component* get(const std::string& type_name) const;

  // Engine-internal.
  // The physics step puts a root object where its body went (q: its new turn, if it turned).
  // The body is there already: nothing is noted for the next step.
  void place_by_body(Vec3 p, const Quat* q);
  void attach(Object* child);
  void detach_from_parent();
  void mark_destroy_requested();
  void mark_destroyed();
  void add_component(Component* c) { components_.push_back(c); }
  // The template this object is the root copy of (its pool), if any.
  const std::string* pool = nullptr;
  // Takes another object's state (a recycled copy from its template's fresh build, a clone from
  // its original): everything but components, children and place in the tree. (A member added to
  // Object is copied here and in Scene::copy_built, which copies every member as it stands.)
  void copy_state_from(const Object& other);
  int scene_index = 0;  // creation order in the scene

 private:
  Vec3 world_position() const;
  Quat world_rotation() const;
  void mark_transform_dirty();
  void bump_transform_version();
  friend class Scene;
  uint64_t change_seq_ = 0;  // where it stands in the scene's list of changes (see Scene::changes)
  void look_touched();

  Sprite sprite_;
  Color color_{1, 1, 1, 1};
  Vec2 size_{1, 1};
  int layer_ = 0;
  int order_ = 0;
  bool ui_ = false;

  Scene* scene_;
  std::vector<Object*> children_;
  std::vector<Component*> components_;
  bool active_self_ = true;
  bool destroyed_ = false;
  bool active_here_ = true;  // active_self_ and not destroyed, here and in every parent
  void refresh_active();
  bool destroy_requested_ = false;
  // The transform, with what is worked out from it, side by side: asked for many times a frame.
  Object* parent_ = nullptr;
  uint32_t transform_version_ = 0;  // every bump goes with look_touched(): drawing follows those
  // Where a child is in the world, and how it is turned, as last worked out: components and the
  // physics step ask several times a frame, and the answer walks every ancestor. Each holds while
  // the transform version it was worked out at stands (every change to this object's or an
  // ancestor's transform, or to its parent, moves the version); a scene copy starts without them.
  static constexpr uint64_t kNotKnown = ~uint64_t(0);  // never a transform version
  mutable uint64_t world_pos_at_ = kNotKnown;
  mutable Vec3 world_pos_;
  mutable uint64_t world_rot_at_ = kNotKnown;
  mutable Quat world_rot_;
  Vec3 local_pos_;
  Quat local_rot_;
  Vec3 local_scale_{1, 1, 1};
  // The angle of the rotation it was worked out from, compared bit for bit: a bar that moves
  // every frame keeps its turn, and the angle (an arc tangent) stands.
  mutable Quat angle_of_;
  mutable float angle_ = 0;
  mutable bool angle_known_ = false;
};

// The camera an object holds, or the default one where it holds none (or one of no height).
inline float camera_size(const Object& o) { return o.camera && o.camera->size > 0 ? o.camera->size : CameraData{}.size; }
inline Color camera_background(const Object& o) { return o.camera ? o.camera->background : CameraData{}.background; }

// The draw order of the world and of a canvas's siblings: layer, then order, then scene order (a
// total order, so any sort gives the same list).
inline bool draws_before(const Object* a, const Object* b) {
  if (a->layer != b->layer) return a->layer < b->layer;
  if (a->order != b->order) return a->order < b->order;
  return a->scene_index < b->scene_index;
}

}  // namespace pf
