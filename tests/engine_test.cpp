// The frame, lifetimes, timed sequences, destruction, copies and scene loads.
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/physics.h"
#include "engine/scene/scene.h"
#include "tests/support.h"

namespace pf {
namespace {

std::vector<std::string> events;

struct Probe : Component {
  std::string id = "p";
  bool schedule_in_start = false;
  void rec(const std::string& what) { events.push_back(id + ":" + what); }
  void awake() override { rec("awake"); }
  void start() override {
    rec("start");
    if (schedule_in_start) after(0, [this] { rec("routine"); });
  }
  void update() override { rec("update"); }
  void late_update() override { rec("late"); }
  void on_trigger(Object& other) override { rec("trigger " + other.tag); }
  void on_collision(Object& other) override { rec("collision " + other.tag); }
};
PF_REGISTER(Probe, [](TypeBuilder<Probe>& t) {
  t.field("id", &Probe::id).field("schedule_in_start", &Probe::schedule_in_start);
});

class Frame : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    events.clear();
  }
};

const char* kTwoSensors = R"({"objects": [
  {"name": "a", "tag": "ta", "body": {"type": "dynamic", "gravity": 0},
   "collider": {"shape": "circle", "radius": 1, "trigger": true},
   "components": [{"type": "Probe", "fields": {"id": "a", "schedule_in_start": true}}]},
  {"name": "b", "tag": "tb", "pos": [0.5, 0], "collider": {"shape": "circle", "radius": 1, "trigger": true}}
]})";

TEST_F(Frame, StepsRunInTheDocumentedOrder) {
  open(kTwoSensors);
  EXPECT_EQ(events, (std::vector<std::string>{"a:awake"}));
  events.clear();
  frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"a:start", "a:update", "a:routine", "a:trigger tb", "a:late"}));
  events.clear();
  frames(1);  // the overlap goes on: no second begin
  EXPECT_EQ(events, (std::vector<std::string>{"a:update", "a:late"}));
}

TEST_F(Frame, DisabledComponentsGetNoStepsButStillHearContacts) {
  open(R"({"objects": [
    {"name": "a", "body": {"type": "dynamic", "gravity": 0}, "collider": {"shape": "circle", "radius": 1, "trigger": true},
     "components": [{"type": "Probe", "enabled": false, "fields": {"id": "a"}}]},
    {"name": "b", "tag": "wall", "collider": {"shape": "box", "size": [1, 1], "trigger": true}}]})");
  events.clear();
  frames(2);
  EXPECT_EQ(events, (std::vector<std::string>{"a:trigger wall"}));
}

TEST_F(Frame, CreationStepWaitsUntilTheObjectIsFirstActive) {
  open(R"({"objects": [{"name": "a", "active": false, "children": [
    {"name": "c", "components": [{"type": "Probe", "fields": {"id": "c"}}]}]}]})");
  frames(2);
  EXPECT_TRUE(events.empty());
  obj("a").set_active(true);
  EXPECT_EQ(events, (std::vector<std::string>{"c:awake"}));
  frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"c:awake", "c:start", "c:update", "c:late"}));
}

TEST_F(Frame, KinematicBodyHearsTheStaticTriggersItMovesThrough) {
  open(R"({"objects": [
    {"name": "ball", "body": {"type": "kinematic"}, "collider": {"shape": "circle", "radius": 0.5},
     "components": [{"type": "Probe", "fields": {"id": "ball"}}]},
    {"name": "wall", "tag": "divarerast", "pos": [3, 0], "collider": {"shape": "box", "size": [0.2, 4], "trigger": true}}]})");
  events.clear();
  for (int i = 0; i < 40; ++i) {
    obj("ball").set_position({obj("ball").position().x + 0.1f, 0, 0});
    frames(1);
  }
  int begins = 0;
  for (auto& e : events) begins += e == "ball:trigger divarerast";
  EXPECT_EQ(begins, 1);
}

