#include "engine/core/log.h"
#include "engine/physics/physics.h"

#include <cassert>
#include <cmath>

#include "engine/scene/object.h"
#include "engine/physics/world.h"
#include "engine/scene/scene.h"

namespace pf {

namespace {
constexpr float kDeg = 3.14159265358979f / 180.0f;
}  // namespace

void Physics::note_moved(Object& o) {
  assert(o.physics_body && static_cast<b2Body*>(o.physics_body)->GetWorld() == &w_->world &&
         "an object moved with a body of another world");
  w_->moved.push_back(&o);
}

// ---------------------------------------------------------------- contacts

// Pairs carried over a type switch: if after the step neither Box2D nor our own overlap test
// sees them touching, they ended while the contact was gone, and the next touch is a new begin.
void Physics::World::settle_carried() {
  for (const Pair& p : carried) {
    if (!manual.count(p) && !box2d_touching(p)) touching.erase(p);
  }
  carried.clear();
}

bool Physics::World::box2d_touching(const Pair& p) {
  for (b2ContactEdge* e = p.first->GetBody()->GetContactList(); e; e = e->next) {
    b2Contact* c = e->contact;
    if (c->IsTouching() && make_pair(c->GetFixtureA(), c->GetFixtureB()) == p) return true;
  }
  return false;
}

void Physics::World::emit(const Pair& p) {
  if (!touching.insert(p)) return;
  FixtureInfo* a = info(p.first);
  FixtureInfo* b = info(p.second);
  bool trigger = p.first->IsSensor() || p.second->IsSensor();
  out->push_back({a->obj, b->obj, trigger});
  // A collider on a child of the body: the body's object hears of it too.
  if (a->body_obj != a->obj) out->push_back({a->body_obj, b->obj, trigger});
  if (b->body_obj != b->obj) out->push_back({a->obj, b->body_obj, trigger});
}

bool Physics::World::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  if (!b2ContactFilter::ShouldCollide(a, b)) return false;
  if (world.GetContactCount() < kMaxContacts) return true;
  if (!warned_contacts) {
    warned_contacts = true;
    log_line("warning: physics: more than " + std::to_string(kMaxContacts) +
             " pairs of colliders overlap; the pairs past them do not touch");
  }
  return false;
}

// Box2D makes no contacts between two bodies that are not dynamic; a kinematic body must still
// hear of the triggers it moves through (the carrier's walls), so we test those overlaps here.
// A solid kinematic fixture can only meet a trigger: it is tested against the few triggers on
// bodies that are not dynamic, one by one; a kinematic trigger asks the broad phase for every
// fixture near it. Either way a pair is found exactly when its shapes overlap (the broad phase's
// boxes hold each shape, and a box grown by Box2D's margin is looked at first).
void Physics::World::find_still_triggers() {
  still_triggers.clear();
  for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
    if (b->GetType() == b2_dynamicBody) continue;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
      if (f->IsSensor()) still_triggers.push_back(f);
  }
  still_triggers_version = fixtures_version;
}

