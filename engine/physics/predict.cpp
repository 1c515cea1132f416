// The aiming guide's prediction: a body's fall, stepped on a copy of the world.
#include "engine/physics/world.h"
#include "engine/scene/object.h"

namespace pf {

namespace {

void copy_solids(const b2Body* from, b2Body* to) {
  for (const b2Fixture* f = from->GetFixtureList(); f; f = f->GetNext()) {
    if (f->IsSensor()) continue;
    b2FixtureDef fd;
    fd.shape = f->GetShape();
    fd.friction = f->GetFriction();
    fd.restitution = f->GetRestitution();
    fd.density = f->GetDensity();
    fd.filter = f->GetFilterData();
    to->CreateFixture(&fd);
  }
}

}  // namespace

bool Physics::predict_fall(const Object& o, float dt, int steps, std::vector<Vec2>& path) {
  path.clear();
  const b2Body* live = static_cast<const b2Body*>(o.physics_body);
  if (!live || !(dt > 0) || steps <= 0) return false;
  b2World& played = w_->world;
  int fixtures = fixture_count();
  if (!copy_ || copy_->of != live || copy_->fixtures != fixtures) {
    copy_ = std::make_unique<Copy>();
    Copy& c = *copy_;
    c.world.SetContactListener(&c);
    c.of = live;
    c.fixtures = fixtures;
    for (const b2Body* b = played.GetBodyList(); b; b = b->GetNext()) {
      if (b == live) continue;
      b2BodyDef d;
      d.type = b2_staticBody;
      d.position = b->GetPosition();
      d.angle = b->GetAngle();
      b2Body* to = c.world.CreateBody(&d);
      copy_solids(b, to);
      if (b->GetType() != b2_staticBody) c.moving.push_back({const_cast<b2Body*>(b), to});
    }
    b2BodyDef d;
    d.type = b2_dynamicBody;
    d.bullet = live->IsBullet();
    d.fixedRotation = live->IsFixedRotation();
    d.linearDamping = live->GetLinearDamping();
    d.angularDamping = live->GetAngularDamping();
    d.gravityScale = live->GetGravityScale();
    d.allowSleep = false;
    c.ball = c.world.CreateBody(&d);
    copy_solids(live, c.ball);
    path.reserve(size_t(steps));
  }
  Copy& c = *copy_;
  c.world.SetGravity(played.GetGravity());
  for (auto& [from, to] : c.moving) to->SetTransform(from->GetPosition(), from->GetAngle());
  // A kinematic body is moved by code, not by its velocity: from there it falls from rest.
  bool falls_from_rest = live->GetType() == b2_kinematicBody;
  c.ball->SetTransform(live->GetPosition(), live->GetAngle());
  c.ball->SetLinearVelocity(falls_from_rest ? b2Vec2(0, 0) : live->GetLinearVelocity());
  c.ball->SetAngularVelocity(falls_from_rest ? 0 : live->GetAngularVelocity());
  c.ball->SetAwake(true);
  c.hit = false;
  // What it touches where it stands (the roof it swims under) is not where it falls to: a touch
  // counts once it has moved by its own size.
  b2Vec2 from = c.ball->GetPosition();
  float size = c.ball->GetFixtureList() ? c.ball->GetFixtureList()->GetShape()->m_radius : 0;
  for (int i = 0; i < steps; ++i) {
    c.world.Step(dt, 8, 3);
    b2Vec2 p = c.ball->GetPosition();
    path.push_back({p.x, p.y});
    if (c.hit && (p - from).Length() > size) return true;
    c.hit = false;
  }
  return false;
}

}  // namespace pf
