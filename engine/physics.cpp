#include "engine/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/scene.h"

namespace pf {

namespace {
constexpr float kDeg = 3.14159265358979f / 180.0f;

struct FixtureInfo {
  Object* obj;       // the object that carries the collider
  Object* body_obj;  // the object that carries the body
  std::string material;
};

using Pair = std::pair<b2Fixture*, b2Fixture*>;
Pair make_pair(b2Fixture* a, b2Fixture* b) { return a < b ? Pair{a, b} : Pair{b, a}; }

FixtureInfo* info(b2Fixture* f) { return reinterpret_cast<FixtureInfo*>(f->GetUserData().pointer); }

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
}  // namespace

namespace {
std::vector<Object*> g_moved;
}

void note_moved_body(Object* o) {
  if (g_moved.capacity() == 0) g_moved.reserve(256);
  g_moved.push_back(o);
}

struct Physics::World : b2ContactListener {
  b2World world{b2Vec2(0, -9.81f)};
  std::vector<ContactEvent>* out = nullptr;
  PairSet touching;  // pairs reported as begun and not yet ended
  PairSet manual;    // pairs found by our own overlap test (kinematic vs non-dynamic)
  PairSet now;       // this step's overlaps of that test
  std::vector<Pair> began;
  std::vector<Pair> carried;  // touching pairs whose Box2D contact went with a body type switch
  bool switching = false;   // a body changes type: Box2D drops its contacts, we keep them
  std::unordered_map<const Object*, b2Body*> bodies;
  struct Moving {
    Object* obj;
    b2Body* body;
    b2Vec2 pos;   // where the last step left the object
    float angle;
  };
  std::vector<Moving> list;  // bodies that are not static, for the step's loops
  std::map<std::string, std::vector<b2Fixture*>> by_material;

  World() {
    world.SetContactListener(this);
    began.reserve(64);
  }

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

  // Pairs carried over a type switch: if after the step neither Box2D nor our own overlap test
  // sees them touching, they ended while the contact was gone, and the next touch is a new begin.
  void settle_carried() {
    for (const Pair& p : carried) {
      if (!manual.count(p) && !box2d_touching(p)) touching.erase(p);
    }
    carried.clear();
  }

  static bool box2d_touching(const Pair& p) {
    for (b2ContactEdge* e = p.first->GetBody()->GetContactList(); e; e = e->next) {
      b2Contact* c = e->contact;
      if (c->IsTouching() && make_pair(c->GetFixtureA(), c->GetFixtureB()) == p) return true;
    }
    return false;
  }

  void emit(const Pair& p) {
    if (!touching.insert(p)) return;
    FixtureInfo* a = info(p.first);
    FixtureInfo* b = info(p.second);
    bool trigger = p.first->IsSensor() || p.second->IsSensor();
    out->push_back({a->obj, b->obj, trigger});
    // A collider on a child of the body: the body's object hears of it too.
    if (a->body_obj != a->obj) out->push_back({a->body_obj, b->obj, trigger});
    if (b->body_obj != b->obj) out->push_back({a->obj, b->body_obj, trigger});
  }

  void forget(b2Body* body) {
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
      touching.erase_fixture(f);
      manual.erase_fixture(f);
      auto has_f = [f](const Pair& p) { return p.first == f || p.second == f; };
      began.erase(std::remove_if(began.begin(), began.end(), has_f), began.end());
      carried.erase(std::remove_if(carried.begin(), carried.end(), has_f), carried.end());
      FixtureInfo* fi = info(f);
      auto& v = by_material[fi->material];
      v.erase(std::remove(v.begin(), v.end(), f), v.end());
      delete fi;
    }
  }

  // Box2D makes no contacts between two bodies that are not dynamic; a kinematic body must still
  // hear of the triggers it moves through (the carrier's walls), so we test those overlaps here.
  void kinematic_overlaps() {
    now.clear();
    for (auto& entry : list) {
      b2Body* b = entry.body;
      if (b->GetType() != b2_kinematicBody || !b->IsEnabled()) continue;
      for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        struct Query : b2QueryCallback {
          b2Fixture* self;
          PairSet* now;
          bool ReportFixture(b2Fixture* g) override {
            b2Body* gb = g->GetBody();
            if (gb == self->GetBody() || gb->GetType() == b2_dynamicBody) return true;
            if (!self->IsSensor() && !g->IsSensor()) return true;
            if (b2TestOverlap(self->GetShape(), 0, g->GetShape(), 0, self->GetBody()->GetTransform(), gb->GetTransform()))
              now->insert(make_pair(self, g));
            return true;
          }
        } q;
        q.self = f;
        q.now = &now;
        world.QueryAABB(&q, f->GetAABB(0));
      }
    }
    // A pair that left our test may still touch in Box2D (the body just became dynamic).
    for (const Pair& p : manual)
      if (!now.count(p) && !box2d_touching(p)) touching.erase(p);
    for (const Pair& p : now)
      if (!manual.count(p)) emit(p);
    manual.swap(now);
  }
};

