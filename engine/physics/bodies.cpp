// Building and taking down bodies and fixtures: own bodies, colliders riding on an ancestor's
// body, and the shared static body with its owners.
#include <cassert>
#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/object.h"
#include "engine/physics/world.h"
#include "engine/scene/scene.h"

namespace pf {

namespace {
constexpr float kDeg = 3.14159265358979f / 180.0f;

// The nearest ancestor (or o itself) that carries a body definition.
Object* body_owner(Object& o) {
  for (Object* p = &o; p; p = p->parent())
    if (p->body) return p;
  return nullptr;
}

// Where a body sits: its position and angle in the world.
struct Frame {
  Vec3 pos;
  float angle;  // radians
};

Frame frame_of(const Object& o) { return {o.position(), o.z_degrees() * kDeg}; }

// Box2D asserts that a body's rotational inertia about its centre of mass comes out above zero,
// and computes it in floats as the inertia about the body's origin less mass x distance^2. For a
// collider far from the origin for its size the two nearly cancel and rounding can leave nothing.
// So a collider adds mass only while its distance^2 from the origin is at most kMassReach times its
// own inertia per mass, on a body with at most kMassiveFixtures such colliders: then the rounding
// stays below half the true inertia for every set of them (colliders can come and go). Other
// colliders still collide; they weigh nothing. (The shared static body never has mass: an owner
// that is switched gets a body of its own, made here again.)
constexpr float kMassReach = 2e4f;
constexpr int kMassiveFixtures = 200;
// Bodies and colliders beyond this distance from the origin are left out of the world.
constexpr float kWorldReach = 1e6f;

bool within_reach(float x) { return std::fabs(x) <= kWorldReach; }  // false for NaN too

int massive_fixtures(b2Body* body) {
  int n = 0;
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) n += f->GetDensity() > 0;
  return n;
}

// o's colliders as fixtures of `body` (which sits at `at`), noted as riding on `body_obj`.
void add_fixtures(Physics::World& w, b2Body* body, Frame at, Object& body_obj, Object& o, std::vector<b2Fixture*>* made) {
  // The collider's place relative to the body, from the object's world transform.
  Vec3 op = o.position();
  float oa = o.z_degrees() * kDeg;
  float c = std::cos(-at.angle), s = std::sin(-at.angle);
  Vec3 d = op - at.pos;
  b2Vec2 rel(c * d.x - s * d.y, s * d.x + c * d.y);
  float rel_angle = oa - at.angle;
  Scene& scene = o.scene();
  const bool may_weigh = body != w.statics;
  int massive = may_weigh ? massive_fixtures(body) : 0;
  for (size_t i = 0; i < o.colliders.size(); ++i) {
    if (!colliders_fit(w.fixtures + 1, w.body_fixtures + (body != w.statics))) {
      if (!w.warned_colliders) {
        std::string has = std::to_string(w.fixtures) + " colliders";
        if (w.fixtures < kMaxStillColliders)
          has += ", " + std::to_string(w.body_fixtures) + " of them on bodies (past " + std::to_string(kMaxColliders) +
                 " it holds at most " + std::to_string(kMaxBodyColliders) + " there)";
        log_line("warning: physics: the scene has " + has + "; those of '" + o.path() +
                 "' and any made after them past these limits are left out");
      }
      w.warned_colliders = true;
      return;
    }
    const ColliderDef& cd = o.colliders[i];
    b2FixtureDef fd;
    b2CircleShape circle;
    b2PolygonShape box;
    float cr = std::cos(rel_angle), sr = std::sin(rel_angle);
    b2Vec2 off(rel.x + cr * cd.offset.x - sr * cd.offset.y, rel.y + sr * cd.offset.x + cr * cd.offset.y);
    if (!within_reach(off.x) || !within_reach(off.y) || !std::isfinite(rel_angle)) {
      log_line("warning: physics: a collider of '" + o.path() + "' lies too far from its body '" + body_obj.path() +
               "' (or at no number) and is left out");
      continue;
    }
    float density = cd.density;
    if (may_weigh && density > 0) {
      // Inertia per mass about the collider's own centre.
      float own = cd.shape == ColliderDef::Shape::Circle ? 0.5f * cd.radius * cd.radius : (cd.w * cd.w + cd.h * cd.h) / 12;
      if (b2Dot(off, off) > kMassReach * own || massive >= kMassiveFixtures) {
        density = 0;
        if (body->GetType() != b2_staticBody)
          log_line("warning: physics: a collider of '" + o.path() + "' is too far from the origin of its body '" +
                   body_obj.path() + "' for its size (or the body has " + std::to_string(kMassiveFixtures) +
                   " colliders with mass); it adds no mass");
      }
      massive += density > 0;
    }
    if (cd.shape == ColliderDef::Shape::Circle) {
      circle.m_radius = cd.radius;
      circle.m_p = off;
      fd.shape = &circle;
    } else {
      box.SetAsBox(cd.w * 0.5f, cd.h * 0.5f, off, rel_angle + cd.angle * kDeg);
      fd.shape = &box;
    }
    Material* m = scene.material(cd.material);
    fd.isSensor = cd.trigger;
    fd.density = density;
    fd.restitution = m->bounciness;
    fd.friction = m->friction;
    auto* fi = new FixtureInfo{&o, &body_obj, int(i), cd.material};
    fd.userData.pointer = reinterpret_cast<uintptr_t>(fi);
    b2Fixture* f = body->CreateFixture(&fd);
    ++w.fixtures;
    if (body != w.statics) ++w.body_fixtures;
    ++w.fixtures_version;
    w.by_material[cd.material].push_back(f);
    if (made) made->push_back(f);
  }
}

// Children with colliders and no body of their own ride on their ancestor's body.
template <class Fn>
void each_rider(Object& o, Fn fn) {
  std::vector<Object*> stack(o.children().begin(), o.children().end());
  while (!stack.empty()) {
    Object* c = stack.back();
    stack.pop_back();
    if (c->body || !c->active() || !c->exists()) continue;
    if (!c->colliders.empty()) fn(*c);
    for (Object* g : c->children()) stack.push_back(g);
  }
}
}  // namespace

