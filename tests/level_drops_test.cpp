// Balls dropped across the whole width of every level: each one ends the level, in the goal or on
// the ground (or on the paddle), in bounded time. A ball that could come to rest anywhere else
// would leave a player in a level that never ends. The only place a ball may lie still is the top
// of a round pin, where it balances until the game's nudge sends it on; a notch between a pin and
// a wall, a ledge or a prop that holds a ball is a fault of the level generator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/playtest.h"
#include "engine/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene.h"

namespace pf {
namespace {

constexpr double kStep = 0.25;   // world units between two drops
constexpr double kBallR = 0.45;  // the ball's collider

struct RoundPin {
  float x, y, r;
  float slack;  // how far from its place the pin can be: a shaking cluster's pins go to and fro
};

// Every round pin and peg of the level where the scene puts it.
std::vector<RoundPin> round_pins(const std::string& file) {
  Registry::get().reset_statics();
  Store store;
  Engine e(store);
  std::string err;
  std::vector<RoundPin> pins;
  if (!e.load(file, &err)) return pins;
  for (const auto& o : e.scene()->objects())
    if (o->name != "Ball")
      for (const ColliderDef& c : o->colliders)
        if (c.shape == ColliderDef::Shape::Circle && !c.trigger) {
          bool moves = o->parent() && o->parent()->body && o->parent()->body->type == BodyType::Kinematic;
          pins.push_back({o->position().x + c.offset.x, o->position().y + c.offset.y, c.radius, moves ? 0.3f : 0.06f});
        }
  take_log();
  return pins;
}

// A ball lies on a pin's top: it touches the pin, and the pin is under it, not beside it.
bool on_a_pin_top(const std::vector<RoundPin>& pins, Vec3 ball) {
  for (const RoundPin& p : pins) {
    double dx = ball.x - p.x, dy = ball.y - p.y, d = std::hypot(dx, dy);
    if (std::fabs(d - (p.r + kBallR)) < p.slack && dy > 0.9 * d) return true;
  }
  return false;
}

class LevelDrops : public ::testing::TestWithParam<int> {};

TEST_P(LevelDrops, EveryBallEndsTheLevelAndRestsNowhereButOnAPinTop) {
  set_log_quiet(true);
  set_step_timing(false);  // as the playtest runs: nothing here reads Box2D's profile
  const int chapter = GetParam();
  for (int n = 1 + 35 * (chapter - 1); n <= 35 * chapter; ++n) {
    PlaytestLevel lv;
    std::string error;
    ASSERT_TRUE(open_level(n, lv, error)) << error;
    const std::vector<RoundPin> pins = round_pins(lv.file);
    ASSERT_FALSE(pins.empty()) << "level " << n;
    int k = 0;
    for (double x = lv.left_turn; x <= lv.right_turn + 1e-9; x += kStep, ++k) {
      AttemptResult a = drop_at(lv, x, attempt_seed(1, n, k));
      ASSERT_TRUE(a.error.empty()) << a.error;
      char where[200];
      std::snprintf(where, sizeof where, "level %d, ball dropped at x = %.2f: rests at (%.2f, %.2f) after %d frames", n, x,
                    double(a.stuck_at.x), double(a.stuck_at.y), a.frames);
      EXPECT_FALSE(a.stuck()) << where;
      for (Vec3 p : a.nudged_at) {
        std::snprintf(where, sizeof where, "level %d, ball dropped at x = %.2f: lay still at (%.2f, %.2f), not on a pin top",
                      n, x, double(p.x), double(p.y));
        EXPECT_TRUE(on_a_pin_top(pins, p)) << where;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Chapters, LevelDrops, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& i) { return "Chapter" + std::to_string(i.param); });

}  // namespace
}  // namespace pf
