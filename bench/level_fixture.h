// Level 1 as the benchmarks play it, the same way the peer program in LÖVE does: launched in the
// first frame, dt 1/60 s, and every 240 frames the ball goes back to the top at x = k % 7 - 3
// keeping its velocity. The level never ends (a win or a loss would show its panel and freeze
// play, and the frames measured would be paused ones). Beside it, a bare Box2D world holding a
// copy of the level's bodies, stepped the same way.
#pragma once
#include <box2d/box2d.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/store/store.h"

namespace bench {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kRelaunch = 240;  // frames a drop lasts before the ball goes back to the top
constexpr int kRound = 7 * kRelaunch;  // a drop from each of the seven places

// Plays whole rounds until one in which nothing new came up: `news()`, asked after each round,
// says whether something was seen for the first time in it (a pool grew, a picture was copied).
// At least `min_frames` and at most `max_rounds` rounds; returns the frames played, and sets
// `settled` to whether a quiet round came.
template <class Play, class News>
long long warm_up(Play&& play, News&& news, long long min_frames, int max_rounds, bool& settled) {
  long long frames = 0;
  settled = false;
  for (int r = 0; r < max_rounds; ++r) {
    for (int i = 0; i < kRound; ++i) play();
    frames += kRound;
    bool fresh = news();
    if (!fresh && frames >= min_frames) {
      settled = true;
      break;
    }
  }
  return frames;
}

// A folder for a store file, gone with it.
struct TempDir {
  std::filesystem::path dir;
  TempDir();
  ~TempDir();
};

// Where the ball goes back to before frame n (1-based), if it does.
bool relaunch_at(long long n, float& x, float& y);

struct Level {
  std::unique_ptr<pf::Store> store;
  std::unique_ptr<pf::Engine> e;
  pf::Object* ball = nullptr;
  long long n = 0;
  // `scene` a scene name or a scene file; `backing` the store (nullptr: in memory);
  // `shared_statics` false builds a body per static object (physics.h).
  explicit Level(const std::string& scene = "level1", std::unique_ptr<pf::Store> backing = nullptr,
                 bool shared_statics = true);
  explicit Level(std::unique_ptr<pf::Scene> scene, std::unique_ptr<pf::Store> backing = nullptr);
  void frame();

 private:
  void setup();
};

// Every body of the level's world with all its properties (type, place, velocities, damping,
// gravity scale, sleeping, bullet, fixed rotation) and every fixture (shape, density, friction,
// bounciness, sensor, filter).
struct RawWorld {
  b2World world{b2Vec2(0, -9.81f)};
  b2Body* ball = nullptr;
  long long n = 0;
  explicit RawWorld(Level& lv);
  void frame();
  int bodies() const { return world.GetBodyCount(); }
};

}  // namespace bench
