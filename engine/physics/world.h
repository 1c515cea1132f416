// Inside the physics module (physics.cpp, bodies.cpp): the Box2D world, the notes each
// fixture carries, and the bookkeeping of contacts. Nothing outside engine/physics* includes it.
#pragma once
#include <box2d/box2d.h>

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/physics/physics.h"

namespace pf {

// What a fixture stands for: the object whose collider it is, the object whose body it rides on
// (itself, an ancestor with a body, or, on the shared static body, the object that owns the
// collider's place there), and which of the object's colliders it is.
struct FixtureInfo {
  Object* obj;
  Object* body_obj;
  int index;
  std::string material;
};

inline FixtureInfo* info(b2Fixture* f) { return reinterpret_cast<FixtureInfo*>(f->GetUserData().pointer); }

using Pair = std::pair<b2Fixture*, b2Fixture*>;
inline Pair make_pair(b2Fixture* a, b2Fixture* b) { return a < b ? Pair{a, b} : Pair{b, a}; }

// A few touching pairs at a time: a flat vector beats a tree and, once grown, allocates nothing.
struct PairSet {
  std::vector<Pair> v;
  PairSet() { v.reserve(64); }
  bool count(const Pair& p) const { return std::find(v.begin(), v.end(), p) != v.end(); }
  bool insert(const Pair& p) {
    if (count(p)) return false;
    v.push_back(p);
    return true;
  }
  void erase(const Pair& p) {
    auto it = std::find(v.begin(), v.end(), p);
    if (it == v.end()) return;
    *it = v.back();
    v.pop_back();
  }
  void erase_fixture(b2Fixture* f) {
    v.erase(std::remove_if(v.begin(), v.end(), [f](const Pair& p) { return p.first == f || p.second == f; }), v.end());
  }
  void clear() { v.clear(); }
  void swap(PairSet& o) { v.swap(o.v); }
  std::vector<Pair>::const_iterator begin() const { return v.begin(); }
  std::vector<Pair>::const_iterator end() const { return v.end(); }
};

struct Physics::World : b2ContactListener, b2ContactFilter {
  b2World world{b2Vec2(0, -9.81f)};
  std::vector<ContactEvent>* out = nullptr;
  std::vector<Object*> moved;  // objects with bodies moved by code since the last step
  PairSet touching;  // pairs reported as begun and not yet ended
  PairSet manual;    // pairs found by our own overlap test (kinematic vs non-dynamic)
  PairSet now;       // this step's overlaps of that test
  std::vector<Pair> began;
  std::vector<Pair> carried;  // touching pairs whose Box2D contact went with a body type switch
  bool switching = false;     // a body changes type or place: Box2D drops its contacts, we keep them
  std::unordered_map<const Object*, b2Body*> bodies;  // bodies of their own
  struct Moving {
    Object* obj;
    b2Body* body;
    b2Vec2 pos;  // where the last step left the object
    float angle;
  };
  std::vector<Moving> list;  // bodies that are not static, for the step's loops
  std::map<std::string, std::vector<b2Fixture*>> by_material;

  // Static colliders that never move are fixtures of one static body at the origin, so that a
  // step does not walk one body per pin. Each owner (the object that would have had the body)
  // keeps the list of its fixtures there, its riding children's included. An owner that is moved
  // or switched by code leaves for a body of its own, and keeps it from then on.
  bool share_statics = true;
  b2Body* statics = nullptr;
  std::unordered_map<const Object*, std::vector<b2Fixture*>> merged;
  std::unordered_set<const Object*> apart;

  // Against colliders_fit() and kMaxBodies for what is made in play; each warns once a world.
  size_t fixtures = 0;
  size_t body_fixtures = 0;  // of them, those not on the shared static body
  bool warned_colliders = false, warned_bodies = false, warned_contacts = false;

  World() {
    world.SetContactListener(this);
    world.SetContactFilter(this);
    began.reserve(64);
    moved.reserve(256);
    warm_contact_blocks();
  }
  // Box2D takes its contacts from a pool that grows by a chunk at a time, the first time that
  // many touch; a chunk's worth is taken and given back at once, so that the first contacts of a
  // level (a ball meeting its first pin) allocate nothing.
  void warm_contact_blocks() {
    constexpr int kContacts = 64;
    b2BlockAllocator* pool = world.GetContactManager().m_allocator;
    void* taken[kContacts];
    for (void*& p : taken) p = pool->Allocate(int(sizeof(b2Contact)));
    for (void* p : taken) pool->Free(p, int(sizeof(b2Contact)));
  }

  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

  void BeginContact(b2Contact* c) override { began.push_back(make_pair(c->GetFixtureA(), c->GetFixtureB())); }
  void EndContact(b2Contact* c) override {
    Pair p = make_pair(c->GetFixtureA(), c->GetFixtureB());
    if (switching) {
      // The pair still touches as far as the game knows; the next step tells whether it does.
      carried.push_back(p);
      return;
    }
    touching.erase(p);
    began.erase(std::remove(began.begin(), began.end(), p), began.end());
  }

  // Bumped whenever a fixture comes or goes or a body changes type: what the overlap test keeps
  // of the world is made again when it moved on.
  uint64_t fixtures_version = 1;
  // The triggers on bodies that are not dynamic, as of `still_triggers_version`: all a solid
  // kinematic fixture can overlap that the game hears of.
  std::vector<b2Fixture*> still_triggers;
  uint64_t still_triggers_version = 0;
  void find_still_triggers();

  void settle_carried();
  static bool box2d_touching(const Pair& p);
  void emit(const Pair& p);
  void kinematic_overlaps();

  // Forgets a fixture everywhere (pairs, material lists) and frees its note; Box2D's fixture
  // itself is destroyed by the caller.
  void forget(b2Fixture* f);
  void forget(b2Body* body) {
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) forget(f);
  }

  // The owner whose fixtures on the shared static body include o's, or nullptr.
  Object* merged_owner(Object& o);
  // Takes an owner's fixtures off the shared static body and gives it a body of its own at its
  // present place; the pairs it was touching stay touching. Returns the new body.
  b2Body* split(Physics& physics, Object& owner);
};

// The copy of the world the aiming guide predicts on (predict.cpp).
struct Physics::Copy : b2ContactListener {
  b2World world{b2Vec2(0, -9.81f)};
  const b2Body* of = nullptr;  // the live body it predicts
  b2Body* ball = nullptr;      // its stand-in
  int fixtures = -1;           // the live world's fixtures when it was made
  std::vector<std::pair<b2Body*, b2Body*>> moving;  // live, copy: bodies that may move
  bool hit = false;

  void BeginContact(b2Contact* c) override {
    b2Fixture* a = c->GetFixtureA();
    b2Fixture* b = c->GetFixtureB();
    if (a->IsSensor() || b->IsSensor()) return;
    if (a->GetBody() == ball || b->GetBody() == ball) hit = true;
  }
};

}  // namespace pf
