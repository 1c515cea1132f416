// The physics layer on Box2D: body kinds and switches, triggers, shared materials and the rules
// by which contact begins reach components.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/scene/scene.h"
#include "tests/support.h"

namespace pf {
namespace {

// The engine builds the components from the scene's JSON, so the tests read what they heard from
// this shared list, in the order it came.
std::vector<std::string> heard;

// Writes one line per call, the hearer first: "ball trigger wall" means that the ball's component
// was told about the wall.
struct Ear : Component {
  void on_trigger(Object& other) override { heard.push_back(object().name + " trigger " + other.name); }
  void on_collision(Object& other) override { heard.push_back(object().name + " collision " + other.name); }
};
// Lets a scene ask for this component with "type": "Ear".
PF_REGISTER(Ear, nullptr);

// Makes frames and obj public again because the lambdas in static_cases() drive the test from
// outside the class.
class PhysicsTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    heard.clear();
  }
  // Compares whole lines, so "a trigger b" and "b trigger a" are counted apart.
  int count(const std::string& what) {
    int n = 0;
    for (auto& h : heard) n += h == what;
    return n;
  }
  void move_to(const char* path, float x, float y) { obj(path).set_position({x, y, 0}); }

 public:
  using EngineTest::frames;
  using EngineTest::obj;
};

TEST_F(PhysicsTest, DynamicToKinematicKeepsVelocityAndStopsFeelingGravity) {
  open(R"({"objects": [{"name": "b", "body": {"type": "dynamic"}, "collider": {"shape": "circle", "radius": 0.5}}]})");
  Object& b = obj("b");
  set_velocity(b, {1, 2});
  frames(1);
  // Read after a frame, since gravity has already taken a little from the 2 set above; the switch
  // must keep this value.
  Vec2 v = velocity(b);
  set_kinematic(b, true);
  EXPECT_TRUE(is_kinematic(b));
  EXPECT_EQ(velocity(b).x, v.x);
  EXPECT_EQ(velocity(b).y, v.y);
  Vec3 p = b.position();
  frames(60);
  EXPECT_NEAR(velocity(b).y, v.y, 1e-5);  // no gravity on a kinematic body
  // 60 frames are one second, so the distance covered equals the velocity.
  EXPECT_NEAR(b.position().x, p.x + v.x, 1e-3);
  EXPECT_NEAR(b.position().y, p.y + v.y, 1e-3);
}

// Neither object is dynamic, a pair for which Box2D itself makes no contact, so the physics layer
// has to find this overlap. At 3.0 the ball enters, at 3.1 it is still inside, at 0 it is out, and
// at 2.9 it enters again: two begins from four frames.
TEST_F(PhysicsTest, TriggerBeginsOnceAndAgainAfterLeaving) {
  open(R"({"objects": [
    {"name": "ball", "body": {"type": "kinematic"}, "collider": {"shape": "circle", "radius": 0.5},
     "components": [{"type": "Ear"}]},
    {"name": "wall", "pos": [3, 0], "collider": {"shape": "box", "size": [0.2, 4], "trigger": true},
     "components": [{"type": "Ear"}]}]})");
  for (float x : {3.0f, 3.1f, 0.0f, 2.9f}) {
    move_to("ball", x, 0);
    frames(1);
  }
  EXPECT_EQ(count("ball trigger wall"), 2);
  EXPECT_EQ(count("wall trigger ball"), 2);  // both objects hear it
}

TEST_F(PhysicsTest, KinematicBodiesHearEachOthersTriggers) {
  open(R"({"objects": [
    {"name": "paddle", "body": {"type": "kinematic"}, "collider": {"shape": "box", "size": [3, 0.3]},
     "components": [{"type": "Ear"}]},
    {"name": "catch", "pos": [5, 0], "body": {"type": "kinematic"},
     "collider": {"shape": "circle", "radius": 0.3, "trigger": true}}]})");
  frames(1);
  EXPECT_TRUE(heard.empty());
  // The paddle reaches from -1.5 to 1.5, so the catch comes from well outside to well inside.
  // Three frames of overlap must still give one line, and the catch has no Ear to add another.
  move_to("catch", 1, 0);
  frames(3);
  EXPECT_EQ(heard, (std::vector<std::string>{"paddle trigger catch"}));
}