void Physics::World::forget(b2Fixture* f) {
  ++fixtures_version;
  touching.erase_fixture(f);
  manual.erase_fixture(f);
  auto has_f = [f](const Pair& p) { return p.first == f || p.second == f; };
  began.erase(std::remove_if(began.begin(), began.end(), has_f), began.end());
  carried.erase(std::remove_if(carried.begin(), carried.end(), has_f), carried.end());
  FixtureInfo* fi = info(f);
  auto& v = by_material[fi->material];
  v.erase(std::remove(v.begin(), v.end(), f), v.end());
  delete fi;
  f->GetUserData().pointer = 0;
  --fixtures;
  if (f->GetBody() != statics) --body_fixtures;
}

Object* Physics::World::merged_owner(Object& o) {
  for (Object* p = &o; p; p = p->parent())
    if (merged.count(p)) return p;
  return nullptr;
}

void Physics::add(Object& o) {
  World& w = *w_;
  if (o.physics_body) return;
  Object* owner = body_owner(o);
  if (owner && owner != &o) {
    // A collider on a child: it joins its ancestor's body.
    if (!owner->physics_body) {
      if (owner->active()) add(*owner);
      return;
    }
    if (!o.colliders.empty()) {
      b2Body* body = static_cast<b2Body*>(owner->physics_body);
      if (body == w.statics) {
        add_fixtures(w, body, {}, *owner, o, &w.merged[owner]);
      } else {
        add_fixtures(w, body, frame_of(*owner), *owner, o, nullptr);
        body->ResetMassData();
      }
      // So that deactivating or destroying the child takes its fixtures away again.
      o.physics_body = body;
    }
    return;
  }
  if (!owner && o.colliders.empty()) return;
  BodyDef def = o.body ? *o.body : BodyDef{};
  if (def.type == BodyType::Static && w.share_statics && !w.apart.count(&o)) {
    if (!w.statics) {
      b2BodyDef bd;
      bd.type = b2_staticBody;
      w.statics = w.world.CreateBody(&bd);
    }
    std::vector<b2Fixture*>& mine = w.merged[&o];
    add_fixtures(w, w.statics, {}, o, o, &mine);
    o.physics_body = w.statics;
    o.transform_dirty = false;
    each_rider(o, [&](Object& c) {
      add_fixtures(w, w.statics, {}, o, c, &mine);
      c.physics_body = w.statics;
    });
    return;
  }
  if (w.bodies.size() >= kMaxBodies) {
    if (!w.warned_bodies)
      log_line("warning: physics: the scene has " + std::to_string(kMaxBodies) + " bodies; '" + o.path() +
               "' and any made after it have none");
    w.warned_bodies = true;
    return;
  }
  b2BodyDef bd;
  bd.type = def.type == BodyType::Dynamic ? b2_dynamicBody : def.type == BodyType::Kinematic ? b2_kinematicBody : b2_staticBody;
  Frame at = frame_of(o);
  if (!within_reach(at.pos.x) || !within_reach(at.pos.y) || !std::isfinite(at.angle)) {
    // Box2D refuses a body at a place that is no number; far out, its floats lose the metre.
    log_line("warning: physics: '" + o.path() + "' is beyond " + std::to_string(int(kWorldReach)) +
             " units from the origin (or at no number); it has no body");
    return;
  }
  bd.position.Set(at.pos.x, at.pos.y);
  bd.angle = at.angle;
  bd.gravityScale = def.gravity_scale;
  bd.linearDamping = def.linear_damping;
  bd.angularDamping = def.angular_damping;
  bd.fixedRotation = def.fixed_rotation;
  bd.bullet = def.bullet;
  bd.allowSleep = def.sleep;
  bd.userData.pointer = reinterpret_cast<uintptr_t>(&o);
  b2Body* body = w.world.CreateBody(&bd);
  o.physics_body = body;
  o.transform_dirty = false;
  w.bodies[&o] = body;
  if (bd.type != b2_staticBody) w.list.push_back({&o, body, b2Vec2(NAN, NAN), NAN});
  add_fixtures(w, body, at, o, o, nullptr);
  each_rider(o, [&](Object& c) {
    add_fixtures(w, body, at, o, c, nullptr);
    c.physics_body = body;
  });
  body->ResetMassData();
}

