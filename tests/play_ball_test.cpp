// The launcher ball, the drop ball and the swimming carrier: frame and contact rules.
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "engine/scene/scene.h"
#include "game/play/UIManager.h"
#include "game/play/audiobutton.h"
#include "game/play/bounciess2.h"
#include "game/play/bounciess22.h"
#include "game/play/movingfish.h"
#include "tests/support.h"

namespace pf {
namespace {

// A ball on its carrier, a `women` prop and the seven pop-up templates.
std::string launcher_scene(int zz7 = 2, float z = 3) {
  // The JSON is assembled by hand because two numbers vary by test. zz7 is the pop-up's height
  // above the ball, so 3 puts it at y = 5 + 3 = 8, and z is the carrier's speed along x in units
  // per second. Template keys and object names are the same strings, which lets find() and
  // copies() look a pop-up up by name.
  std::string t = R"({"materials": {"ball": {"bounciness": 0.5}}, "templates": {)";
  const char* names[] = {"p10000", "p15000", "p5000", "p50", "p100", "p20000", "p150"};
  for (int i = 0; i < 7; ++i) {
    // The comma goes before every entry but the first, since JSON allows no trailing one.
    if (i) t += ",";
    t += std::string("\"") + names[i] + "\": {\"name\": \"" + names[i] + "\"}";
  }
  t += R"(}, "objects": [
    {"name": "Ball", "pos": [1, 5], "scale": [2, 2, 1], "body": {"type": "kinematic"},
     "collider": {"shape": "circle", "radius": 0.45, "material": "ball"},
     "components": [{"type": "bounciess22", "fields": {"ss": "Ball", "women": "women", "sec": 1, "pins": "ball_hit",
       "lover": "ball_love", "zz7": )" + std::to_string(zz7) + R"(, "p10000": "p10000", "p15000": "p15000",
       "p5000": "p5000", "p50": "p50", "p100": "p100", "p20000": "p20000", "p150": "p150"}},
       {"type": "movingfish", "fields": {"z": )" + std::to_string(z) + R"(}}]},
    {"name": "women"}]})";
  return t;
}

// No pop-up templates and no scale here: the drop ball spawns nothing when it hits a peg. It takes
// its launch from touches, not from a call as the launcher ball does.
const char* kDropScene = R"({"objects": [
  {"name": "Ball", "pos": [0, 5], "body": {"type": "kinematic"}, "collider": {"shape": "circle", "radius": 0.45, "material": "ball"},
   "components": [{"type": "bounciess2", "fields": {"ss": "Ball", "women": "women", "sec": 1, "pins": "ball_hit", "lover": "ball_love"}},
     {"type": "movingfish", "fields": {"z": 3}}]},
  {"name": "women"}]})";

// Contacts are injected rather than produced by collisions, so a test queues them with contact()
// and sees their effect only after the next frames() call. Several queued before one call land in
// the same step, in the order they were queued.
class Ball : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Frame counts below depend on this step: the scenes' "sec" of 1 is ten frames, and a speed of
    // 3 moves the carrier 0.3 units a frame.
    engine->set_real_dt(0.1f);
  }
  void contact(const std::string& tag, bool trigger = false) { engine->inject_contact(&obj("Ball"), trigger, tag); }
  // Only root objects are counted, which suits pop-ups because they have no parent. The exists()
  // check leaves out objects that are destroyed but still listed.
  int copies(const std::string& name) {
    int n = 0;
    for (Object* r : engine->scene()->roots()) n += r->exists() && r->name == name;
    return n;
  }
};

// --- the carrier

TEST_F(Ball, CarrierSwimsAlongItsSpeedAndKeepsTheSceneScaleUntilAWall) {
  // Three frames at -2 units per second give -2 * 0.1 * 3 = -0.6, so x goes from 1 to 0.4.
  open(launcher_scene(0, -2));
  frames(3);
  EXPECT_NEAR(obj("Ball").position().x, 1 - 0.6f, 1e-5);
  EXPECT_FLOAT_EQ(obj("Ball").position().y, 5);
  EXPECT_EQ(obj("Ball").local_scale(), (Vec3{2, 2, 1}));
}

