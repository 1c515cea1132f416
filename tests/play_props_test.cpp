// The sound cues, the finger paddle, the follow camera and the small props.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/physics/physics.h"
#include "engine/scene/scene.h"
#include "game/play/CameraMovement.h"
#include "game/play/DragFingerMove.h"
#include "game/play/UIManager.h"
#include "game/play/audiobutton.h"
#include "game/play/larzesh.h"
#include "game/play/nudge.h"
#include "game/play/popup.h"
#include "game/play/rotaratecs.h"
#include "tests/support.h"

namespace pf {
namespace {

class Props : public test::EngineTest {
 protected:
  int children_named(const std::string& parent, const std::string& name) {
    int n = 0;
    for (Object* c : obj(parent).children()) n += c->exists() && c->name == name;
    return n;
  }
};

// --- sound cues

const char* kSound = R"({"templates": {"snd_pin": {"name": "pin", "sound": "pin"},
                                       "snd_points": {"name": "points", "sound": "points"}},
  "objects": [{"name": "Sound", "pos": [2, 3], "components": [{"type": "audiobutton",
     "fields": {"au": "snd_pin", "emtiaz": "snd_points", "singing": "Sound/singing", "women": 0.5}}],
     "children": [{"name": "singing", "sound": "singing"}]}]})";

TEST_F(Props, CueFlagsPlayOnceEachWhateverTheTimeScale) {
  open(kSound);
  take_log();
  set_time_scale(0);  // cues play while paused too
  audiobutton::Button2 = true;
  audiobutton::Button9 = true;
  frames(1);
  audiobutton::Button2 = true;  // two pin contacts between two steps are one cue
  audiobutton::Button2 = true;
  frames(1);
  EXPECT_EQ(children_named("Sound", "pin"), 2);
  EXPECT_EQ(children_named("Sound", "points"), 1);
  EXPECT_FALSE(audiobutton::Button2);
  EXPECT_FALSE(audiobutton::Button9);
  EXPECT_EQ(take_log(), (std::vector<std::string>{"sound pin", "sound points", "sound pin"}));
  Object* copy = obj("Sound").find_child("pin");
  EXPECT_EQ(copy->position(), (Vec3{2, 3, 0}));
}

TEST_F(Props, WindRaisesThePinCue) {
  open(kSound);
  auto& a = comp<audiobutton>("Sound");
  a.wind();
  EXPECT_TRUE(audiobutton::Button2);
  frames(1);
  EXPECT_EQ(children_named("Sound", "pin"), 1);
}

TEST_F(Props, WaitingCueRepeatsAtRandomUntilTheFirstTouch) {
  open(kSound);
  auto& a = comp<audiobutton>("Sound");
  int repeats = 0;
  for (int i = 0; i < 3000; ++i) {
    audiobutton::Button7 = true;  // as a waiting ball keeps it
    frames(1);
    EXPECT_GE(a.z, 0);
    EXPECT_LE(a.z, 329);
    EXPECT_EQ(a.z, std::floor(a.z));
  }
  repeats = children_named("Sound", "singing") - 1;
  EXPECT_GT(repeats, 0);
  for (Object* c : obj("Sound").children()) {
    if (c->name == "singing") {
      EXPECT_EQ(c->local_position(), (Vec3{0, 0, 0}));
    }
  }
  engine->input().push_touch(0, TouchPhase::Began, {5, 5});
  frames(1);
  EXPECT_FALSE(audiobutton::Button7);
  EXPECT_FALSE(a.singing->exists());
}

TEST_F(Props, RepeatStartedBeforeTheTouchEndsSilentAndPauseHoldsItsDelay) {
  open(kSound);
  auto& a = comp<audiobutton>("Sound");
  // Find the frame at which a repeat starts, then pause through its delay.
  for (int i = 0; i < 5000; ++i) {
    audiobutton::Button7 = true;
    frames(1);
    if (a.z == 2) break;
  }
  ASSERT_EQ(a.z, 2);
  set_time_scale(0);
  frames(60);
  EXPECT_EQ(children_named("Sound", "singing"), 1);  // the delay does not run down while paused
  set_time_scale(1);
  engine->input().push_touch(0, TouchPhase::Began, {5, 5});
  frames(60);
  EXPECT_EQ(children_named("Sound", "singing"), 0);
}