void Physics::World::kinematic_overlaps() {
  now.clear();
  for (auto& entry : list) {
    b2Body* b = entry.body;
    if (b->GetType() != b2_kinematicBody || !b->IsEnabled()) continue;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      if (!f->IsSensor()) {
        if (still_triggers_version != fixtures_version) find_still_triggers();
        b2AABB near = f->GetAABB(0);
        near.lowerBound -= b2Vec2(b2_aabbExtension, b2_aabbExtension);
        near.upperBound += b2Vec2(b2_aabbExtension, b2_aabbExtension);
        for (b2Fixture* g : still_triggers) {
          if (now.v.size() >= size_t(kMaxContacts)) break;  // as many as Box2D's own contacts, at most
          b2Body* gb = g->GetBody();
          if (gb == b || !b2TestOverlap(near, g->GetAABB(0))) continue;
          if (b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, b->GetTransform(), gb->GetTransform()))
            now.insert(make_pair(f, g));
        }
        continue;
      }
      struct Query : b2QueryCallback {
        b2Fixture* self;
        PairSet* now;
        bool ReportFixture(b2Fixture* g) override {
          b2Body* gb = g->GetBody();
          if (gb == self->GetBody() || gb->GetType() == b2_dynamicBody) return true;
          if (b2TestOverlap(self->GetShape(), 0, g->GetShape(), 0, self->GetBody()->GetTransform(), gb->GetTransform()))
            now->insert(make_pair(self, g));
          return now->v.size() < size_t(kMaxContacts);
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

// ---------------------------------------------------------------- the world

Physics::Physics() : w_(std::make_unique<World>()) { contacts_.reserve(64); }
Physics::~Physics() {
  // The fixtures' notes are ours to free. The scene's objects may be gone by now, so only the
  // notes are touched, never the objects they name.
  for (b2Body* b = w_->world.GetBodyList(); b; b = b->GetNext())
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) delete info(f);
}

void Physics::set_gravity(Vec2 g) { w_->world.SetGravity(b2Vec2(g.x, g.y)); }

int Physics::body_count() const { return w_->world.GetBodyCount(); }

int Physics::fixture_count() const {
  int n = 0;
  for (const b2Body* b = w_->world.GetBodyList(); b; b = b->GetNext())
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++n;
  return n;
}

void Physics::share_static_bodies(bool on) { w_->share_statics = on; }

void Physics::reset() {
  // A fresh world: destroying bodies one by one is quadratic in Box2D's move buffer. (The old
  // scene's objects are still there: it goes after the new one is set up.)
  b2Vec2 g = w_->world.GetGravity();
  for (b2Body* b = w_->world.GetBodyList(); b; b = b->GetNext()) {
    if (Object* o = reinterpret_cast<Object*>(b->GetUserData().pointer)) o->physics_body = nullptr;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      FixtureInfo* fi = info(f);
      fi->obj->physics_body = nullptr;
      fi->body_obj->physics_body = nullptr;
      delete fi;
    }
  }
  bool share = w_->share_statics;
  copy_.reset();
  w_ = std::make_unique<World>();
  w_->world.SetGravity(g);
  w_->share_statics = share;
  contacts_.clear();
}

void Physics::step(float dt) {
  World& w = *w_;
  w.out = &contacts_;
  // Objects moved by code since the last step carry their bodies along.
  auto& moved = w.moved;
  for (size_t i = 0; i < moved.size(); ++i) {
    Object* o = moved[i];
    if (!o->transform_dirty) continue;
    o->transform_dirty = false;
    b2Body* body = static_cast<b2Body*>(o->physics_body);
    if (!body) continue;
    // An owner on the shared static body that moves gets a body of its own (at its new place).
    if (body == w.statics) {
      if (!w.merged.count(o)) continue;
      body = w.split(*this, *o);
      if (!body) continue;
    }
    // Colliders riding on an ancestor's body move with it; only the body's own object moves it.
    if (reinterpret_cast<Object*>(body->GetUserData().pointer) != o) continue;
    Vec3 p = o->position();
    body->SetTransform(b2Vec2(p.x, p.y), o->z_degrees() * kDeg);
    body->SetAwake(true);
  }
  moved.clear();
  w.began.clear();
  w.world.Step(dt, 8, 3);
  for (const Pair& p : w.began) w.emit(p);
  w.began.clear();
  // Our own overlap test has work only where a kinematic body is, or a pair of it was.
  bool kinematic = !w.manual.v.empty();
  for (size_t i = 0; i < w.list.size() && !kinematic; ++i)
    kinematic = w.list[i].body->GetType() == b2_kinematicBody && w.list[i].body->IsEnabled();
  if (kinematic) w.kinematic_overlaps();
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
    bool move = cur.x != p.x || cur.y != p.y;
    // A turn in the plane replaces the rotation; one that only matches what the object shows
    // (a wobble about y, say) leaves it alone.
    bool turn = false;
    Quat turned;
    if (!body->IsFixedRotation() && a != m.angle) {
      Quat q = o->local_rotation();
      bool plane_only = q.x == 0 && q.y == 0 && !o->parent();
      if (plane_only || std::fabs(a / kDeg - o->z_degrees()) > 1e-4f) {
        // Half-angle from the body's own cosine and sine: no trigonometry per frame.
        b2Rot r = body->GetTransform().q;
        float half_c = std::sqrt(std::max(0.0f, (1 + r.c) * 0.5f));
        float half_s = std::copysign(std::sqrt(std::max(0.0f, (1 - r.c) * 0.5f)), r.s);
        turned = Quat{0, 0, half_s, half_c};
        turn = true;
      }
    }
    if (!o->parent()) {
      if (move || turn) o->place_by_body(move ? Vec3{p.x, p.y, cur.z} : cur, turn ? &turned : nullptr);
    } else {
      if (move) o->set_position({p.x, p.y, cur.z});
      if (turn) o->set_rotation(turned);
    }
    m.pos = p;
    m.angle = a;
    o->transform_dirty = false;
  }
  // Pulling positions out is not a move by code.
  moved.clear();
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

void Physics::set_kinematic(Object& o, bool kinematic) {
  if (o.body) {
    BodyType want = kinematic ? BodyType::Kinematic : BodyType::Dynamic;
    if (o.body->type == want) return;
    o.body->type = want;
  }
  Physics& physics = *this;
  auto& w = physics.internal();
  // A static owner on the shared body that is switched gets a body of its own first.
  if (o.physics_body && o.physics_body == w.statics && w.merged.count(&o)) w.split(physics, o);
  b2Body* b = own_body(o);
  if (!b) return;
  b2BodyType t = kinematic ? b2_kinematicBody : b2_dynamicBody;
  if (b->GetType() == t) return;
  b2Vec2 v = b->GetLinearVelocity();
  float av = b->GetAngularVelocity();
  w.switching = true;
  b->SetType(t);
  w.switching = false;
  ++w.fixtures_version;
  b->SetLinearVelocity(v);
  b->SetAngularVelocity(av);
  b->SetAwake(true);
  // A body that was static is in no loop of the step yet.
  auto& l = w.list;
  if (std::find_if(l.begin(), l.end(), [b](const auto& e) { return e.body == b; }) == l.end())
    l.push_back({&o, b, b2Vec2(NAN, NAN), NAN});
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