Physics::Physics() : w_(std::make_unique<World>()) {}
Physics::~Physics() {
  // The fixtures' notes are ours to free. The scene's objects may be gone by now, so only the
  // notes are touched, never the objects they name.
  for (b2Body* b = w_->world.GetBodyList(); b; b = b->GetNext())
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) delete info(f);
}

void Physics::set_gravity(Vec2 g) { w_->world.SetGravity(b2Vec2(g.x, g.y)); }

int Physics::body_count() const { return w_->world.GetBodyCount(); }

void Physics::reset() {
  // A fresh world: destroying bodies one by one is quadratic in Box2D's move buffer.
  b2Vec2 g = w_->world.GetGravity();
  for (b2Body* b = w_->world.GetBodyList(); b; b = b->GetNext()) {
    if (Object* o = reinterpret_cast<Object*>(b->GetUserData().pointer)) o->physics_body = nullptr;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) delete info(f);
  }
  w_ = std::make_unique<World>();
  w_->world.SetGravity(g);
  g_moved.clear();
  contacts_.clear();
}

namespace {
// The nearest ancestor (or o itself) that carries a body definition.
Object* body_owner(Object& o) {
  for (Object* p = &o; p; p = p->parent())
    if (p->body) return p;
  return nullptr;
}

// Box2D asserts that a body's rotational inertia about its centre of mass comes out above zero,
// and computes it in floats as the inertia about the body's origin less mass x distance^2. For a
// collider far from the origin for its size the two nearly cancel and rounding can leave nothing.
// So a collider adds mass only while its distance^2 from the origin is at most kMassReach times its
// own inertia per mass, on a body with at most kMassiveFixtures such colliders: then the rounding
// stays below half the true inertia for every set of them (colliders can come and go). Other
// colliders still collide; they weigh nothing.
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

void add_fixtures(Physics::World& w, b2Body* body, Object& body_obj, Object& o, Scene& scene) {
  // The collider's place relative to the body, from the two objects' world transforms.
  Vec3 bp = body_obj.position();
  float ba = body_obj.rotation().z_degrees() * kDeg;
  Vec3 op = o.position();
  float oa = o.rotation().z_degrees() * kDeg;
  float c = std::cos(-ba), s = std::sin(-ba);
  Vec3 d = op - bp;
  b2Vec2 rel(c * d.x - s * d.y, s * d.x + c * d.y);
  float rel_angle = oa - ba;
  int massive = massive_fixtures(body);
  for (const ColliderDef& cd : o.colliders) {
    b2FixtureDef fd;
    b2CircleShape circle;
    b2PolygonShape box;
    float cr = std::cos(rel_angle), sr = std::sin(rel_angle);
    b2Vec2 off(rel.x + cr * cd.offset.x - sr * cd.offset.y, rel.y + sr * cd.offset.x + cr * cd.offset.y);
    if (!within_reach(off.x) || !within_reach(off.y) || !std::isfinite(rel_angle)) {
      log_line("warning: physics: a collider of '" + o.path() + "' lies too far from its body '" + body_obj.path() +
               "' and is left out");
      continue;
    }
    // Inertia per mass about the collider's own centre.
    float own = cd.shape == ColliderDef::Shape::Circle ? 0.5f * cd.radius * cd.radius : (cd.w * cd.w + cd.h * cd.h) / 12;
    float density = cd.density;
    if (density > 0 && (b2Dot(off, off) > kMassReach * own || massive >= kMassiveFixtures)) {
      density = 0;
      if (body->GetType() != b2_staticBody)
        log_line("warning: physics: a collider of '" + o.path() + "' is too far from the origin of its body '" +
                 body_obj.path() + "' for its size (or the body has " + std::to_string(kMassiveFixtures) +
                 " colliders with mass); it adds no mass");
    }
    massive += density > 0;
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
    auto* fi = new FixtureInfo{&o, &body_obj, cd.material};
    fd.userData.pointer = reinterpret_cast<uintptr_t>(fi);
    b2Fixture* f = body->CreateFixture(&fd);
    w.by_material[cd.material].push_back(f);
  }
}
}  // namespace