TEST_F(PhysicsTest, TouchThatEndsAcrossATypeSwitchBeginsAgainNextTime) {
  open(R"({"objects": [
    {"name": "ball", "body": {"type": "dynamic", "gravity": 0}, "collider": {"shape": "circle", "radius": 0.5},
     "components": [{"type": "Ear"}]},
    {"name": "goal", "collider": {"shape": "box", "size": [2, 2], "trigger": true}}]})");
  frames(1);
  ASSERT_EQ(count("ball trigger goal"), 1);
  set_kinematic(obj("ball"), true);  // Box2D drops the contact here
  frames(1);
  EXPECT_EQ(count("ball trigger goal"), 1);  // still inside: no new begin
  // Back to dynamic, Box2D makes a new contact for the same overlap; it must not be passed on as a
  // new touch.
  set_kinematic(obj("ball"), false);
  frames(1);
  EXPECT_EQ(count("ball trigger goal"), 1);
  set_kinematic(obj("ball"), true);
  move_to("ball", 10, 0);  // leaves while kinematic
  // This frame lets the layer see that the overlap is over while Box2D holds no contact for the
  // pair. If that end were missed, the return below would look like the old touch going on and the
  // count would stay at 1.
  frames(1);
  set_kinematic(obj("ball"), false);
  frames(1);
  move_to("ball", 0, 0);
  frames(1);
  EXPECT_EQ(count("ball trigger goal"), 2);
}

// The centres are 0.99 apart and the radii add up to 1, so the two touch from the first frame on.
TEST_F(PhysicsTest, SolidTouchThatEndsWhileKinematicBeginsAgain) {
  open(R"({"objects": [
    {"name": "ball", "pos": [0, 0.99], "body": {"type": "dynamic", "gravity": 0},
     "collider": {"shape": "circle", "radius": 0.5}, "components": [{"type": "Ear"}]},
    {"name": "pin", "collider": {"shape": "circle", "radius": 0.5}}]})");
  frames(1);
  ASSERT_EQ(count("ball collision pin"), 1);
  set_kinematic(obj("ball"), true);
  // Lifts the ball clear while it is kinematic, so the solid touch ends without the ball ever
  // moving away as a dynamic body.
  move_to("ball", 0, 5);
  frames(1);
  set_kinematic(obj("ball"), false);
  set_velocity(obj("ball"), {0, -20});
  // From y = 5 the ball has 4 units to go before it touches the pin. At 20 units a second that
  // takes 12 frames, so 20 are enough.
  frames(20);
  EXPECT_EQ(count("ball collision pin"), 2);
}

// The catch hangs at 3 - 0.6 = 2.4 and reaches down to 2.2, below the paddle's top at 2.25. The
// ball's own circle ends at 2.55, so the catch alone touches the paddle, and what the ball hears
// can come only through its child.
TEST_F(PhysicsTest, ChildColliderRidesOnItsParentsBodyAndGoesWithIt) {
  open(R"({"objects": [
    {"name": "ball", "pos": [0, 3], "body": {"type": "kinematic"}, "collider": {"shape": "circle", "radius": 0.45},
     "components": [{"type": "Ear"}], "children": [
       {"name": "catch", "collider": {"shape": "circle", "radius": 0.2, "offset": [0, -0.6], "trigger": true},
        "components": [{"type": "Ear"}]}]},
    {"name": "paddle", "body": {"type": "kinematic"}, "pos": [0, 2.2], "collider": {"shape": "box", "size": [3, 0.1]},
     "components": [{"type": "Ear"}]}]})");
  frames(1);
  EXPECT_EQ(count("catch trigger paddle"), 1);
  EXPECT_EQ(count("paddle trigger catch"), 1);
  EXPECT_EQ(count("ball trigger paddle"), 1);  // the body's object hears its child's contacts
  // Switched off, the child's collider stops touching anything; back on, it begins again.
  obj("ball/catch").set_active(false);
  // The frame in between is what makes this an end and a new begin, not one touch going on.
  frames(1);
  obj("ball/catch").set_active(true);
  frames(1);
  EXPECT_EQ(count("paddle trigger catch"), 2);
  b2Body* b = static_cast<b2Body*>(obj("ball").physics_body);
  int fixtures = 0;
  for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++fixtures;
  // The ball's own circle and the child's, both on the parent's body.
  EXPECT_EQ(fixtures, 2);
  obj("ball/catch").set_active(false);  // and off again: the re-added fixture goes too
  // No frame has run since the switch: the fixture must leave the body at once, not at the next
  // step.
  fixtures = 0;
  for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++fixtures;
  EXPECT_EQ(fixtures, 1);
}