// --- the finger paddle: camera at the origin, 64 pixels per unit

const char* kPaddle = R"({"objects": [
  {"name": "cam", "pos": [0, 0, -10], "camera": {"size": 10}},
  {"name": "Paddle", "body": {"type": "kinematic"}, "collider": {"shape": "box", "size": [3, 0.3]},
   "components": [{"type": "DragFingerMove", "fields": {"z": 0}}]}]})";

TEST_F(Props, PaddleFollowsTheFingerAlongX) {
  struct Case {
    float screen_x;
    float vx;
  } cases[] = {{360, 0}, {232, -20}, {424, 10}};
  for (const Case& c : cases) {
    open(kPaddle);
    frames(1);
    engine->input().push_touch(0, TouchPhase::Began, {c.screen_x, 900});
    frames(1);
    EXPECT_NEAR(velocity(obj("Paddle")).x, c.vx, 1e-3) << c.screen_x;
    EXPECT_EQ(velocity(obj("Paddle")).y, 0);
    engine->input().push_touch(0, TouchPhase::Ended, {c.screen_x, 900});  // touches outlive scenes
    frames(2);
  }
}

TEST_F(Props, LiftingStopsThePaddleAndACancelKeepsItsVelocity) {
  open(kPaddle);
  engine->input().push_touch(0, TouchPhase::Began, {232, 100});
  engine->input().push_touch(0, TouchPhase::Ended, {232, 100});
  frames(1);
  EXPECT_LT(velocity(obj("Paddle")).x, 0);
  frames(1);
  EXPECT_EQ(velocity(obj("Paddle")).x, 0);
  frames(1);  // no touch: the velocity is left alone
  open(kPaddle);
  engine->input().push_touch(0, TouchPhase::Began, {232, 100});
  engine->input().push_touch(0, TouchPhase::Canceled, {232, 100});
  frames(2);
  float v = velocity(obj("Paddle")).x;
  EXPECT_LT(v, 0);
  frames(2);
  EXPECT_EQ(velocity(obj("Paddle")).x, v);
}

// A lane keeps the paddle inside the field: a finger beyond an end brings the paddle to that end
// and no further, and a paddle left moving by a cancelled touch stops there.
TEST_F(Props, PaddleStaysInItsLane) {
  const std::string lane = std::string(kPaddle).replace(std::string(kPaddle).find(R"({"z": 0})"), 8,
                                                        R"({"z": 0, "left": -2, "right": 1.5})");
  struct Case {
    float screen_x;  // 64 pixels a unit, x = 0 at 360
    float rests_at;
  } cases[] = {{700, 1.5f}, {20, -2}, {392, 0.5f}};
  for (const Case& c : cases) {
    open(lane);
    engine->input().push_touch(0, TouchPhase::Began, {c.screen_x, 900});
    frames(240);
    EXPECT_NEAR(obj("Paddle").position().x, c.rests_at, 1e-3) << c.screen_x;
    engine->input().push_touch(0, TouchPhase::Ended, {c.screen_x, 900});
    frames(2);
  }
  open(lane);
  engine->input().push_touch(0, TouchPhase::Began, {700, 100});
  engine->input().push_touch(0, TouchPhase::Canceled, {700, 100});
  frames(120);
  EXPECT_LE(obj("Paddle").position().x, 1.5f + 0.3f);  // within a frame's travel of the end
  EXPECT_EQ(velocity(obj("Paddle")).x, 0);
}

TEST_F(Props, EverySa7EntryCountsAndIsLogged) {
  open(kPaddle);
  UIManager::sa = 1;
  take_log();
  engine->inject_contact(&obj("Paddle"), true, "sa7");
  engine->inject_contact(&obj("Paddle"), true, "pin");
  frames(1);
  engine->inject_contact(&obj("Paddle"), true, "sa7");
  frames(1);
  EXPECT_EQ(UIManager::sa, 3);
  EXPECT_EQ(take_log(), (std::vector<std::string>{"2", "3"}));
}