TEST_F(Frame, SwitchingKinematicToDynamicKeepsPositionAndVelocityAndFalls) {
  open(R"({"objects": [{"name": "ball", "pos": [1, 2], "body": {"type": "kinematic"},
    "collider": {"shape": "circle", "radius": 0.5}}]})");
  Object& b = obj("ball");
  set_velocity(b, {2, 0});
  frames(1);
  set_kinematic(b, false);
  EXPECT_FALSE(is_kinematic(b));
  EXPECT_FLOAT_EQ(velocity(b).x, 2);
  float y0 = b.position().y;
  frames(10);
  EXPECT_LT(b.position().y, y0);
  EXPECT_GT(b.position().x, 1.3f);
}

TEST_F(Frame, SharedMaterialBouncinessReachesEveryCollider) {
  Scene& s = open(R"({"materials": {"m": {"bounciness": 0.1}}, "objects": [
    {"name": "a", "collider": {"shape": "circle", "material": "m"}},
    {"name": "b", "pos": [5, 0], "collider": {"shape": "circle", "material": "m"}}]})");
  Material* m = collider_material(obj("a"));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m, collider_material(obj("b")));
  m->set_bounciness(0.8f);
  EXPECT_FLOAT_EQ(s.material("m")->bounciness, 0.8f);
}

// --- timed sequences and repeating calls

struct Waiter : Component {
  float wait = 1;
  int fired = 0;
  int ticks = 0;
  float period = 0;
  void start() override {
    after(wait, [this] { ++fired; });
    if (period > 0) repeat(0, period, [this] { ++ticks; });
  }
};
PF_REGISTER(Waiter, [](TypeBuilder<Waiter>& t) { t.field("wait", &Waiter::wait).field("period", &Waiter::period); });

const char* kWaiter = R"({"objects": [{"name": "w", "components": [{"type": "Waiter", "fields": {"wait": 1, "period": 0.005}}]}]})";

TEST_F(Frame, TimedSequenceWaitsGameTime) {
  open(kWaiter);
  auto& w = comp<Waiter>("w");
  frames(59);
  EXPECT_EQ(w.fired, 0);
  frames(2);
  EXPECT_EQ(w.fired, 1);
}

TEST_F(Frame, TimedSequenceStandsStillWhilePaused) {
  open(kWaiter);
  auto& w = comp<Waiter>("w");
  set_time_scale(0);
  frames(200);
  EXPECT_EQ(w.fired, 0);
  set_time_scale(1);
  frames(61);
  EXPECT_EQ(w.fired, 1);
}

TEST_F(Frame, RepeatingCallRunsAtMostOncePerFrame) {
  open(kWaiter);
  frames(30);
  EXPECT_EQ(comp<Waiter>("w").ticks, 30);
}

TEST_F(Frame, TimedSequencesEndWithTheirObject) {
  struct Case {
    const char* what;
    std::function<void(test::EngineTest&, Object&)> act;
  };
  open(kWaiter);
  frames(1);
  Object& w = obj("w");
  auto& waiter = comp<Waiter>("w");
  w.set_active(false);
  frames(2);
  w.set_active(true);  // comes back, but the sequence it had is gone
  frames(120);
  EXPECT_EQ(waiter.fired, 0);

  open(kWaiter);
  frames(1);
  auto& w2 = comp<Waiter>("w");
  destroy(&obj("w"));
  frames(120);
  EXPECT_EQ(w2.fired, 0);
}

TEST_F(Frame, DestructionTakesEffectAtTheEndOfTheFrame) {
  open(R"({"objects": [{"name": "p", "children": [{"name": "c", "components": [{"type": "Probe"}]}]}]})");
  Object& p = obj("p");
  Object& c = obj("p/c");
  destroy(&p);
  EXPECT_TRUE(p.exists());
  frames(1);
  EXPECT_FALSE(p.exists());
  EXPECT_FALSE(c.exists());
  EXPECT_EQ(engine->scene()->count("Probe"), 0);
  EXPECT_EQ(engine->scene()->find("p"), nullptr);
}