TEST_F(Ball, EachWallTurnsTheCarrierAndSetsItsFacing) {
  struct Case {
    std::vector<const char*> walls;  // contacts in one step
    float z_after;
    Vec3 scale;
  } cases[] = {
      {{"divarerast"}, -3, {19, 19, 0}},
      {{"divarechap"}, -3, {-19, 19, 0}},
      {{"divarerast", "divarechap"}, 3, {-19, 19, 0}},  // both walls in one step: direction kept
      {{"divarechap", "divarerast"}, 3, {19, 19, 0}},
      {{"pin"}, 3, {2, 2, 1}},
  };
  // Every case reopens the scene, so z starts at 3 again. A wall flips the sign whichever side it
  // is on: one contact gives -3, two give 3 -> -3 -> 3. The scale is set outright instead, so the
  // last wall in the step decides the facing.
  for (const Case& c : cases) {
    open(launcher_scene());
    for (const char* w : c.walls) contact(w, true);
    frames(1);
    auto& fish = comp<SwimmingCarrier>("Ball");
    EXPECT_FLOAT_EQ(fish.z, c.z_after) << c.walls.front();
    EXPECT_EQ(obj("Ball").local_scale(), c.scale) << c.walls.front();
  }
}

TEST_F(Ball, StillCarrierOnlyTakesTheWallScaleAndPauseStopsTheSwim) {
  open(launcher_scene(0, 0));
  contact("divarerast", true);
  frames(2);
  EXPECT_FLOAT_EQ(obj("Ball").position().x, 1);
  EXPECT_EQ(obj("Ball").local_scale(), (Vec3{19, 19, 0}));
  open(launcher_scene());
  // At full speed these five frames would carry the ball 1.5 units, so an unchanged x shows that
  // the swim runs on scaled time.
  set_time_scale(0);
  frames(5);
  EXPECT_FLOAT_EQ(obj("Ball").position().x, 1);
}

TEST_F(Ball, DisabledCarrierStillTurnsAtWalls) {
  open(launcher_scene());
  comp<LauncherBall>("Ball").shooti();
  frames(1);
  EXPECT_FALSE(comp<SwimmingCarrier>("Ball").enabled());
  // Disabling stops the per-frame movement but not contact handling, so z still flips from 3 to
  // -3.
  contact("divarerast", true);
  frames(1);
  EXPECT_FLOAT_EQ(comp<SwimmingCarrier>("Ball").z, -3);
}

// --- the launcher ball

TEST_F(Ball, WaitingBallHoldsTheCuesAndLaunchReleasesIt) {
  open(launcher_scene());
  // The cue is raised by hand before the step to show that a waiting ball lowers it. The same is
  // done after the launch, where it has to survive.
  audiobutton::Button2 = true;
  frames(1);
  EXPECT_FALSE(audiobutton::Button2);
  EXPECT_TRUE(audiobutton::Button7);
  EXPECT_TRUE(is_kinematic(obj("Ball")));
  comp<LauncherBall>("Ball").shooti();
  audiobutton::Button2 = true;
  frames(1);
  EXPECT_FALSE(audiobutton::Button7);
  EXPECT_TRUE(audiobutton::Button2);  // a launched ball leaves the pin cue alone
  EXPECT_FALSE(is_kinematic(obj("Ball")));
  EXPECT_FALSE(comp<SwimmingCarrier>("Ball").enabled());
  // Height is taken after the launch frame, so the drop that follows comes from the body falling
  // freely.
  float y = obj("Ball").position().y;
  frames(3);
  EXPECT_LT(obj("Ball").position().y, y);
}

TEST_F(Ball, LaunchWhilePausedWaitsButBouncinessIsStillRedrawn) {
  Scene& s = open(launcher_scene());
  frames(1);
  set_time_scale(0);
  // The request is remembered, not dropped: it takes effect in the first frame that runs with a
  // time scale of exactly 1.
  comp<LauncherBall>("Ball").shooti();
  float last = s.material("ball")->bounciness;
  int changes = 0;
  for (int i = 0; i < 5; ++i) {
    frames(1);
    float b = s.material("ball")->bounciness;
    EXPECT_GE(b, 0.3f);
    EXPECT_LE(b, 0.9f);
    // Changes are counted instead of demanded every frame, because two random draws in a row may
    // be equal.
    changes += b != last;
    last = b;
    EXPECT_EQ(comp<LauncherBall>("Ball").z, b);
  }
  EXPECT_GT(changes, 0);
  EXPECT_TRUE(is_kinematic(obj("Ball")));
  EXPECT_TRUE(comp<SwimmingCarrier>("Ball").enabled());
  set_time_scale(0.5f);  // only exactly 1 counts
  frames(1);
  EXPECT_TRUE(is_kinematic(obj("Ball")));
  set_time_scale(1);
  frames(1);
  EXPECT_FALSE(is_kinematic(obj("Ball")));
  EXPECT_FALSE(comp<SwimmingCarrier>("Ball").enabled());
}

