// 2D rigid-body physics on Box2D. Bodies and colliders are described on the object (BodyDef,
// ColliderDef); the world is built when the object becomes active. Contacts that begin during a
// step are collected and handed out after it, never inside Box2D's callbacks.
//
// Static colliders share one static body, so that a step costs the same with 30 pins or 3000:
// each fixture still names its own object, so contacts reach the object and its components as
// if it had a body of its own. An object there that code moves (or switches to kinematic or
// dynamic) gets a body of its own at that moment, touching what it touched, and keeps it.
#pragma once
#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace pf {

class Object;
class Scene;
struct Material;

struct ContactEvent {
  Object* a;
  Object* b;
  bool trigger;  // either collider was a trigger
};

// Box2D's contacts (pairs of colliders whose boxes overlap) a world keeps at most: a pair past
// them is not made (a warning says so once), so that one step's work stays bounded whatever lies
// on top of what.
constexpr int kMaxContacts = 512;

class Physics {
 public:
  Physics();
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  void set_gravity(Vec2 g);
  void add(Object& o);     // builds o's body (no-op without a BodyDef or colliders)
  void remove(Object& o);  // destroyed or deactivated
  void reset();            // a new scene: an empty world

  // Pushes moved transforms in, steps, pulls positions out, collects contacts.
  void step(float dt);
  const std::vector<ContactEvent>& contacts() const { return contacts_; }
  void clear_contacts() { contacts_.clear(); }

  // A material's bounciness changed: update its fixtures and the contacts already touching.
  void material_changed(const Material& m);
  // An object with a body was moved by code; the next step carries the body along.
  void note_moved(Object& o);
  // Switches o's body between kinematic and dynamic, keeping its position and velocity.
  void set_kinematic(Object& o, bool kinematic);

  int body_count() const;
  int fixture_count() const;
  // Off: every static object gets a body of its own, as Box2D's own examples build them (for
  // comparisons). Takes effect for bodies built from then on.
  void share_static_bodies(bool on);

  // Where o's body would go from where it stands if it fell free now (dynamic, with the velocity
  // it has), stepped as the game steps it (`dt` a step, Box2D's step with the game's iterations)
  // on a copy of the world's solid colliders: `path` gets its centre after each step, up to
  // `steps`, and ends with the step in which it first touches a solid collider (true) or after
  // `steps` (false). The played world and its contacts are not touched. The copy is kept until
  // the colliders change, so that a prediction allocates nothing once warmed up.
  bool predict_fall(const Object& o, float dt, int steps, std::vector<Vec2>& path);

  struct World;
  World& internal() { return *w_; }

 private:
  struct Copy;
  std::unique_ptr<Copy> copy_;
  std::unique_ptr<World> w_;
  std::vector<ContactEvent> contacts_;
};

// Box2D's own timing of each step's phases (its profile, which nothing in the game reads): off
// unless turned on, so that no frame pays for clock reads nobody looks at.
void set_step_timing(bool on);
bool step_timing();

// What components may do with an object's body.
bool is_kinematic(const Object& o);
Vec2 velocity(const Object& o);
void set_velocity(Object& o, Vec2 v);
// The shared material of the object's first circle collider (or first collider), nullptr if none.
Material* collider_material(Object& o);

}  // namespace pf