void Physics::add(Object& o) {
  if (o.physics_body) return;
  Object* owner = body_owner(o);
  if (owner && owner != &o) {
    // A collider on a child: it joins its ancestor's body.
    if (!owner->physics_body) {
      if (owner->active()) add(*owner);
      return;
    }
    if (!o.colliders.empty()) {
      add_fixtures(*w_, static_cast<b2Body*>(owner->physics_body), *owner, o, o.scene());
      static_cast<b2Body*>(owner->physics_body)->ResetMassData();
      // So that deactivating or destroying the child takes its fixtures away again.
      o.physics_body = owner->physics_body;
    }
    return;
  }
  if (!owner && o.colliders.empty()) return;
  b2BodyDef bd;
  BodyDef def = o.body ? *o.body : BodyDef{};
  bd.type = def.type == BodyType::Dynamic ? b2_dynamicBody : def.type == BodyType::Kinematic ? b2_kinematicBody : b2_staticBody;
  Vec3 p = o.position();
  bd.position.Set(p.x, p.y);
  bd.angle = o.rotation().z_degrees() * kDeg;
  if (!within_reach(p.x) || !within_reach(p.y) || !std::isfinite(bd.angle)) {
    // Box2D refuses a body at a place that is no number; far out, its floats lose the metre.
    log_line("warning: physics: '" + o.path() + "' is beyond " + std::to_string(int(kWorldReach)) +
             " units from the origin (or at no number); it has no body");
    return;
  }
  bd.gravityScale = def.gravity_scale;
  bd.linearDamping = def.linear_damping;
  bd.angularDamping = def.angular_damping;
  bd.fixedRotation = def.fixed_rotation;
  bd.bullet = def.bullet;
  bd.allowSleep = def.sleep;
  bd.userData.pointer = reinterpret_cast<uintptr_t>(&o);
  b2Body* body = w_->world.CreateBody(&bd);
  o.physics_body = body;
  o.transform_dirty = false;
  w_->bodies[&o] = body;
  if (bd.type != b2_staticBody) w_->list.push_back({&o, body, b2Vec2(NAN, NAN), NAN});
  add_fixtures(*w_, body, o, o, o.scene());
  // Child colliders without bodies of their own ride on this body.
  std::vector<Object*> stack(o.children().begin(), o.children().end());
  while (!stack.empty()) {
    Object* c = stack.back();
    stack.pop_back();
    if (c->body || !c->active() || !c->exists()) continue;
    if (!c->colliders.empty()) {
      add_fixtures(*w_, body, o, *c, o.scene());
      c->physics_body = body;
    }
    for (Object* g : c->children()) stack.push_back(g);
  }
  body->ResetMassData();
}

void Physics::remove(Object& o) {
  auto it = w_->bodies.find(&o);
  if (it != w_->bodies.end()) {
    b2Body* b = it->second;
    w_->forget(b);
    // Child collider objects point at this body too.
    std::vector<Object*> stack(o.children().begin(), o.children().end());
    while (!stack.empty()) {
      Object* c = stack.back();
      stack.pop_back();
      if (c->physics_body == b) c->physics_body = nullptr;
      for (Object* g : c->children()) stack.push_back(g);
    }
    w_->world.DestroyBody(b);
    w_->bodies.erase(it);
    auto& l = w_->list;
    auto at = std::find_if(l.begin(), l.end(), [b](const auto& e) { return e.body == b; });
    if (at != l.end()) l.erase(at);
    o.physics_body = nullptr;
    return;
  }
  // A child collider riding on an ancestor's body: drop only its fixtures.
  if (o.physics_body) {
    b2Body* b = static_cast<b2Body*>(o.physics_body);
    std::vector<b2Fixture*> mine;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
      if (info(f)->obj == &o) mine.push_back(f);
    for (b2Fixture* f : mine) {
      w_->touching.erase_fixture(f);
      w_->manual.erase_fixture(f);
      FixtureInfo* fi = info(f);
      auto& v = w_->by_material[fi->material];
      v.erase(std::remove(v.begin(), v.end(), f), v.end());
      delete fi;
      b->DestroyFixture(f);
    }
    o.physics_body = nullptr;
  }
}