TEST_F(Ball, EveryPegBanksItsPointsAndLeavesItsPopUpAboveTheBall) {
  struct Case {
    const char* tag;
    float points;
    const char* popup;
  } cases[] = {{"red", 10000, "p10000"}, {"green", 15000, "p15000"}, {"blue", 5000, "p5000"}, {"yellow", 50, "p50"},
               {"bluered", 100, "p100"}, {"soorati", 20000, "p20000"}, {"banafsh", 150, "p150"}};
  for (const Case& c : cases) {
    open(launcher_scene(3, 0));  // waiting: a peg hit before the launch still scores
    // Starting from 7 tells adding from overwriting: red must give 10007, not 10000.
    UIManager::score = 7;
    audiobutton::Button9 = false;
    contact(c.tag);
    frames(1);
    EXPECT_FLOAT_EQ(UIManager::score, 7 + c.points) << c.tag;
    EXPECT_TRUE(audiobutton::Button9) << c.tag;
    EXPECT_EQ(obj("Ball").sprite.name, "ball_hit") << c.tag;
    Object* pop = engine->scene()->find(c.popup);
    ASSERT_NE(pop, nullptr) << c.tag;
    EXPECT_EQ(pop->parent(), nullptr);
    EXPECT_EQ(pop->position(), (Vec3{1, 8, 0})) << c.tag;
    EXPECT_EQ(pop->rotation(), Quat{});
    int all = 0;
    // Summing over all seven names also catches a tag that spawns a second pop-up or another
    // peg's.
    for (const Case& d : cases) all += copies(d.popup);
    EXPECT_EQ(all, 1) << c.tag;
  }
}

TEST_F(Ball, PopUpAtHeightZeroSitsOnTheBallAndPinsScoreNothing) {
  open(launcher_scene(0, 0));
  contact("yellow");
  contact("pin");
  contact("love_not");  // an unknown tag does nothing
  frames(1);
  EXPECT_FLOAT_EQ(UIManager::score, 50);
  EXPECT_EQ(engine->scene()->find("p50")->position(), (Vec3{1, 5, 0}));
  // A waiting ball lowers this cue each frame, yet it is up here, so the contact is handled after
  // the lowering within the same frame.
  EXPECT_TRUE(audiobutton::Button2);
}

TEST_F(Ball, GoalGainsOnceSecSecondsAfterTheFirstContact) {
  open(launcher_scene());
  frames(1);
  UIManager::sa = 1;  // as the scoreboard's level start leaves it
  // Empties the log, so that the check at the end sees only what the goal wrote.
  take_log();
  contact("love", true);
  frames(1);
  Object& b = obj("Ball");
  EXPECT_EQ(b.sprite.name, "ball_love");
  EXPECT_EQ(b.local_rotation(), Quat{});
  EXPECT_TRUE(is_kinematic(b));
  EXPECT_FALSE(comp<SwimmingCarrier>("Ball").enabled());
  EXPECT_FLOAT_EQ(collider_material(b)->bounciness, 0);
  EXPECT_EQ(engine->scene()->find("women"), nullptr);  // destroyed at the end of the frame
  frames(4);
  // This contact must neither restart nor repeat the countdown. The first one landed in frame 1
  // and pays out ten frames later, in frame 11 (1 + 4 + 4 + 2).
  contact("love", true);  // a second goal contact, 0.5 s later
  frames(4);
  EXPECT_EQ(UIManager::sa, 1);
  frames(2);  // 1 s after the first contact
  EXPECT_EQ(UIManager::sa, 2);
  EXPECT_FALSE(comp<LauncherBall>("Ball").l);
  // Two more seconds pass the point where a countdown started by the second contact would have
  // ended.
  frames(20);
  EXPECT_EQ(UIManager::sa, 2);
  EXPECT_EQ(take_log(), (std::vector<std::string>{"2"}));
}

TEST_F(Ball, GroundDecidesAtOnceEvenAfterTheGoal) {
  open(launcher_scene());
  frames(1);
  contact("zamin", true);
  frames(1);
  EXPECT_EQ(UIManager::sa, 0);
  open(launcher_scene());
  frames(1);
  UIManager::sa = 1;
  contact("love", true);
  frames(2);
  contact("zamin", true);
  frames(1);
  EXPECT_EQ(UIManager::sa, 0);
  // The goal's countdown is not cancelled by the loss. It adds one to whatever the value is by
  // then, so 0 becomes 1 rather than 2.
  frames(12);
  EXPECT_EQ(UIManager::sa, 1);  // the goal's late gain lands on the loss
}