TEST_F(Props, WobbleHalvesItsWayBackWithNoAmplitudeAndStopsWhilePaused) {
  open(kPaddle);
  obj("Paddle").set_local_rotation(Quat::axis_angle({0, 1, 0}, 40));
  frames(1);
  float a = 2 * std::acos(obj("Paddle").local_rotation().w) * 180 / 3.14159265f;
  EXPECT_NEAR(a, 20, 0.05);
  set_time_scale(0);
  Quat q = obj("Paddle").local_rotation();
  engine->input().push_touch(0, TouchPhase::Began, {232, 100});
  frames(3);
  EXPECT_EQ(obj("Paddle").local_rotation(), q);
  EXPECT_EQ(velocity(obj("Paddle")).x, 0);
  // The wobble is about the vertical axis: the body's angle in the plane stays 0.
  set_time_scale(1);
  comp<DragFingerMove>("Paddle").z = 30;
  for (int i = 0; i < 20; ++i) {
    frames(1);
    float p = comp<DragFingerMove>("Paddle").p;
    EXPECT_GE(p, -30);
    EXPECT_LE(p, 30);
  }
  EXPECT_NEAR(obj("Paddle").rotation().z_degrees(), 0, 1e-3);
}

// --- the follow camera

std::string camera_scene(float player_y) {
  return R"({"objects": [
    {"name": "cam", "pos": [0, 0, -10], "camera": {"size": 10},
     "components": [{"type": "CameraMovement", "fields": {"player": "p"}}]},
    {"name": "p", "pos": [3, )" + std::to_string(player_y) + "]}]}";
}

TEST_F(Props, CameraFollowsFromHalfTheScreenHeightRoundedDown) {
  // 64 pixels per unit: y = 0 is pixel 640 on a 1280 screen, 640.5 on a 1281 one (half 640).
  struct Case {
    int height;
    float player_y;
    bool follows;
  } cases[] = {{1280, 0, true}, {1280, -1.0f / 64, false}, {1281, -0.25f / 64, true}, {1281, -1.0f / 64, false}};
  for (const Case& c : cases) {
    open(camera_scene(c.player_y));
    engine->screen_h = c.height;
    frames(1);
    Vec3 cam = obj("cam").position();
    if (c.follows) {
      EXPECT_EQ(cam, (obj("p").position() + Vec3{0, 0, -10})) << c.height << " " << c.player_y;
    } else {
      EXPECT_EQ(cam, (Vec3{0, 0, -10})) << c.height << " " << c.player_y;
    }
    EXPECT_NEAR(comp<CameraMovement>("cam").screenPos.y,
                (c.player_y / 10) * (c.height * 0.5f) + c.height * 0.5f, 1e-2);
  }
  engine->screen_h = 1280;
}

TEST_F(Props, CameraGoesHomeWheneverThePlayerIsBelowTheBottomEdge) {
  open(camera_scene(20));
  frames(1);
  EXPECT_EQ(obj("cam").position(), (Vec3{3, 20, -10}));
  obj("p").set_position({3, 5, 0});  // below the camera's bottom edge (20 - 10)
  frames(1);
  EXPECT_EQ(obj("cam").position(), (Vec3{0, 0, -10}));
  obj("p").set_position({3, -12, 0});
  obj("cam").set_position({1, 1, -10});
  frames(1);
  EXPECT_EQ(obj("cam").position(), (Vec3{0, 0, -10}));
  // Home already, and following a player that stays put: the camera has not moved, so what it
  // sees is not laid out again.
  for (Vec3 player : {Vec3{3, -12, 0}, Vec3{3, 20, 0}}) {
    obj("p").set_position(player);
    frames(1);
    const uint32_t seen = obj("cam").transform_version();
    frames(2);
    EXPECT_EQ(obj("cam").transform_version(), seen) << player.y;
  }
}