void Physics::remove(Object& o) {
  World& w = *w_;
  auto it = w.bodies.find(&o);
  if (it != w.bodies.end()) {
    b2Body* b = it->second;
    assert(b->GetWorld() == &w.world && "a body of another world");
    w.forget(b);
    // Child collider objects point at this body too.
    std::vector<Object*> stack(o.children().begin(), o.children().end());
    while (!stack.empty()) {
      Object* c = stack.back();
      stack.pop_back();
      if (c->physics_body == b) c->physics_body = nullptr;
      for (Object* g : c->children()) stack.push_back(g);
    }
    w.world.DestroyBody(b);
    w.bodies.erase(it);
    auto& l = w.list;
    auto at = std::find_if(l.begin(), l.end(), [b](const auto& e) { return e.body == b; });
    if (at != l.end()) l.erase(at);
    o.physics_body = nullptr;
    return;
  }
  if (!o.physics_body) return;
  b2Body* b = static_cast<b2Body*>(o.physics_body);
  if (b == w.statics) {
    // On the shared static body: an owner takes its riders' fixtures along, a rider only its own.
    Object* owner = w.merged_owner(o);
    if (!owner) {
      o.physics_body = nullptr;
      return;
    }
    auto& list = w.merged[owner];
    size_t keep = 0;
    for (b2Fixture* f : list) {
      Object* of = info(f)->obj;
      if (owner == &o || of == &o) {
        of->physics_body = nullptr;
        w.forget(f);
        b->DestroyFixture(f);
      } else {
        list[keep++] = f;
      }
    }
    list.resize(keep);
    if (owner == &o) w.merged.erase(owner);
    o.physics_body = nullptr;
    return;
  }
  // A child collider riding on an ancestor's body: drop only its fixtures.
  std::vector<b2Fixture*> mine;
  for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
    if (info(f)->obj == &o) mine.push_back(f);
  for (b2Fixture* f : mine) {
    w.forget(f);
    b->DestroyFixture(f);
  }
  o.physics_body = nullptr;
}

b2Body* Physics::World::split(Physics& physics, Object& owner) {
  auto it = merged.find(&owner);
  if (it == merged.end()) return nullptr;
  // Which collider each fixture was, so that the pairs it was in can follow it to the new one.
  struct Old {
    b2Fixture* f;
    Object* obj;
    int index;
  };
  std::vector<Old> old;
  old.reserve(it->second.size());
  switching = true;
  for (b2Fixture* f : it->second) {
    FixtureInfo* fi = info(f);
    old.push_back({f, fi->obj, fi->index});
    fi->obj->physics_body = nullptr;
    auto& v = by_material[fi->material];
    v.erase(std::remove(v.begin(), v.end(), f), v.end());
    delete fi;
    f->GetUserData().pointer = 0;
    statics->DestroyFixture(f);
    --fixtures;
    ++fixtures_version;
  }
  switching = false;
  merged.erase(it);
  apart.insert(&owner);
  physics.add(owner);
  b2Body* body = static_cast<b2Body*>(owner.physics_body);
  if (!body) return nullptr;
  auto renamed = [&](b2Fixture* f) -> b2Fixture* {
    for (const Old& o : old) {
      if (o.f != f) continue;
      for (b2Fixture* g = body->GetFixtureList(); g; g = g->GetNext())
        if (info(g)->obj == o.obj && info(g)->index == o.index) return g;
      return nullptr;
    }
    return f;
  };
  auto rename = [&](std::vector<Pair>& pairs) {
    size_t keep = 0;
    for (const Pair& p : pairs) {
      b2Fixture* a = renamed(p.first);
      b2Fixture* b = renamed(p.second);
      if (a && b) pairs[keep++] = make_pair(a, b);
    }
    pairs.resize(keep);
  };
  rename(touching.v);
  rename(manual.v);
  rename(carried);
  rename(began);
  return body;
}

}  // namespace pf