TEST_F(Frame, DelayedDestructionKeepsTheFirstRequest) {
  open(R"({"objects": [{"name": "p"}]})");
  Object& p = obj("p");
  for (int i = 0; i < 120; ++i) {  // asked again every frame, as the pop-ups do
    destroy(&p, 5);
    frames(1);
  }
  EXPECT_TRUE(p.exists());
  frames(180);  // 5 s after the first request
  EXPECT_FALSE(p.exists());
}

TEST_F(Frame, TemplateCopiesAppearWhereAskedAndStartNextFrame) {
  open(R"({"templates": {"pop": {"name": "pop", "sprite": "pop_50", "children": [
      {"name": "inner", "components": [{"type": "Probe", "fields": {"id": "pop"}}]}]}},
    "objects": [{"name": "anchor", "pos": [1, 1]}]})");
  const Template* t = engine->scene()->find_template("pop");
  ASSERT_NE(t, nullptr);
  Object* o = instantiate(*t, {3, 4, 0}, Quat{});
  EXPECT_EQ(events, (std::vector<std::string>{"pop:awake"}));
  EXPECT_EQ(o->position(), (Vec3{3, 4, 0}));
  EXPECT_EQ(o->parent(), nullptr);
  EXPECT_EQ(o->find_child("inner")->position(), (Vec3{3, 4, 0}));
  frames(1);
  EXPECT_EQ(events[1], "pop:start");
}

// The playtest builds one parsed level thousands of times: what one build does in play (moves,
// template copies, changed fields) never shows in the next build.
TEST_F(Frame, OneParseBuildsFreshScenesEveryTime) {
  auto parsed = parse_scene_text(R"({"templates": {"pop": {"name": "pop", "components": [{"type": "Probe", "fields": {"id": "pop"}}]}},
    "objects": [{"name": "ball", "pos": [1, 2], "body": {"type": "dynamic"}, "collider": {"shape": "circle", "radius": 0.5},
                 "components": [{"type": "Probe", "fields": {"id": "ball"}}]}]})",
                                 "one.json");
  engine->open(build_scene(*parsed, "first"));
  Object* ball = engine->scene()->find("ball");
  static_cast<Probe*>(ball->get("Probe"))->id = "changed";
  instantiate(*engine->scene()->find_template("pop"), {0, 0, 0}, Quat{});
  frames(30);
  EXPECT_LT(ball->position().y, 2.0f);
  engine->open(build_scene(*parsed, "second"));
  Scene& s = *engine->scene();
  EXPECT_EQ(s.name(), "second");
  ASSERT_EQ(s.roots().size(), 1u);
  EXPECT_EQ(s.find("ball")->position(), (Vec3{1, 2, 0}));
  EXPECT_EQ(static_cast<Probe*>(s.find("ball")->get("Probe"))->id, "ball");
  EXPECT_EQ(s.count("Probe"), 1);
  // A text that is no scene fails at the parse, naming the file.
  EXPECT_THROW(parse_scene_text("[1, 2]", "list.json"), SceneError);
}

// Templates that start from templates, 50000 deep, used by a thousand objects and copied in play:
// each chain is merged once, so this loads in about the time of reading it (the old recursive merge
// overflowed the stack near 20000 and took minutes near 10000).
TEST_F(Frame, LongTemplateChainsMergeOnce) {
  const int n = 50000;
  std::string text = "{\"templates\": {";
  for (int i = 0; i < n - 1; ++i)
    text += "\"t" + std::to_string(i) + "\": {\"template\": \"t" + std::to_string(i + 1) + "\", \"tag\": \"t" + std::to_string(i) + "\"}, ";
  text += "\"t" + std::to_string(n - 1) + "\": {\"name\": \"deep\", \"pos\": [1, 2], \"tag\": \"last\", \"children\": [{\"name\": \"kid\"}]}";
  text += "}, \"objects\": [";
  for (int k = 0; k < 1000; ++k) text += std::string(k ? ", " : "") + "{\"name\": \"o" + std::to_string(k) + "\", \"template\": \"t0\"}";
  text += "]}";
  Scene& s = open(text);
  ASSERT_EQ(s.roots().size(), 1000u);
  Object* o = s.find("o999");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->tag, "t0");
  EXPECT_EQ(o->local_position(), (Vec3{1, 2, 0}));
  EXPECT_NE(s.find("o999/kid"), nullptr);
  Object* copy = instantiate(*s.find_template("t" + std::to_string(n / 2)), {5, 5, 0}, Quat{});
  EXPECT_EQ(copy->name, "deep");
  EXPECT_EQ(copy->tag, "t" + std::to_string(n / 2));
  frames(2);
}

