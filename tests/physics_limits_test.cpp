// What the physics holds: at its limits everything may lie in one place and a frame still ends;
// copies made in play past them are left out; the game's own scenes are far below them.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/physics.h"
#include "engine/scene/scene.h"
#include "tests/scene_piles.h"
#include "tests/support.h"

namespace pf {
namespace {

using test::pile;

// Matches part anywhere within a line, so a test can name the piece of a warning that matters to
// it and leave out the rest.
bool logged(const std::vector<std::string>& log, const std::string& part) {
  for (const auto& l : log)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

class PhysicsLimits : public test::EngineTest {};

TEST_F(PhysicsLimits, AtTheLimitsInOnePlaceFramesStillEnd) {
  // Starts with a comma because it continues the members of an object already begun.
  const std::string dynamic = R"(, "body": {"type": "dynamic"})";
  const int per_object = int(kMaxObjectColliders);
  struct Case {
    const char* name;
    std::string objects;
    // Static piles add one body however many objects they hold: 128 kinematic bodies over 8 static
    // objects make 129.
    int bodies;  // Box2D's, the shared static one included
    size_t colliders;
  } cases[] = {
      {"every body dynamic", pile("b", int(kMaxBodies), int(kMaxColliders / kMaxBodies), dynamic), int(kMaxBodies),
       kMaxColliders},
      {"one dynamic body in a heap of static colliders",
       pile("ball", 1, per_object, dynamic) + ", " + pile("pin", int(kMaxColliders) / per_object - 1, per_object), 2,
       kMaxColliders},
      {"kinematic triggers over static triggers",
       pile("k", 128, 4, R"(, "body": {"type": "kinematic"})") + ", " + pile("s", 8, per_object), 129, kMaxColliders},
      // Many more colliders, nearly all still: the most on bodies, in a heap of the most in all.
      {"the most colliders on bodies in a heap of still colliders",
       pile("ball", 1, int(kMaxBodyColliders), dynamic) + ", " +
           pile("pin", int(kMaxStillColliders - kMaxBodyColliders) / per_object, per_object),
       2, kMaxStillColliders},
  };
  // Each scene fills its limit exactly. With 256 bodies and 1024 colliders the first case gives
  // every body 1024 / 256 = 4, and the third comes to 128 x 4 + 8 x 64 = 1024. The counts are
  // compared for equality, so one collider left out at the limit fails the case just as one too
  // many would.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open("{\"objects\": [" + c.objects + "]}");
    frames(3);
    EXPECT_EQ(engine->physics().fixture_count(), int(c.colliders));
    EXPECT_EQ(engine->physics().body_count(), c.bodies);
    take_log();
  }
}

TEST_F(PhysicsLimits, CopiesMadeInPlayPastTheLimitsAreLeftOut) {
  open("{\"templates\": {\"clump\": {\"body\": {\"type\": \"dynamic\"}, \"colliders\": [{\"radius\": 0.5}, {\"radius\": 0.5}]},"
       " \"pin\": {\"collider\": {\"radius\": 0.5}}}, \"objects\": []}");
  const Template& clump = *engine->scene()->find_template("clump");
  const Template& pin = *engine->scene()->find_template("pin");
  // Ten clumps more than there can be bodies: instantiate still returns an object for those, but
  // it has no body. Two colliders on each of 256 bodies make the 512 that the later warning names.
  for (size_t i = 0; i < kMaxBodies + 10; ++i) {
    ASSERT_NE(instantiate(clump, {0, 0, 0}, Quat{}), nullptr);
    frames(1);
  }
  EXPECT_EQ(engine->physics().body_count(), int(kMaxBodies));
  auto log = take_log();
  EXPECT_TRUE(logged(log, "warning: physics: the scene has 256 bodies; 'object' and any made after it have none"));
  EXPECT_TRUE(logged(log, "pairs of colliders overlap; the pairs past them do not touch"));
  // The clumps already hold 512 places, so about half of these pins find no room. With more than
  // 64 colliders on bodies the scene stays capped at 1024, even for still ones.
  for (size_t i = 0; i < kMaxColliders; ++i) {
    ASSERT_NE(instantiate(pin, {0, 0, 0}, Quat{}), nullptr) << i;
    // A frame allows 1000 copies and this loop makes 1024, so without frames in between the last
    // ones would come back null.
    if (i % 100 == 0) frames(1);
  }
  frames(1);
  EXPECT_EQ(engine->physics().fixture_count(), int(kMaxColliders));
  EXPECT_TRUE(logged(take_log(), "warning: physics: the scene has 1024 colliders, 512 of them on bodies (past 1024 it holds "
                                 "at most 64 there); those of 'object' and any made after them past these limits are left out"));
}

// Past kMaxColliders copies on bodies stop at kMaxBodyColliders, still ones at kMaxStillColliders
// (spread out, so that the heap's cost is not what is tested).
TEST_F(PhysicsLimits, PastTheCollidersOnlyStillOnesAreMade) {
  open("{\"templates\": {\"ball\": {\"body\": {\"type\": \"dynamic\"}, \"collider\": {\"radius\": 0.4}},"
       " \"pin\": {\"collider\": {\"radius\": 0.4}}}, \"objects\": []}");
  const Template& ball = *engine->scene()->find_template("ball");
  const Template& pin = *engine->scene()->find_template("pin");
  // A grid 64 wide with 2 units between centres, wider than the 0.8 diameter, so copies start
  // clear of each other: i = 130 gives x = 4, y = 4.
  auto at = [](size_t i) { return Vec3{float(i % 64) * 2.0f, float(i / 64) * 2.0f, 0}; };
  size_t made = 0;
  // made runs on across calls and is shared with the balls, so each copy gets a grid place of its
  // own. A frame every 500 copies stays under the limit of copies per frame.
  auto pins = [&](size_t n) {
    for (size_t i = 0; i < n; ++i, ++made) {
      ASSERT_NE(instantiate(pin, at(made), Quat{}), nullptr);
      if (made % 500 == 0) frames(1);
    }
    frames(1);
  };
  pins(kMaxColliders + 100);
  std::vector<Object*> balls;
  for (size_t i = 0; i < kMaxBodyColliders + 5; ++i, ++made) {
    balls.push_back(instantiate(ball, at(made), Quat{}));
    ASSERT_NE(balls.back(), nullptr);
  }
  frames(1);
  // 1024 + 100 pins and 64 of the 69 balls: 1188, the number in the warning.
  EXPECT_EQ(engine->physics().fixture_count(), int(kMaxColliders + 100 + kMaxBodyColliders));
  EXPECT_TRUE(logged(take_log(), "the scene has 1188 colliders, 64 of them on bodies (past 1024 it holds at most 64 there); "
                                 "those of 'object' and any made after them past these limits are left out"));
  // Asks for more than the room left, so the total stops at the limit, which counts the 64 on
  // bodies too.
  pins(kMaxStillColliders);
  EXPECT_EQ(engine->physics().fixture_count(), int(kMaxStillColliders));
  // Taking colliders on bodies away makes room again.
  for (Object* b : balls) destroy(b);
  frames(1);
  // The count falls by the full 64: pins refused earlier are not made afterwards to fill the gap.
  EXPECT_EQ(engine->physics().fixture_count(), int(kMaxStillColliders - kMaxBodyColliders));
  ASSERT_NE(instantiate(ball, at(made++), Quat{}), nullptr);
  frames(1);
  EXPECT_EQ(engine->physics().fixture_count(), int(kMaxStillColliders - kMaxBodyColliders + 1));
}

TEST_F(PhysicsLimits, AFrameMakesAtMostItsCopies) {
  open(R"({"templates": {"pop": {"tag": "p"}}, "objects": [{"name": "src"}]})");
  take_log();
  const Template& pop = *engine->scene()->find_template("pop");
  Object& src = obj("src");
  // Even turns clone and odd ones instantiate, which shows that both draw on the same count.
  for (int i = 0; i < Engine::kMaxCopiesPerFrame; ++i)
    ASSERT_NE(i % 2 ? instantiate(pop, {}, Quat{}) : clone(src, {}, Quat{}), nullptr) << i;
  EXPECT_EQ(instantiate(pop, {}, Quat{}), nullptr);
  EXPECT_EQ(clone(src, {}, Quat{}), nullptr);
  auto log = take_log();
  // Two refused copies leave one line: the warning comes once in a frame, not once per copy.
  ASSERT_EQ(log.size(), 1u) << log[0];
  EXPECT_EQ(log[0], "warning: more than 1000 copies made in one frame; no more are made in it");
  // A new frame starts the count again.
  frames(1);
  EXPECT_NE(instantiate(pop, {}, Quat{}), nullptr);
  EXPECT_EQ(take_log().size(), 0u);
}

// The limits leave the game's scenes room many times over: each level and the hub, loaded and
// played a second, uses at most a quarter of each.
TEST_F(PhysicsLimits, TheGamesScenesAreFarBelowThem) {
  int most_colliders = 0, most_bodies = 0;
  std::vector<std::string> names{"main_level"};
  for (int n = 1; n <= 105; ++n) names.push_back("level" + std::to_string(n));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::string err;
    ASSERT_TRUE(engine->load(name, &err)) << err;
    frames(60);
    // Read once per scene, after its 60 frames, so a peak in between is not seen.
    most_colliders = std::max(most_colliders, engine->physics().fixture_count());
    most_bodies = std::max(most_bodies, engine->physics().body_count());
  }
  // A quarter is 256 colliders and 64 bodies.
  EXPECT_LE(most_colliders, int(kMaxColliders / 4));
  EXPECT_LE(most_bodies, int(kMaxBodies / 4));
  RecordProperty("most_colliders", most_colliders);
  RecordProperty("most_bodies", most_bodies);
  std::printf("most colliders in a scene: %d, most bodies: %d\n", most_colliders, most_bodies);
}

}  // namespace
}  // namespace pf