void Physics::step(float dt) {
  World& w = *w_;
  w.out = &contacts_;
  // Objects moved by code since the last step carry their bodies along.
  for (Object* o : g_moved) {
    if (!o->transform_dirty) continue;
    o->transform_dirty = false;
    b2Body* body = static_cast<b2Body*>(o->physics_body);
    // Colliders riding on an ancestor's body move with it; only the body's own object moves it.
    if (!body || reinterpret_cast<Object*>(body->GetUserData().pointer) != o) continue;
    Vec3 p = o->position();
    body->SetTransform(b2Vec2(p.x, p.y), o->rotation().z_degrees() * kDeg);
    body->SetAwake(true);
  }
  g_moved.clear();
  w.began.clear();
  w.world.Step(dt, 8, 3);
  for (const Pair& p : w.began) w.emit(p);
  w.began.clear();
  w.kinematic_overlaps();
  if (!w.carried.empty()) w.settle_carried();
  // Bodies that moved carry their objects along.
  for (World::Moving& m : w.list) {
    b2Body* body = m.body;
    if (!body->IsAwake()) continue;
    Object* o = m.obj;
    b2Vec2 p = body->GetPosition();
    float a = body->GetAngle();
    // Bodies at rest where we last left them need no transform work at all.
    if (p.x == m.pos.x && p.y == m.pos.y && a == m.angle && !o->transform_dirty) continue;
    Vec3 cur = o->position();
    if (cur.x != p.x || cur.y != p.y) o->set_position({p.x, p.y, cur.z});
    // A turn in the plane replaces the rotation; one that only matches what the object shows
    // (a wobble about y, say) leaves it alone.
    if (!body->IsFixedRotation() && a != m.angle) {
      Quat q = o->local_rotation();
      bool plane_only = q.x == 0 && q.y == 0 && !o->parent();
      if (plane_only || std::fabs(a / kDeg - o->rotation().z_degrees()) > 1e-4f) {
        // Half-angle from the body's own cosine and sine: no trigonometry per frame.
        b2Rot r = body->GetTransform().q;
        float half_c = std::sqrt(std::max(0.0f, (1 + r.c) * 0.5f));
        float half_s = std::copysign(std::sqrt(std::max(0.0f, (1 - r.c) * 0.5f)), r.s);
        o->set_rotation(Quat{0, 0, half_s, half_c});
      }
    }
    m.pos = p;
    m.angle = a;
    o->transform_dirty = false;
  }
  // Pulling positions out is not a move by code.
  g_moved.clear();
}

void Physics::material_changed(const Material& m) {
  // The balls change their material every frame: the list is looked up by name only once. (The
  // world's lists live as long as the world, and the world as long as the scene's materials.)
  auto* list = static_cast<std::vector<b2Fixture*>*>(m.fixtures);
  if (!list) {
    auto it = w_->by_material.find(m.name);
    if (it == w_->by_material.end()) return;
    list = &it->second;
    const_cast<Material&>(m).fixtures = list;
  }
  for (b2Fixture* f : *list) {
    f->SetRestitution(m.bounciness);
    for (b2ContactEdge* e = f->GetBody()->GetContactList(); e; e = e->next)
      if (e->contact->GetFixtureA() == f || e->contact->GetFixtureB() == f) e->contact->ResetRestitution();
  }
}

// ---------------------------------------------------------------- body access

namespace {
b2Body* own_body(const Object& o) {
  if (!o.physics_body) return nullptr;
  b2Body* b = static_cast<b2Body*>(o.physics_body);
  return reinterpret_cast<const Object*>(b->GetUserData().pointer) == &o ? b : nullptr;
}
}  // namespace

bool is_kinematic(const Object& o) {
  if (b2Body* b = own_body(o)) return b->GetType() == b2_kinematicBody;
  return o.body && o.body->type == BodyType::Kinematic;
}

void set_kinematic(Object& o, bool kinematic) {
  if (o.body) {
    BodyType want = kinematic ? BodyType::Kinematic : BodyType::Dynamic;
    if (o.body->type == want) return;
    o.body->type = want;
  }
  b2Body* b = own_body(o);
  if (!b) return;
  b2BodyType t = kinematic ? b2_kinematicBody : b2_dynamicBody;
  if (b->GetType() == t) return;
  b2Vec2 v = b->GetLinearVelocity();
  float av = b->GetAngularVelocity();
  auto& w = Engine::current().physics().internal();
  w.switching = true;
  b->SetType(t);
  w.switching = false;
  b->SetLinearVelocity(v);
  b->SetAngularVelocity(av);
  b->SetAwake(true);
}

Vec2 velocity(const Object& o) {
  if (b2Body* b = own_body(o)) return {b->GetLinearVelocity().x, b->GetLinearVelocity().y};
  return {};
}

void set_velocity(Object& o, Vec2 v) {
  if (b2Body* b = own_body(o)) {
    b->SetLinearVelocity(b2Vec2(v.x, v.y));
    if (v.x != 0 || v.y != 0) b->SetAwake(true);
  }
}

Material* collider_material(Object& o) {
  if (o.colliders.empty()) return nullptr;
  ColliderDef* pick = &o.colliders.front();
  for (ColliderDef& c : o.colliders)
    if (c.shape == ColliderDef::Shape::Circle) {
      pick = &c;
      break;
    }
  // Asked every frame by the balls: the name is looked up once.
  if (!pick->resolved) pick->resolved = o.scene().material(pick->material);
  return pick->resolved;
}

}  // namespace pf

// Box2D times every phase of every step for its profile (b2World::GetProfile): two clock reads a
// phase, and a phase per island. Nothing here reads the profile, and those clock reads cost about
// a quarter of a level's frame. The library calls its timer through the dynamic linker (and a
// static link would not pull the library's timer in), so these definitions take its place.
b2Timer::b2Timer() {}
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const { return 0.0f; }