// The floor's top is at 0.5 and both balls reach down to 0.49, so they are in contact with it when
// the material changes.
TEST_F(PhysicsTest, BouncinessChangeReachesTouchingContacts) {
  Scene& s = open(R"({"materials": {"ball": {"bounciness": 0.1}}, "objects": [
    {"name": "ball", "pos": [0, 0.99], "body": {"type": "dynamic"}, "collider": {"shape": "circle", "radius": 0.5, "material": "ball"}},
    {"name": "other", "pos": [5, 0.99], "body": {"type": "dynamic"}, "collider": {"shape": "circle", "radius": 0.5, "material": "ball"}},
    {"name": "floor", "collider": {"shape": "box", "size": [20, 1]}}]})");
  frames(2);
  // Box2D keeps a mixed restitution in each contact, and changing a fixture does not alter
  // contacts that already exist. The setter therefore has to reach the fixtures of both balls and
  // their live contacts too.
  s.material("ball")->set_bounciness(0.7f);
  int touching = 0;
  for (Object* o : {&obj("ball"), &obj("other")}) {
    b2Body* b = static_cast<b2Body*>(o->physics_body);
    EXPECT_FLOAT_EQ(b->GetFixtureList()->GetRestitution(), 0.7f);
    for (b2ContactEdge* e = b->GetContactList(); e; e = e->next) {
      // Box2D mixes by taking the larger of the two values, so the ball's 0.7 is what counts
      // against the floor.
      EXPECT_FLOAT_EQ(e->contact->GetRestitution(), 0.7f);
      touching += e->contact->IsTouching();
    }
  }
  // One contact with the floor for each ball. Without this check the loop could pass by finding no
  // contacts to look at.
  EXPECT_EQ(touching, 2);
}

TEST_F(PhysicsTest, InactiveObjectsHearNothingAndDisabledComponentsStillDo) {
  open(R"({"objects": [
    {"name": "a", "body": {"type": "dynamic", "gravity": 0}, "collider": {"shape": "circle", "radius": 1},
     "components": [{"type": "Ear", "enabled": false}]},
    {"name": "b", "pos": [0.5, 0], "collider": {"shape": "circle", "radius": 1, "trigger": true},
     "components": [{"type": "Ear"}]}]})");
  // Switched off before the first frame, although the circles overlap from the start, so a touch
  // heard in the next two frames would be wrong.
  obj("b").set_active(false);
  frames(2);
  EXPECT_TRUE(heard.empty());
  obj("b").set_active(true);
  frames(1);
  // The Ear on a is disabled and still hears: being enabled plays no part in contacts, while the
  // object being active does.
  EXPECT_EQ(heard, (std::vector<std::string>{"a trigger b", "b trigger a"}));
}

TEST_F(PhysicsTest, PausedWorldStandsStill) {
  open(R"({"objects": [{"name": "b", "body": {"type": "dynamic"}, "collider": {"shape": "circle", "radius": 0.5}}]})");
  // Frames still run at scale 0, but no time passes in them, so the position must be exactly the
  // starting one.
  set_time_scale(0);
  frames(10);
  EXPECT_EQ(obj("b").position(), (Vec3{0, 0, 0}));
  set_time_scale(1);
  frames(10);
  EXPECT_LT(obj("b").position().y, 0);
}

