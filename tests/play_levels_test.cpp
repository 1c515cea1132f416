// Headless play of the three reference levels on real physics, with a fixed seed and frame time:
// launch and drop timings that win through the goal and lose on the ground, and a paddle steered
// under the falling ball. The timings are searched, so a re-laid field keeps the tests meaningful.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "engine/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/core/random.h"
#include "engine/scene/registry.h"
#include "game/play/UIManager.h"
#include "game/play/bounciess22.h"

namespace pf {
namespace {

enum class Outcome { Won, Lost, Undecided };

struct Result {
  Outcome outcome = Outcome::Undecided;
  long long frames = 0;
  float score = 0;
};

// One play of a level: `act(engine, frame)` runs before each frame (input, button presses).
// Ends when the scoreboard settles the level (2 or more won, 0 or less lost) and holds it for a
// second, or after `limit` frames.
class Player {
 public:
  explicit Player(const std::string& level) {
    Registry::get().reset_statics();
    set_log_quiet(true);
    random_seed(7);
    engine = std::make_unique<Engine>(store);
    engine->set_real_dt(1.0f / 60.0f);
    std::string err;
    if (!engine->load(level, &err)) ADD_FAILURE() << err;
  }
  ~Player() {
    engine.reset();
    Registry::get().reset_statics();
    take_log();
  }
  Result play(const std::function<void(Engine&, long long)>& act, long long limit = 60 * 40) {
    Result r;
    long long settled_at = -1;
    for (long long f = 0; f < limit; ++f) {
      act(*engine, f);
      engine->frame();
      bool settled = UIManager::sa >= 2 || UIManager::sa <= 0;
      if (!settled) settled_at = -1;
      else if (settled_at < 0) settled_at = f;
      if (settled_at >= 0 && f - settled_at >= 60) {
        r.outcome = UIManager::sa >= 2 ? Outcome::Won : Outcome::Lost;
        r.frames = settled_at;
        break;
      }
    }
    r.score = UIManager::score;
    return r;
  }
  Object& obj(const std::string& path) {
    Object* o = engine->scene()->find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }

  Store store;
  std::unique_ptr<Engine> engine;
};

Result launch_at(long long frame) {
  Player p("level1");
  return p.play([&](Engine& e, long long f) {
    if (f == frame) e.input().push_click(e.scene()->find("Canvas/Launch"));
  });
}

// Touch and lift at the given frame: the drop ball falls when the touch ends.
void tap(Engine& e, long long f, long long at) {
  if (f == at) {
    e.input().push_touch(0, TouchPhase::Began, {360, 900});
    e.input().push_touch(0, TouchPhase::Ended, {360, 900});
  }
}

TEST(LevelPlay, LevelOneHasALaunchThatWinsThroughTheGoalAndOneThatLosesOnTheGround) {
  long long win = -1, loss = -1;
  for (long long at = 10; at < 10 + 60 * 6 && (win < 0 || loss < 0); at += 7) {
    Result r = launch_at(at);
    if (r.outcome == Outcome::Won && win < 0) win = at;
    if (r.outcome == Outcome::Lost && loss < 0) loss = at;
  }
  std::printf("level1: launch at frame %lld wins, at frame %lld loses\n", win, loss);
  ASSERT_GE(win, 0) << "no launch time wins level1";
  ASSERT_GE(loss, 0) << "no launch time loses level1";
  // The same launch gives the same result, bit for bit.
  Result a = launch_at(win), b = launch_at(win);
  EXPECT_EQ(a.outcome, Outcome::Won);
  EXPECT_EQ(a.frames, b.frames);
  EXPECT_EQ(a.score, b.score);
  // A win goes through the goal: the ball wears its goal sprite and `women` is gone.
  Player p("level1");
  p.play([&](Engine& e, long long f) {
    if (f == win) e.input().push_click(e.scene()->find("Canvas/Launch"));
  });
  EXPECT_EQ(p.obj("Ball").sprite.name, "ball_love");
  EXPECT_EQ(p.engine->scene()->find("women"), nullptr);
  EXPECT_TRUE(p.obj("Canvas/winner").active_self());
  EXPECT_TRUE(p.obj("Canvas/winner/slot1/star1").active_self());
  EXPECT_EQ(p.store.get_string("level2"), "on");
}

TEST(LevelPlay, LevelTwoHasADropThatWins) {
  long long win = -1;
  for (long long at = 10; at < 10 + 60 * 6 && win < 0; at += 7) {
    Player p("level2");
    Result r = p.play([&](Engine& e, long long f) { tap(e, f, at); });
    if (r.outcome == Outcome::Won) win = at;
  }
  std::printf("level2: a tap at frame %lld wins\n", win);
  ASSERT_GE(win, 0) << "no drop time wins level2";
}

TEST(LevelPlay, LevelThreePaddleFollowingTheBallCatchesIt) {
  Player p("level3");
  Object& ball = p.obj("Ball");
  Result r = p.play([&](Engine& e, long long f) {
    if (f == 60) tap(e, f, 60);
    if (f == 70) e.input().push_touch(0, TouchPhase::Began, {360, 200});
    if (f > 70) {
      Object* cam = e.scene()->main_camera();
      Vec2 s = world_to_screen(*cam, ball.position());
      e.input().push_touch(0, TouchPhase::Moved, {s.x, 200});
    }
  });
  EXPECT_EQ(r.outcome, Outcome::Won);
  std::printf("level3: caught after %lld frames\n", r.frames);
  // Left alone, the same drop falls to the ground.
  Player q("level3");
  Result miss = q.play([&](Engine& e, long long f) {
    tap(e, f, 60);
    if (f == 70) {
      e.input().push_touch(0, TouchPhase::Began, {20, 200});  // the paddle runs to the far left
    }
  });
  EXPECT_EQ(miss.outcome, Outcome::Lost);
}

}  // namespace
}  // namespace pf