TEST_F(Frame, LastSceneLoadOfAFrameWins) {
  std::string dir = test::source_dir() + "/tests/fixtures/";
  open(R"({"objects": []})");
  load_scene(dir + "scene_a.json");
  load_scene(dir + "scene_b.json");
  EXPECT_EQ(engine->scene()->name(), "test");
  frames(1);
  EXPECT_EQ(engine->scene()->name(), "scene_b");
}

// A page brings a chapter's levels when they are first needed: a load of a scene on its way
// waits for its file while the current scene goes on, and a later request still replaces it.
TEST_F(Frame, ALoadOfASceneOnItsWayWaitsForItsFile) {
  test::SceneFolder folder("pinfall_parts");
  std::vector<std::string> asked;
  engine->scene_on_its_way = [&](const std::string& n) {
    asked.push_back(n);
    return n.rfind("coming", 0) == 0;
  };
  open(R"({"objects": []})");
  EXPECT_TRUE(engine->scene_available("coming1"));
  EXPECT_FALSE(engine->scene_available("nowhere"));

  load_scene("coming1");
  frames(3);
  EXPECT_EQ(engine->scene()->name(), "test");
  EXPECT_TRUE(engine->load_waits());
  folder.put("coming1");
  frames(1);
  EXPECT_EQ(engine->scene()->name(), "coming1");
  EXPECT_FALSE(engine->load_waits());

  // The player goes elsewhere while waiting: the newer request wins at once.
  folder.put("here");
  load_scene("coming2");
  frames(2);
  load_scene("here");
  frames(1);
  EXPECT_EQ(engine->scene()->name(), "here");
  frames(2);
  EXPECT_EQ(engine->scene()->name(), "here");  // coming2 is forgotten

  // A scene that is neither there nor on its way fails at once, as without parts.
  take_log();
  load_scene("nowhere");
  frames(1);
  EXPECT_FALSE(engine->load_waits());
  EXPECT_EQ(engine->scene()->name(), "here");
  auto lines = take_log();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("no scene 'nowhere'"), std::string::npos) << lines[0];
  // A scene whose file is there is never asked about.
  asked.clear();
  load_scene("coming1");
  frames(1);
  EXPECT_EQ(engine->scene()->name(), "coming1");
  EXPECT_TRUE(asked.empty());
}

TEST_F(Frame, TouchTapIsSeenAsBeganThenEndedForOneFrame) {
  open(R"({"objects": []})");
  engine->input().push_touch(0, TouchPhase::Began, {10, 20});
  engine->input().push_touch(0, TouchPhase::Ended, {10, 20});
  frames(1);
  ASSERT_EQ(touch_count(), 1);
  EXPECT_EQ(touch(0).phase, TouchPhase::Began);
  frames(1);
  ASSERT_EQ(touch_count(), 1);
  EXPECT_EQ(touch(0).phase, TouchPhase::Ended);
  frames(1);
  EXPECT_EQ(touch_count(), 0);
}