// Settled (the player and the camera still), the camera looks again as soon as anything it goes
// by changes: the player moved by its parent or swapped, the camera moved by hand or zoomed, the
// screen resized.
TEST_F(Props, ASettledCameraLooksAgainWhenAnythingItGoesByChanges) {
  struct Case {
    const char* what;
    std::function<void()> change;
    float screen_y;  // the player's screen height after the change
    Vec3 cam;        // where the camera is then
  };
  const Case cases[] = {
      {"player's parent moved up", [this] { obj("holder").set_position({0, 2, 0}); }, 704, {3, 1, -10}},
      {"player swapped", [this] { comp<CameraMovement>("cam").player = &obj("q"); }, 896, {0, 4, -10}},
      {"camera moved by hand", [this] { obj("cam").set_position({5, 5, -10}); }, 256, {5, 5, -10}},
      {"camera zoomed in", [this] { obj("cam").camera->size = 0.5f; }, -640, {0, 0, -10}},
      {"screen resized", [this] { engine->screen_h = 2560; }, 1152, {0, 0, -10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(R"({"objects": [
      {"name": "cam", "pos": [0, 0, -10], "camera": {"size": 10},
       "components": [{"type": "CameraMovement", "fields": {"player": "holder/p"}}]},
      {"name": "holder", "children": [{"name": "p", "pos": [3, -1]}]},
      {"name": "q", "pos": [0, 4]}]})");
    frames(3);
    ASSERT_NEAR(comp<CameraMovement>("cam").screenPos.y, 576, 1e-3);
    ASSERT_EQ(obj("cam").position(), (Vec3{0, 0, -10}));
    c.change();
    frames(1);
    EXPECT_NEAR(comp<CameraMovement>("cam").screenPos.y, c.screen_y, 1e-3);
    EXPECT_EQ(obj("cam").position(), c.cam);
    engine->screen_h = 1280;
  }
}

// --- the score pop-up

// Over (risen, faded out), a pop-up stays where it ended; whatever changes what placed it there
// places it again, just as while it rose: the camera under its ceiling, its own place, scale or
// tint set by hand, its fields.
TEST_F(Props, AFinishedPopUpIsPlacedAgainWhenAnythingItGoesByChanges) {
  struct Case {
    const char* what;
    std::function<void()> change;
    float y;  // where the pop-up is then (its ceiling: 960 px, 5 units high through the camera)
  };
  const Case cases[] = {
      {"nothing", [] {}, 4.5f},
      {"camera lowered", [this] { obj("cam").set_position({0, -2, -10}); }, 2.5f},
      {"camera zoomed out", [this] { obj("cam").camera->size = 20; }, 5},
      {"moved by hand", [this] { obj("pop").set_position({1, 0, 0}); }, 4.5f},
      {"scaled by hand", [this] { obj("pop").set_local_scale({2, 2, 2}); }, 4.5f},
      {"tinted by hand", [this] { obj("pop").set_color({1, 1, 1, 1}); }, 4.5f},
      {"ceiling taken away", [this] { comp<popup>("pop").ceiling = 0; }, 5},
      {"a higher rise", [this] { comp<popup>("pop").rise = 0.25f; }, 4.25f},
      {"made taller", [this] { obj("pop").set_size({1, 3}); }, 3.5f},
      {"a taller screen", [this] { engine->screen_h = 2560; }, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(R"({"objects": [
      {"name": "cam", "pos": [0, 0, -10], "camera": {"size": 10}},
      {"name": "pop", "pos": [0, 4], "components": [{"type": "popup",
         "fields": {"rise": 1, "life": 0.5, "fade": 0.1, "ceiling": 960}}]}]})");
    frames(40);
    ASSERT_NEAR(obj("pop").position().y, 4.5f, 1e-4);
    c.change();
    frames(1);
    EXPECT_NEAR(obj("pop").position().x, 0, 1e-4);
    EXPECT_NEAR(obj("pop").position().y, c.y, 1e-4);
    EXPECT_EQ(obj("pop").local_scale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(obj("pop").color.a, 0);
    engine->screen_h = 1280;
  }
}

// --- the nudge