// --- scene gravity and values at their limits

TEST_F(PhysicsTest, SceneGravityIsTheWorldsAndTheNextSceneHasItsOwn) {
  // Has no outer braces, so that each scene below can put its own members, or none, in front of
  // the objects.
  const std::string ball = R"("objects": [{"name": "b", "body": {"type": "dynamic"}, "collider": {"radius": 0.5}}])";
  open("{\"gravity\": [3, 0], " + ball + "}");
  frames(60);
  // Stepping adds a little to the exact value: 3 / 3600 x (60 x 61 / 2) is 1.525, which the
  // tolerance has to allow for.
  EXPECT_NEAR(obj("b").position().x, 1.5f, 0.1f);  // half of 3 x 1 s^2
  EXPECT_NEAR(obj("b").position().y, 0, 1e-4);
  open("{" + ball + "}");  // a scene that names none falls as the world always did
  frames(60);
  EXPECT_NEAR(obj("b").position().x, 0, 1e-4);
  // Half of 9.8 over one second. The zero x above shows that the sideways pull went with the first
  // scene.
  EXPECT_NEAR(obj("b").position().y, -4.9f, 0.3f);
}

// Leaves z out, as the physics moves things in x and y.
bool finite(Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Every physics value at the end of its range, all at once: the world runs and stays numbers.
TEST_F(PhysicsTest, ValuesAtTheEdgesOfTheirRangesKeepTheWorldFinite) {
  open(R"({"gravity": [1000, -1000], "materials": {"wild": {"bounciness": 10, "friction": 10}}, "objects": [
    {"name": "heavy", "pos": [0, 20], "body": {"type": "dynamic", "gravity": 1000, "damping": 0, "angular_damping": 1000},
     "collider": {"radius": 10000, "density": 1e6, "material": "wild", "offset": [10000, -10000]}},
    {"name": "light", "pos": [0, 5], "body": {"type": "dynamic", "gravity": -1000, "damping": 1000, "bullet": true},
     "collider": {"radius": 0.001, "density": 1e-6, "material": "wild"}},
    {"name": "chip", "pos": [1, 5], "body": {"type": "dynamic", "gravity": 1000},
     "collider": {"shape": "box", "size": [0.001, 10000], "density": 1e6, "angle": 360000, "material": "wild"}},
    {"name": "floor", "collider": {"shape": "box", "size": [10000, 0.001], "material": "wild"}}]})");
  // Checked after each frame, so a failure names the first frame in which a position stopped being
  // a number.
  for (int i = 0; i < 300; ++i) {
    frames(1);
    for (const char* o : {"heavy", "light", "chip"}) ASSERT_TRUE(finite(obj(o).position())) << o << " frame " << i;
  }
}