// A tap that opens a scene (begun and ended in one frame, as a browser delivers quick taps) must
// not reach the new scene as a lift: a drop level would let its ball go at once. A touch still
// held across the load stays.
TEST_F(Frame, TapThatOpensASceneEndsWithTheOldScene) {
  std::string dir = test::source_dir() + "/tests/fixtures/";
  open(R"({"objects": []})");
  engine->input().push_touch(0, TouchPhase::Began, {10, 20});
  engine->input().push_touch(0, TouchPhase::Ended, {10, 20});
  engine->input().push_touch(4, TouchPhase::Began, {30, 40});
  load_scene(dir + "scene_a.json");  // as the tap's button would, in this frame
  frames(1);
  EXPECT_EQ(engine->scene()->name(), "scene_a");
  ASSERT_EQ(touch_count(), 1);
  EXPECT_EQ(touch(0).id, 4);
  frames(1);  // the new scene's first frame: no lift of touch 0
  ASSERT_EQ(touch_count(), 1);
  EXPECT_EQ(touch(0).id, 4);
  EXPECT_EQ(touch(0).phase, TouchPhase::Stationary);
}

TEST_F(Frame, HeldTouchStaysStationaryAndKeysLastOneFrame) {
  open(R"({"objects": []})");
  engine->input().push_touch(3, TouchPhase::Began, {1, 2});
  engine->input().push_key("D");
  frames(1);
  EXPECT_TRUE(key_down("d"));
  frames(1);
  EXPECT_FALSE(key_down("D"));
  ASSERT_EQ(touch_count(), 1);
  EXPECT_EQ(touch(0).phase, TouchPhase::Stationary);
  engine->input().push_touch(3, TouchPhase::Moved, {5, 6});
  frames(1);
  EXPECT_EQ(touch(0).phase, TouchPhase::Moved);
  EXPECT_FLOAT_EQ(touch(0).pos.x, 5);
}

TEST_F(Frame, CameraProjectionRoundTrips) {
  open(R"({"objects": [{"name": "cam", "pos": [2, 3, -10], "camera": {"size": 10}}]})");
  Object* cam = main_camera();
  ASSERT_NE(cam, nullptr);
  Vec2 centre = world_to_screen(*cam, {2, 3, 0});
  EXPECT_FLOAT_EQ(centre.x, 360);
  EXPECT_FLOAT_EQ(centre.y, 640);
  Vec2 top = world_to_screen(*cam, {2, 13, 0});
  EXPECT_FLOAT_EQ(top.y, 1280);
  Vec3 back = screen_to_world(*cam, {100, 200});
  Vec2 again = world_to_screen(*cam, back);
  EXPECT_NEAR(again.x, 100, 1e-3);
  EXPECT_NEAR(again.y, 200, 1e-3);
}

TEST_F(Frame, ResetStaticsRestoresClassLoadValues) {
  static int32_t counter = 7;
  TypeInfo& t = Registry::get().add("StaticProbe");
  TypeBuilder<Probe>(t).global("counter", &counter);
  counter = 99;
  Registry::get().reset_statics();
  EXPECT_EQ(counter, 7);
}

}  // namespace
}  // namespace pf

namespace pf {
namespace {

struct Tick : Component {
  int ticks = 0;        // set in the template; counts up in play
  Object* inner = nullptr;
  int fired = 0;
  void start() override { after(1, [this] { ++fired; }); }
  void update() override { ++ticks; }
};
PF_REGISTER(Tick, [](TypeBuilder<Tick>& t) { t.field("ticks", &Tick::ticks).field("inner", &Tick::inner); });

class Pool : public test::EngineTest {};

const char* kPop = R"({"templates": {"pop": {"name": "pop", "tag": "t", "children": [{"name": "inner", "text": "x"}],
    "components": [{"type": "Tick", "fields": {"ticks": 5, "inner": "inner"}}]}},
  "objects": []})";

