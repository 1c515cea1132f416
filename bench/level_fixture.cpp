/*
 * Sets up a level that plays by itself for the benchmarks, and a plain Box2D copy of its bodies to
 * compare against. Both constructors of the level end in setup(), and each later frame steps the
 * engine once. The copy is taken from a level whose bodies already exist, so at least one frame
 * must have run. Both sides count frames and share relaunch_at(), so their balls are put back on
 * the same frames at the same places.
 */
#include "bench/level_fixture.h"

#include <stdlib.h>

#include <cstdio>
#include <set>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/core/random.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene.h"
#include "game/play/UIManager.h"

namespace bench {

TempDir::TempDir() {
  // mkdtemp overwrites the X's in place, so this must be a writable array. If it fails, dir stays
  // empty and the destructor removes nothing.
  char tmpl[] = "/tmp/pinfall_bench_XXXXXX";
  if (mkdtemp(tmpl)) dir = tmpl;
}

TempDir::~TempDir() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

bool relaunch_at(long long n, float& x, float& y) {
  // Frames count from 1, so the first relaunch is on frame kRelaunch + 1, at x = 1 % 7 - 3 = -2.
  // Later ones step through -3 to 3. On false, x and y are left unset.
  if (n <= 1 || (n - 1) % kRelaunch != 0) return false;
  x = float(((n - 1) / kRelaunch) % 7) - 3.0f;
  y = 12.5f;
  return true;
}

Level::Level(const std::string& scene, std::unique_ptr<pf::Store> backing, bool shared_statics)
    : store(std::move(backing)) {
  if (!store) store = std::make_unique<pf::Store>();
  pf::set_log_quiet(true);
  pf::Registry::get().reset_statics();
  // A fixed seed, set before loading, makes runs repeatable.
  pf::random_seed(3);
  e = std::make_unique<pf::Engine>(*store);
  e->physics().share_static_bodies(shared_statics);
  std::string err;
  if (!e->load(scene, &err)) std::fprintf(stderr, "%s\n", err.c_str());
  setup();
}

Level::Level(std::unique_ptr<pf::Scene> scene, std::unique_ptr<pf::Store> backing) : store(std::move(backing)) {
  if (!store) store = std::make_unique<pf::Store>();
  pf::set_log_quiet(true);
  pf::Registry::get().reset_statics();
  pf::random_seed(3);
  e = std::make_unique<pf::Engine>(*store);
  e->open(std::move(scene));
  setup();
}

void Level::setup() {
  // No sound, and no log line per sound: the window's game plays them on the mixer's thread.
  e->set_audio(std::make_unique<pf::SilentAudio>());
  e->set_real_dt(kDt);
  // After a failed load ball stays null, which frame() checks for.
  if (!e->scene()) return;
  ball = e->scene()->find("Ball");
  if (pf::Object* launch = e->scene()->find("Canvas/Launch")) e->input().push_click(launch);
}

void Level::frame() {
  float x, y;
  if (relaunch_at(++n, x, y) && ball) ball->set_position({x, y, 0});
  pf::UIManager::sa = 1;
  e->frame();
}

RawWorld::RawWorld(Level& lv) {
  world.SetGravity(b2Vec2(0, -9.81f));
  std::set<b2Body*> seen;
  for (auto& o : lv.e->scene()->objects()) {
    b2Body* b = static_cast<b2Body*>(o->physics_body);
    // Several objects can point at one body, so the set lets each body be copied only once;
    // objects without one are skipped.
    if (!b || !seen.insert(b).second) continue;
    b2BodyDef bd;
    bd.type = b->GetType();
    bd.position = b->GetPosition();
    bd.angle = b->GetAngle();
    bd.linearVelocity = b->GetLinearVelocity();
    bd.angularVelocity = b->GetAngularVelocity();
    bd.linearDamping = b->GetLinearDamping();
    bd.angularDamping = b->GetAngularDamping();
    bd.allowSleep = b->IsSleepingAllowed();
    bd.awake = b->IsAwake();
    bd.fixedRotation = b->IsFixedRotation();
    bd.bullet = b->IsBullet();
    bd.enabled = b->IsEnabled();
    bd.gravityScale = b->GetGravityScale();
    b2Body* c = world.CreateBody(&bd);
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      b2FixtureDef fd;
      // CreateFixture clones the shape, so the two worlds share no geometry.
      fd.shape = f->GetShape();
      fd.isSensor = f->IsSensor();
      fd.density = f->GetDensity();
      fd.friction = f->GetFriction();
      fd.restitution = f->GetRestitution();
      fd.restitutionThreshold = f->GetRestitutionThreshold();
      fd.filter = f->GetFilterData();
      c->CreateFixture(&fd);
    }
    if (reinterpret_cast<pf::Object*>(b->GetUserData().pointer) == lv.ball) ball = c;
  }
  // Taking over the frame count keeps later relaunches in step with the level's.
  n = lv.n;
}

void RawWorld::frame() {
  float x, y;
  if (relaunch_at(++n, x, y) && ball) {
    ball->SetTransform(b2Vec2(x, y), ball->GetAngle());
    // SetTransform does not wake a sleeping body, so without this a resting ball would hang at its
    // new place.
    ball->SetAwake(true);
  }
  world.Step(kDt, 8, 3);
}

}  // namespace bench