// Colliders far from their body for their size, and bodies at no number: Box2D would abort on
// them (its inertia or position asserts); they are made without mass, or left out, with a warning.
TEST_F(PhysicsTest, BodiesBox2DWouldAbortOnAreMadeSafeOrLeftOut) {
  // Box2D takes a body's inertia about its origin and then subtracts mass times the squared
  // distance to the centre of mass. At distance 1000 that square is 1e6, where floats lie 0.0625
  // apart, so the 0.00005 of a circle of radius 0.01 is lost and the result can be zero. Two equal
  // colliders at -5000 and 5000 balance until one is switched off. A position of 10 under a scale
  // of 3e38 overflows float.
  struct Case {
    const char* name;
    std::string scene;
    // May be null for a scene that shows its point without a further change.
    std::function<void(Scene&)> then;  // after some frames
    bool warns = true;
  } cases[] = {
      {"small collider far from its dynamic body",
       R"({"objects": [{"name": "b", "body": {"type": "dynamic"}, "children": [
           {"name": "c", "pos": [1000, 0], "collider": {"radius": 0.01}}]}]})",
       nullptr},
      {"still body with a far collider made to move",
       R"({"objects": [{"name": "b", "children": [{"name": "c", "pos": [0, 5000], "collider": {"radius": 0.5}}]}]})",
       [](Scene& s) { set_kinematic(*s.find("b"), false); }, false},  // a still body has no mass to lose
      {"one of two far colliders goes",
       R"({"objects": [{"name": "b", "body": {"type": "dynamic"}, "children": [
           {"name": "l", "pos": [-5000, 0], "collider": {"radius": 0.5}},
           {"name": "r", "pos": [5000, 0], "collider": {"radius": 0.5}}]}]})",
       [](Scene& s) { s.find("b/r")->set_active(false); }},
      {"body placed beyond every number by its parent's scale",
       R"({"objects": [{"name": "big", "scale": [3e38, 3e38], "children": [
           {"name": "b", "pos": [10, 10], "body": {"type": "dynamic"}, "collider": {"radius": 0.5}}]}]})",
       nullptr},
      {"collider placed beyond reach by its parent's scale",
       R"({"objects": [{"name": "b", "body": {"type": "dynamic"}, "scale": [1e30, 1e30], "children": [
           {"name": "c", "pos": [1, 0], "collider": {"radius": 0.5}}]}]})",
       nullptr},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops earlier messages, so that a warning found below belongs to this case.
    take_log();
    open(c.scene);
    frames(10);
    if (c.then) c.then(*engine->scene());
    // Gives the change made by then its own frames to show a bad mass or position.
    frames(10);
    bool warned = false;
    // rfind from position 0 tests whether the line starts with this text.
    for (auto& l : take_log()) warned = warned || l.rfind("warning: physics: ", 0) == 0;
    // Compared both ways: a case that should stay quiet fails if it warns.
    EXPECT_EQ(warned, c.warns);
  }
}

// --- the shared static body
//
// Static colliders live on one shared body; what the game hears must not change for it. Each
// case runs with the shared body and with a body per object, and both must hear the same.

struct StaticCase {
  const char* name;
  std::string scene;
  // Runs after the scene is opened and before any frame, so it can change the scene while the ball
  // is still at its start.
  std::function<void(PhysicsTest&)> play;
  // What is heard up to the ball's landing on the floor, in any order.
  std::vector<std::string> expect;
};

// A ball dropped at x = 0 from y = 3 onto whatever the case puts below it; the floor catches it.
std::string drop_scene(const std::string& below, bool sleeps = true) {
  // below goes into the array behind the floor, so it has to be empty or start with a comma. A
  // ball that may not sleep goes on being simulated while it rests, which the nudged pad needs.
  return std::string(R"({"objects": [
    {"name": "ball", "pos": [0, 3], "body": {"type": "dynamic", "sleep": )") + (sleeps ? "true" : "false") +
         R"(}, "collider": {"shape": "circle", "radius": 0.3},
     "components": [{"type": "Ear"}]},
    {"name": "floor", "pos": [0, -4], "collider": {"shape": "box", "size": [20, 1]}, "components": [{"type": "Ear"}]})" +
         below + "]}";
}

// The ball falls along x = 0 and meets p2. The radii add up to 0.6, so p1 and p3, 2 units off, are
// never touched.
const std::string kPins = R"(,
    {"name": "pins", "children": [
      {"name": "p1", "pos": [-2, 0], "collider": {"shape": "circle", "radius": 0.3}, "components": [{"type": "Ear"}]},
      {"name": "p2", "pos": [0, 0], "collider": {"shape": "circle", "radius": 0.3}, "components": [{"type": "Ear"}]},
      {"name": "p3", "pos": [2, 0], "collider": {"shape": "circle", "radius": 0.3}, "components": [{"type": "Ear"}]}]})";

class SharedStaticTest : public PhysicsTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The engine must exist before the switch can be set, and the switch must be set before a scene
  // is opened, because the bodies are made on opening.
  void SetUp() override {
    PhysicsTest::SetUp();
    engine->physics().share_static_bodies(GetParam());
  }
};