TEST_F(Pool, DestroyedCopiesComeBackFresh) {
  open(kPop);
  const Template& t = *engine->scene()->find_template("pop");
  Object* a = instantiate(t, {1, 2, 0}, Quat{});
  frames(3);
  Tick& ta = *a->get<Tick>();
  EXPECT_EQ(ta.ticks, 8);
  a->tag = "changed";
  a->find_child("inner")->text->set("changed");
  destroy(a);
  frames(1);
  ASSERT_FALSE(a->exists());

  Object* b = instantiate(t, {3, 4, 0}, Quat{});
  EXPECT_EQ(b, a);  // the same object, used again
  EXPECT_TRUE(b->exists());
  EXPECT_EQ(b->tag, "t");
  EXPECT_EQ(b->position(), (Vec3{3, 4, 0}));
  EXPECT_EQ(b->find_child("inner")->text->text, "x");
  Tick& tb = *b->get<Tick>();
  EXPECT_EQ(tb.ticks, 5);
  EXPECT_EQ(tb.inner, b->find_child("inner"));  // references into the template follow the copy
  EXPECT_EQ(engine->scene()->count("Tick"), 1);
  frames(1);
  EXPECT_EQ(tb.ticks, 6);  // started again and stepping
  // The first life's timed sequence died with it: only the new one fires, once.
  frames(60);
  EXPECT_EQ(tb.fired, 1);
}

TEST_F(Pool, TwoLiveCopiesAreTwoObjects) {
  open(kPop);
  const Template& t = *engine->scene()->find_template("pop");
  Object* a = instantiate(t, {}, Quat{});
  Object* b = instantiate(t, {}, Quat{});
  EXPECT_NE(a, b);
  destroy(a);
  destroy(b);
  frames(1);
  Object* c = instantiate(t, {}, Quat{});
  Object* d = instantiate(t, {}, Quat{});
  Object* e = instantiate(t, {}, Quat{});
  EXPECT_TRUE((c == a || c == b) && (d == a || d == b) && c != d);
  EXPECT_NE(e, a);
  EXPECT_NE(e, b);
  EXPECT_EQ(engine->scene()->count("Tick"), 3);
}

}  // namespace
}  // namespace pf

namespace pf {
namespace {

// Goes idle after each frame step: until woken, or until the scene changes ("scene"), or a key
// comes ("key").
struct Sleeper : Component {
  int steps = 0;
  std::string till;
  void update() override {
    ++steps;
    events.push_back(object().name + ":update");
    if (till == "scene") idle_until_scene_changes();
    else if (till == "key") idle_until_key();
    else idle_until_woken();
  }
  void poke() {}
};
PF_REGISTER(Sleeper, [](TypeBuilder<Sleeper>& t) {
  t.field("steps", &Sleeper::steps).field("till", &Sleeper::till).op("poke", &Sleeper::poke);
});

// In its frame step does `act` to the object `target` once: "on"/"off" switches its component,
// "show"/"hide" the object, "poke" runs the component's operation through the registry.
struct Actor : Component {
  std::string act, target;
  void update() override {
    if (act.empty()) return;
    Object* o = scene().find(target);
    Component* c = o->components().front();
    if (act == "on" || act == "off") c->set_enabled(act == "on");
    if (act == "show" || act == "hide") o->set_active(act == "show");
    if (act == "poke") (*c->type().op("poke"))(*c);
    act.clear();
  }
};
PF_REGISTER(Actor, nullptr);

class Steps : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    events.clear();
  }
};