TEST_F(Ball, MissingSceneReferencesAreSkipped) {
  // Both ball types share one object with no fields, body or collider, so each reference they use
  // is unset.
  open(R"({"objects": [{"name": "Ball", "components": [{"type": "bounciess22"}, {"type": "bounciess2"}]}]})");
  comp<LauncherBall>("Ball").shooti();
  engine->input().push_touch(0, TouchPhase::Began, {1, 1});
  for (const char* t : {"pin", "red", "green"}) contact(t);
  contact("love", true);
  frames(2);
  engine->input().push_touch(0, TouchPhase::Ended, {1, 1});
  // Four seconds leave time for delayed goal work to run without its references.
  frames(40);
  // The points come from the launcher ball alone, as the drop ball ignores coloured pegs.
  EXPECT_FLOAT_EQ(UIManager::score, 10000 + 15000);
}

// --- the drop ball

TEST_F(Ball, HeldFingerStopsTheCarrierAndLiftingDropsTheBall) {
  open(kDropScene);
  frames(1);
  EXPECT_TRUE(audiobutton::Button7);
  engine->input().push_touch(0, TouchPhase::Began, {100, 100});
  frames(1);
  EXPECT_FALSE(comp<SwimmingCarrier>("Ball").enabled());
  EXPECT_FALSE(audiobutton::Button7);
  EXPECT_TRUE(is_kinematic(obj("Ball")));
  Vec3 held = obj("Ball").position();
  frames(5);
  EXPECT_EQ(obj("Ball").position(), held);  // hangs where it was
  engine->input().push_touch(0, TouchPhase::Ended, {100, 100});
  frames(1);
  EXPECT_FALSE(is_kinematic(obj("Ball")));
  frames(1);  // no touch: the waiting cue is raised again
  EXPECT_TRUE(audiobutton::Button7);
  EXPECT_LT(obj("Ball").position().y, held.y);
}

TEST_F(Ball, CancelledTouchStopsTheCarrierWithoutDropping) {
  open(kDropScene);
  // Phases queued together for one finger arrive one per frame, so three frames cover both the
  // touch and its cancel. Only an ended touch drops the ball.
  engine->input().push_touch(0, TouchPhase::Began, {100, 100});
  engine->input().push_touch(0, TouchPhase::Canceled, {100, 100});
  frames(3);
  EXPECT_FALSE(comp<SwimmingCarrier>("Ball").enabled());
  EXPECT_TRUE(is_kinematic(obj("Ball")));
}

TEST_F(Ball, DropBallIgnoresTouchesWhilePaused) {
  open(kDropScene);
  frames(1);
  set_time_scale(0);
  engine->input().push_touch(0, TouchPhase::Began, {100, 100});
  engine->input().push_touch(0, TouchPhase::Ended, {100, 100});
  // The paused frames use up the queued touch and lift, which is why nothing is left to drop the
  // ball on resuming.
  frames(3);
  EXPECT_TRUE(comp<SwimmingCarrier>("Ball").enabled());
  EXPECT_TRUE(is_kinematic(obj("Ball")));
  set_time_scale(1);
  frames(1);
  EXPECT_TRUE(is_kinematic(obj("Ball")));  // the lift during the pause is gone
  engine->input().push_touch(0, TouchPhase::Began, {100, 100});
  engine->input().push_touch(0, TouchPhase::Ended, {100, 100});
  // One frame for the touch, one for the lift.
  frames(2);
  EXPECT_FALSE(is_kinematic(obj("Ball")));
}

TEST_F(Ball, DropBallAnswersOnlyPinsAndGainsForEveryGoalContact) {
  open(kDropScene);
  frames(1);
  UIManager::sa = 1;
  take_log();
  contact("pin");
  contact("red");
  frames(1);
  EXPECT_EQ(obj("Ball").sprite.name, "ball_hit");
  EXPECT_TRUE(audiobutton::Button2);
  EXPECT_FLOAT_EQ(UIManager::score, 0);
  EXPECT_EQ(engine->scene()->count("destroy3"), 0);
  contact("love", true);
  frames(3);
  contact("love", true);
  // Unlike the launcher ball, each goal contact runs its own countdown. The first lands in frame 1
  // and pays in frame 11 (3 + 8); the second lands in frame 4 and pays in frame 14, after the
  // three frames below.
  frames(8);
  EXPECT_EQ(UIManager::sa, 2);
  frames(3);
  EXPECT_EQ(UIManager::sa, 3);
  EXPECT_TRUE(take_log().empty());  // no log from the drop ball
  // After the goal the body stays kinematic and at rest until a later touch ends.
  EXPECT_TRUE(is_kinematic(obj("Ball")));
  EXPECT_EQ(velocity(obj("Ball")).y, 0);
  engine->input().push_touch(0, TouchPhase::Began, {1, 1});
  engine->input().push_touch(0, TouchPhase::Ended, {1, 1});
  frames(2);
  EXPECT_FALSE(is_kinematic(obj("Ball")));
}

}  // namespace
}  // namespace pf