// The first contact of the ball with anything, and every contact after it, in order.
std::vector<StaticCase> static_cases() {
  // To reach a pin the ball falls 2.4 units, about 42 frames, and to reach the floor 6.2 units,
  // about 68. That is why the cases run 60 frames for a hit and 80 for a landing.
  auto run = [](int n) { return [n](PhysicsTest& t) { t.frames(n); }; };
  return {
      {"a pin hit hears it, its neighbours do not", drop_scene(kPins), run(60),
       {"ball collision p2", "p2 collision ball"}},
      {"a rack's hook is a trigger riding on the rack, and the rack hears it",
       drop_scene(R"(,
    {"name": "rack", "pos": [0, -2], "body": {"type": "static"}, "collider": {"shape": "box", "size": [4, 0.2]},
     "components": [{"type": "Ear"}], "children": [
       {"name": "hook", "pos": [0, 1.5], "collider": {"shape": "circle", "radius": 0.4, "trigger": true},
        "components": [{"type": "Ear"}]}]})"),
       run(60),
       {"ball trigger hook", "hook trigger ball", "ball trigger rack", "rack trigger ball", "ball collision rack",
        "rack collision ball"}},
      {"a pin moved away by code is no longer where it was", drop_scene(kPins),
       [](PhysicsTest& t) {
         // Moved before the first frame. If its collider stayed behind at x = 0, the ball would
         // hear p2 and not the floor.
         t.obj("pins/p2").set_position({6, 0, 0});
         t.frames(80);
       },
       {"ball collision floor", "floor collision ball"}},
      {"a pin's parent moved by code takes the pin along", drop_scene(kPins),
       [](PhysicsTest& t) {
         t.obj("pins").set_position({1, 0, 0});  // p1 comes to x = -1, p2 to 1: the ball falls between
         t.frames(80);
       },
       {"ball collision floor", "floor collision ball"}},
      {"a destroyed pin is gone", drop_scene(kPins),
       [](PhysicsTest& t) {
         destroy(&t.obj("pins/p2"));
         t.frames(80);
       },
       {"ball collision floor", "floor collision ball"}},
      {"a pin switched off and on again is hit", drop_scene(kPins),
       [](PhysicsTest& t) {
         t.obj("pins/p2").set_active(false);
         // The ball is still high up when the pin returns, and 5 + 40 frames just cover its fall
         // of about 42.
         t.frames(5);
         t.obj("pins/p2").set_active(true);
         t.frames(40);
       },
       {"ball collision p2", "p2 collision ball"}},
      {"a pin nudged while the ball rests on it begins no second touch",
       drop_scene(R"(,
    {"name": "pad", "pos": [0, 0], "components": [{"type": "Ear"}], "colliders": [
      {"shape": "box", "size": [4, 0.4]}, {"shape": "circle", "radius": 0.1, "offset": [5, 0]}]})",
                  false),
       [](PhysicsTest& t) {
         // By now the ball lies on the pad. The first nudge takes the pad off the shared body, so
         // its contact is made anew; the second moves a pad that already has its own body. Neither
         // may be heard as a new touch.
         t.frames(60);
         t.obj("pad").set_position({0.05f, 0, 0});
         t.frames(30);
         t.obj("pad").set_position({0.1f, 0, 0});
         t.frames(30);

       },
       {"ball collision pad", "pad collision ball"}},
      {"a static pin switched to kinematic moves off with its velocity",
       drop_scene(kPins),
       [](PhysicsTest& t) {
         set_kinematic(t.obj("pins/p2"), true);
         // Set after the switch, because a static body takes no velocity. At 60 units a second the
         // pin is far below before the ball gets there, and it passes the floor because kinematic
         // and static bodies do not push each other.
         set_velocity(t.obj("pins/p2"), {0, -60});  // away under the floor before the ball comes
         t.frames(80);
         EXPECT_LT(t.obj("pins/p2").position().y, -5.0f);
       },
       {"ball collision floor", "floor collision ball"}},
  };
}