TEST_F(Steps, WhatAnEarlierStepChangesCountsFromTheNextTurnOn) {
  // Scene order: z, the actor, b, c, s. The frame skips what had no step to run when it last
  // looked, yet a change made by a step must count at once, as if every component were asked.
  const char* scene = R"({"objects": [
    {"name": "z", "components": [{"type": "Probe", "fields": {"id": "z"}}]},
    {"name": "a", "components": [{"type": "Actor"}]},
    {"name": "b", "components": [{"type": "Probe", "fields": {"id": "b"}}]},
    {"name": "c", "components": [{"type": "Probe", "fields": {"id": "c"}}]},
    {"name": "s", "components": [{"type": "Sleeper"}]}]})";
  struct Case {
    const char* what;
    const char* before;  // done between frames: "z off", "c off", "c hide"
    const char* act;
    const char* target;
    std::vector<std::string> frame;
  };
  const Case cases[] = {
      {"switched off further on: no steps", "", "off", "c", {"z:update", "b:update", "z:late", "b:late"}},
      {"switched on further on: steps in this frame", "c off", "on", "c",
       {"z:update", "b:update", "c:update", "z:late", "b:late", "c:late"}},
      {"shown further on: steps in this frame", "c hide", "show", "c",
       {"z:update", "b:update", "c:update", "z:late", "b:late", "c:late"}},
      {"hidden further on: no steps", "", "hide", "c", {"z:update", "b:update", "z:late", "b:late"}},
      {"switched on after its turn: late step only", "z off", "on", "z",
       {"b:update", "c:update", "z:late", "b:late", "c:late"}},
      {"an idle step woken further on runs in this frame", "", "poke", "s",
       {"z:update", "b:update", "c:update", "s:update", "z:late", "b:late", "c:late"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    open(scene);
    frames(2);  // started, lists made
    std::string before = k.before;
    if (!before.empty()) {
      Object& o = obj(before.substr(0, 1));
      if (before.find("off") != std::string::npos) o.components().front()->set_enabled(false);
      else o.set_active(false);
      frames(2);
    }
    comp<Actor>("a").act = k.act;
    comp<Actor>("a").target = k.target;
    events.clear();
    frames(1);
    EXPECT_EQ(events, k.frame);
  }
}

TEST_F(Steps, IdleComponentsWaitToBeWoken) {
  open(R"({"objects": [{"name": "s", "components": [{"type": "Sleeper"}]},
    {"name": "t", "components": [{"type": "Sleeper", "fields": {"till": "scene"}}]},
    {"name": "k", "components": [{"type": "Sleeper", "fields": {"till": "key"}}]},
    {"name": "x"}]})");
  Sleeper& s = comp<Sleeper>("s");
  Sleeper& t = comp<Sleeper>("t");
  Sleeper& k = comp<Sleeper>("k");
  frames(3);
  EXPECT_EQ(s.steps, 1);
  EXPECT_EQ(t.steps, 1);
  EXPECT_EQ(k.steps, 1);
  // A key wakes, for the frame it is down in, only what waits for one.
  engine->input().push_key("Q");
  frames(3);
  EXPECT_EQ(k.steps, 2);
  EXPECT_EQ(s.steps, 1);
  EXPECT_EQ(t.steps, 1);
  // Reached through the registry (a button's operation, the console's get or set), or woken.
  (*s.type().op("poke"))(s);
  frames(2);
  EXPECT_EQ(s.steps, 2);
  s.type().field("till")->addr(s);
  frames(2);
  EXPECT_EQ(s.steps, 3);
  s.wake();
  frames(2);
  EXPECT_EQ(s.steps, 4);
  EXPECT_EQ(t.steps, 1);
  // An object hidden or shown wakes only what waits for the scene to change.
  obj("x").set_active(false);
  frames(2);
  EXPECT_EQ(s.steps, 4);
  EXPECT_EQ(t.steps, 2);
  EXPECT_EQ(k.steps, 2);
  // Switched off while idle and on again: still idle, then woken as before.
  s.set_enabled(false);
  s.set_enabled(true);
  frames(2);
  EXPECT_EQ(s.steps, 4);
}

TEST_F(Steps, ARecycledCopyComesBackAwake) {
  open(R"({"templates": {"cue": {"name": "cue", "components": [{"type": "Sleeper"}]}}, "objects": []})");
  const Template& t = *engine->scene()->find_template("cue");
  Object* a = instantiate(t, {}, Quat{});
  frames(3);
  EXPECT_EQ(a->get<Sleeper>()->steps, 1);  // idle since its first step
  destroy(a);
  frames(1);
  Object* b = instantiate(t, {}, Quat{});
  ASSERT_EQ(b, a);
  frames(3);
  EXPECT_EQ(b->get<Sleeper>()->steps, 1);  // a fresh copy: its first step ran, then it went idle
}

}  // namespace
}  // namespace pf