TEST_F(Props, NudgeTakesABallThatMovesAtMostItsReachForStill) {
  // The ball jumps between two places each frame: a jump up to `reach` (1) counts as lying still,
  // one past it does not, to the last bit.
  struct Case {
    float jump;
    bool nudged;
  } cases[] = {{0.5f, true}, {0.999999f, true}, {1.0f, true}, {std::nextafter(1.0f, 2.0f), false}, {1.5f, false}};
  for (const Case& c : cases) {
    open(R"({"objects": [{"name": "b", "body": {"type": "dynamic", "gravity": 0},
      "collider": {"shape": "circle", "radius": 0.2},
      "components": [{"type": "nudge", "fields": {"rest": 0.05, "reach": 1}}]}]})");
    for (int i = 0; i < 12; ++i) {
      obj("b").set_position({i % 2 ? c.jump : 0.0f, 0, 0});
      frames(1);
    }
    EXPECT_EQ(comp<nudge>("b").nudges > 0, c.nudged) << c.jump;
  }
}

// --- house, shaker, rotator, self-removal

TEST_F(Props, HouseChangesItsPictureOnlyWhenLoveBumpsIntoIt) {
  open(R"({"objects": [{"name": "h", "sprite": "house",
    "components": [{"type": "house", "fields": {"ss": "h", "lover": "house_love"}}]}]})");
  engine->inject_contact(&obj("h"), true, "love");  // a trigger contact is not a bump
  engine->inject_contact(&obj("h"), false, "pin");
  frames(1);
  EXPECT_EQ(obj("h").sprite.name, "house");
  engine->inject_contact(&obj("h"), false, "love");
  frames(1);
  EXPECT_EQ(obj("h").sprite.name, "house_love");
}

TEST_F(Props, ShakerAlternatesAlongItsOwnXEvenWhilePaused) {
  open(R"({"objects": [{"name": "s", "pos": [1, 1], "rot": 90, "components": [{"type": "larzesh"}]}]})");
  set_time_scale(0);
  frames(1);
  EXPECT_NEAR(obj("s").position().x, 1, 1e-5);
  EXPECT_NEAR(obj("s").position().y, 0.8f, 1e-5);  // own x points along world +y
  EXPECT_TRUE(comp<Shaker>("s").up);
  frames(1);
  EXPECT_NEAR(obj("s").position().y, 1, 1e-5);
  EXPECT_FALSE(comp<Shaker>("s").up);
}

TEST_F(Props, RotatorTurnsAQuarterPerSecondAndUnpausesItsScene) {
  open(R"({"objects": [{"name": "r", "components": [{"type": "rotaratecs", "fields": {"turn": 90}}]}]})");
  set_time_scale(0);
  frames(1);  // its start sets the time scale to 1
  EXPECT_EQ(time_scale(), 1);
  engine->set_real_dt(0.25f);
  frames(4);
  EXPECT_NEAR(obj("r").rotation().z_degrees(), 90, 1e-3);
  set_time_scale(0);
  frames(4);
  EXPECT_NEAR(obj("r").rotation().z_degrees(), 90, 1e-3);
}

TEST_F(Props, Destroy3RemovesItsObjectFiveSecondsAfterItsFirstFrame) {
  open(R"({"objects": [{"name": "pop", "active": false, "components": [{"type": "destroy3"}]}]})");
  engine->set_real_dt(0.25f);
  frames(2);  // inactive: no frames, no countdown
  obj("pop").set_active(true);
  frames(20);
  EXPECT_NE(engine->scene()->find("pop"), nullptr);
  frames(1);
  EXPECT_EQ(engine->scene()->find("pop"), nullptr);
}

TEST_F(Props, ScoreboardTextsAreRewrittenWhenTheValueOrTheTextChanges) {
  open(R"({"objects": [{"name": "t", "text": "?"}, {"name": "gm", "components": [{"type": "UIManager",
    "fields": {"score_text": "t", "nextlevel": "level2", "thislevel": "level1"}}]}]})");
  frames(1);
  EXPECT_EQ(obj("t").text->text, "0");
  obj("t").text->set("tampered");  // written by someone else: the next step writes it again
  frames(1);
  EXPECT_EQ(obj("t").text->text, "0");
  UIManager::score = -0.0f;
  frames(1);
  UIManager::score = 2.5f;
  frames(1);
  EXPECT_EQ(obj("t").text->text, "2.5");
}

}  // namespace
}  // namespace pf