TEST_P(SharedStaticTest, ContactsAreHeardAsWithABodyPerObject) {
  for (const StaticCase& c : static_cases()) {
    SCOPED_TRACE(c.name);
    // Several scenes run in one test, so SetUp's clearing is not enough.
    heard.clear();
    open(c.scene);
    c.play(*this);
    // Up to the floor: what happens after the ball has landed (rolling, resting) is not the point.
    std::vector<std::string> got;
    // Where the ball never reaches the floor, everything heard is compared.
    for (const std::string& h : heard) {
      got.push_back(h);
      if (h == "floor collision ball") break;
    }
    // Which of two objects hears a begin first is Box2D's order, not the game's.
    std::vector<std::string> want = c.expect;
    // Sorting drops the order but keeps duplicates, so a touch heard twice still fails.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
}

INSTANTIATE_TEST_SUITE_P(Bodies, SharedStaticTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Shared" : "OnePerObject"; });

TEST_F(PhysicsTest, StaticCollidersShareOneBodyUntilOneIsMoved) {
  std::string pins;
  // Each pin starts with a comma because the text is added behind the ball in the array.
  for (int i = 0; i < 10; ++i)
    pins += R"(, {"name": "p)" + std::to_string(i) + R"(", "pos": [)" + std::to_string(i) +
            R"(, 0], "collider": {"shape": "circle", "radius": 0.2}})";
  open(R"({"objects": [{"name": "ball", "pos": [0, 5], "body": {"type": "dynamic"},
                       "collider": {"shape": "circle", "radius": 0.3}})" + pins + "]}");
  Physics& ph = engine->physics();
  EXPECT_EQ(ph.body_count(), 2);  // the ball and the shared body
  EXPECT_EQ(ph.fixture_count(), 11);
  // Moving one pin gives it a body of its own and leaves the other nine on the shared one: one
  // body more, the same number of fixtures.
  obj("p3").set_position({3, 1, 0});
  frames(1);
  EXPECT_EQ(ph.body_count(), 3);
  EXPECT_EQ(ph.fixture_count(), 11);
  destroy(&obj("p4"));
  frames(1);
  EXPECT_EQ(ph.fixture_count(), 10);
  // Takes effect with the scene opened next, where the ball and ten pins make 11 bodies.
  engine->physics().share_static_bodies(false);
  open(R"({"objects": [{"name": "ball", "pos": [0, 5], "body": {"type": "dynamic"},
                       "collider": {"shape": "circle", "radius": 0.3}})" + pins + "]}");
  EXPECT_EQ(ph.body_count(), 11);
}

// --- camera and input

TEST_F(PhysicsTest, ScreenPointsFollowTheMovedCameraAndTheScreenSize) {
  // The size is half the height in world units: 32 units on 1280 pixels are 40 pixels a unit, and
  // 720 pixels are 18 units.
  open(R"({"objects": [{"name": "cam", "pos": [4, -2, -10], "camera": {"size": 16}}]})");
  Object* cam = main_camera();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(screen_height(), 1280);
  Vec2 c = world_to_screen(*cam, {4, -2, 0});
  EXPECT_FLOAT_EQ(c.x, 360);
  EXPECT_FLOAT_EQ(c.y, 640);
  // The corner at the lower left is screen point (0, 0), so screen y grows upwards like the
  // world's.
  Vec2 corner = world_to_screen(*cam, {4 - 9, -2 - 16, 0});  // 18 x 32 units on 720 x 1280
  EXPECT_NEAR(corner.x, 0, 1e-3);
  EXPECT_NEAR(corner.y, 0, 1e-3);
  // The opposite corner, from pixels back to the world: 4 + 9 = 13 and -2 + 16 = 14.
  Vec3 w = screen_to_world(*cam, {720, 1280}, 0);
  EXPECT_NEAR(w.x, 13, 1e-4);
  EXPECT_NEAR(w.y, 14, 1e-4);
  // The depth is the one asked for in the call, not the camera's -10.
  EXPECT_EQ(w.z, 0);
}

}  // namespace
}  // namespace pf
