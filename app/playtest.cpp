// pinfall playtest: plays every level headless many times the way a person would, and reports how
// often each level is won.
//
//   pinfall playtest [--levels A-B] [--tries N] [--seeds A-B | --seed S] [--jobs J] [--out DIR]
//
// Each attempt is a fresh engine on a memory store with every class-wide variable at its class-load
// value, seeded from (seed, level, try), at the fixed frame time 1/60. Several seeds are pooled:
// each gives every level its own `--tries` attempts. Class-wide variables are process-wide, so jobs
// are child processes, each playing a share of the levels (each level's scene parsed once there)
// and sending its results back through a pipe.
#include <locale.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstdarg>
#include <cerrno>
#include <cctype>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/options.h"
#include "app/playtest.h"
#include "engine/engine.h"
#include "engine/core/log.h"
#include "engine/core/numparse.h"
#include "engine/core/random.h"
#include "engine/scene/registry.h"

namespace pf {

namespace {

// The one frame length for the engine, the hand and the report. Seconds become frames by dividing
// by it, so 0.5 s is 30 frames.
constexpr float kDt = 1.0f / 60.0f;
// A paddle player's misjudgement of where the ball is changes about every kJudgeSeconds and drifts
// to the new one in about kDriftSeconds.
constexpr double kJudgeSeconds = 0.5;
// Each frame closes kDt / kDriftSeconds = 1/15 of what is left of the way, so the drift starts
// fast and eases in. A new misjudgement is drawn with a chance of kDt / kJudgeSeconds = 1/30 a
// frame.
constexpr double kDriftSeconds = 0.25;

// The bot's own random numbers (the engine's generator belongs to the game).
struct BotRng : SplitMix64 {
  using SplitMix64::SplitMix64;
  // Six uniforms on 0 to 1 have mean 3 and variance 6/12, so taking off 3 and multiplying by the
  // root of 2 gives mean 0 and variance 1. The result never goes beyond about 4.24 either way, so
  // no attempt gets a wild outlier.
  double normal() {  // sum of uniforms: near enough for a hand's noise
    double s = 0;
    for (int i = 0; i < 6; ++i) s += uniform();
    return (s - 3.0) * std::sqrt(2.0);
  }
};

// The two arguments are treated differently, so swapping them gives another seed. Besides run
// seed, level and attempt, small fixed numbers go in as `b` to split one attempt's seed into
// separate streams: 1 for the person's traits, 77 for the hand's noise.
uint64_t mix(uint64_t a, uint64_t b) {
  BotRng r(a * 0x100000001B3ull ^ (b + 0x9E3779B97F4A7C15ull));
  return r.next();
}

// Gives the address of the live class-wide variable, so later reads see what the game writes. It
// is null when the type or the variable is missing or is not an Int, which keeps the cast from
// reading another kind of value.
int32_t* global_int(const char* type, const char* name) {
  const TypeInfo* t = Registry::get().find(type);
  const StaticInfo* g = t ? t->global(name) : nullptr;
  return g && g->kind == Kind::Int ? static_cast<int32_t*>(g->addr) : nullptr;
}
// The same lookup for a Float variable, with the same null cases.
float* global_float(const char* type, const char* name) {
  const TypeInfo* t = Registry::get().find(type);
  const StaticInfo* g = t ? t->global(name) : nullptr;
  return g && g->kind == Kind::Float ? static_cast<float*>(g->addr) : nullptr;
}
// Accepts a null component, so the result of first_component() can be passed straight in. The
// address belongs to that one component and is good only while it lives.
float* field_float(Component* c, const char* name) {
  const FieldInfo* f = c ? c->type().field(name) : nullptr;
  return f && f->kind == Kind::Float ? static_cast<float*>(f->addr(*c)) : nullptr;
}

// Machine-readable numbers are written in the C locale whatever the process locale is (a decimal
// comma would break the CSV's columns and the SVG's coordinates).
struct CNumbers {
  locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
  // uselocale() changes the calling thread only and returns what was in force before. `c` must be
  // declared first, since this initialiser reads it. If newlocale() fails, `c` is null and both
  // this and the destructor leave the locale alone.
  locale_t old = c ? uselocale(c) : locale_t(0);
  CNumbers() = default;
  // A copy would restore the old locale and free `c` a second time.
  CNumbers(const CNumbers&) = delete;
  CNumbers& operator=(const CNumbers&) = delete;
  ~CNumbers() {
    if (c) {
      // The old locale goes back before `c` is freed, because a locale still in use must not be
      // freed.
      uselocale(old);
      freelocale(c);
    }
  }
};

}  // namespace

// These words also travel through the workers' pipe: run_level() sends one in its K line and
// playtest() compares it as text. A changed name has to be changed there too, or the level falls
// back to Launcher.
const char* kind_name(LevelKind k) {
  switch (k) {
    case LevelKind::Launcher: return "launcher";
    case LevelKind::Drop: return "drop";
    case LevelKind::Paddle: return "paddle";
  }
  return "?";
}

// A straight line from 0.70 at level 1 to 0.20 at level 105. Level 53 is half-way: 0.70 - 0.50 *
// 52 / 104 = 0.45.
double target_rate(int level) { return 0.70 - 0.50 * (level - 1) / 104.0; }
// Chapters are 35 levels long. Chart::chapters() works out the same starts as 1 + 35 * c, so the
// two have to agree. The step into such a level is not counted as a jump.
bool chapter_start(int level) { return level == 1 || level == 36 || level == 71; }

// ------------------------------------------------------------------ one attempt

namespace {

// A level's scene built and started for one attempt, and the end of that attempt: won, lost, or
// stuck when the released ball rests outside the goal or nothing ends the level in time.
struct Run {
  // A reference: the PlaytestLevel must outlive the Run. It is only read, so one opened level
  // serves all its attempts.
  const PlaytestLevel& lv;
  const AttemptWatch* watch;
  // Declared before the engine, which holds on to a store: it is built first and destroyed last.
  // `watch` also has to come before the engine, whose initialiser asks it for a store.
  Store own_store;
  Engine e;
  int32_t* sa = nullptr;
  float* score = nullptr;
  Object* ball = nullptr;
  Object* launch = nullptr;
  Component* launcher = nullptr;
  Component* fish = nullptr;
  // Points into the Ball's "nudge" component, or stays null when the ball has none or its counter
  // is not an Int.
  int32_t* nudges = nullptr;
  AttemptResult res;
  bool released = false;  // set by the hand when it lets the ball go
  // The pair that detects a resting ball: play_out() moves both on while the ball travels and
  // calls the attempt stuck when rest_frame falls too far behind.
  Vec3 rest_from;         // where the ball was when it last moved by kRestReach
  int rest_frame = 0;
  // What the game saw of the finger.
  int press_frame = -1, lift_frame = -1;
  // Gives the distance a Moved touch covered, and drop_at() the place where it must lift the
  // finger.
  Vec2 last_touch;
  bool touching = false;

  Run(const PlaytestLevel& level, uint64_t seed, const AttemptWatch* w = nullptr)
      : lv(level), watch(w), e(w && w->store ? *w->store : own_store) {
    // Class-wide variables and the engine's generator are shared by the whole process. Both are
    // put back before open() builds the scene, or the attempt would depend on the ones played
    // before it. For the same reason two Runs must not be played at the same time in one process.
    Registry::get().reset_statics();
    random_seed(seed);
    e.set_real_dt(kDt);
    // A watcher may look (and counts what a player's frames cost); the command's own bots do not.
    e.unseen = !w;
    res.nudged_at.reserve(16);  // noted mid-attempt, where a watcher counts allocations
  }
  ~Run() { take_log(); }

  bool open() {
    try {
      std::unique_ptr<Scene> scene = lv.built ? lv.built->copy_built() : nullptr;
      // When there is no copy of the built scene, it is built again from the parsed text, which is
      // slower but leads to the same level.
      e.open(scene ? std::move(scene) : build_scene(*lv.parsed, "level" + std::to_string(lv.number)));
    } catch (const SceneError& err) {
      res.error = err.what();
      return false;
    }
    // Looked up once, after the scene is open, because play_out() reads them every frame. Only
    // `sa` and `ball` are required; the others may stay null, and their users check for that.
    sa = global_int("UIManager", "sa");
    score = global_float("UIManager", "score");
    Scene& s = *e.scene();
    ball = s.find("Ball");
    launch = s.find("Canvas/Launch");
    launcher = s.first_component("bounciess22");
    fish = s.first_component("movingfish");
    if (Component* n = ball ? ball->get("nudge") : nullptr)
      if (const FieldInfo* fi = n->type().field("nudges"); fi && fi->kind == Kind::Int) nudges = static_cast<int32_t*>(fi->addr(*n));
    if (!sa || !ball) {
      res.error = "no scoreboard or no Ball";
      return false;
    }
    // Called after the checks above, so a watcher sees only a playable scene, and before the first
    // frame is run.
    if (watch && watch->opened) watch->opened(e);
    return true;
  }

  Vec2 ball_on_screen() const {
    Object* cam = main_camera();
    return cam ? world_to_screen(*cam, ball->position()) : Vec2{360, 640};
  }
  // Converts the point at world y = 0, so the answer holds for other heights only while screen x
  // does not depend on y. play_watched() also takes the difference between x = 0 and x = 1 as the
  // scale for the whole width.
  double screen_x(double world_x) const {
    Object* cam = main_camera();
    return cam ? world_to_screen(*cam, {float(world_x), 0, 0}).x : 360;
  }
  double screen_y(double world_y) const {
    Object* cam = main_camera();
    return cam ? world_to_screen(*cam, {0, float(world_y), 0}).y : 640;
  }

  // The finger, as the game will see it; also what the report says about how a person moved.
  void touch(TouchPhase phase, Vec2 at, int f) {
    if (phase == TouchPhase::Began) {
      // A gap runs from a lift to the next press, so the first press has none. Zero in
      // shortest_gap and shortest_press means nothing measured yet, hence the test before taking
      // the minimum. A lift at frame 100 and a press at 112 make 12 / 60 = 0.2 s.
      if (lift_frame >= 0) {
        double gap = (f - lift_frame) * double(kDt);
        res.shortest_gap = res.shortest_gap > 0 ? std::min(res.shortest_gap, gap) : gap;
      }
      press_frame = f;
      touching = true;
    } else if (phase == TouchPhase::Moved) {
      // Takes the move as the work of a single frame, so Moved may be sent once a frame at most:
      // 20 pixels count as 1200 pixels a second.
      res.finger_top_speed = std::max(res.finger_top_speed, double(std::hypot(at.x - last_touch.x, at.y - last_touch.y)) / kDt);
    } else if (phase == TouchPhase::Ended) {
      double press = (f - press_frame) * double(kDt);
      res.shortest_press = res.shortest_press > 0 ? std::min(res.shortest_press, press) : press;
      lift_frame = f;
      touching = false;
    }
    // Updated after the speed was worked out; set earlier, every distance would come out as 0.
    last_touch = at;
    e.input().push_touch(0, phase, at);
  }
  void click_launch() {
    // The button is clicked the way a player would. Without one the launcher's operation is called
    // directly, and with neither nothing happens.
    if (launch && launch->button) e.input().push_click(launch);
    else if (launcher)
      if (auto* op = launcher->type().op("shooti")) (*op)(*launcher);
  }

  // Runs frames, asking `hand(f)` for frame f's input first, until the level ends.
  // `seen` gets the ball's screen x after every frame. (The hand is called straight, not through
  // a std::function: it runs every frame of every attempt.)
  template <class Hand>
  AttemptResult play_out(Hand&& hand, std::vector<double>* seen = nullptr) {
    const int max_frames = int(std::lround(kMaxSeconds / kDt));
    const int rest_frames = int(std::lround(kRestSeconds / kDt));
    // Frames count from 1, so `f` is also the number of frames run, and the position seen after
    // frame f is stored at index f - 1.
    for (int f = 1; f <= max_frames; ++f) {
      // The hand comes before the frame, so its input is already waiting when the game runs that
      // frame.
      hand(f);
      e.frame();
      if (watch && watch->framed) watch->framed(e, f);
      if (seen) seen->push_back(ball_on_screen().x);
      res.frames = f;
      // 2 or more is a win and 0 or less a loss; in between the level is still being played. The
      // test follows the frame directly, so res.frames includes the frame that ended it.
      if (*sa >= 2 || *sa <= 0) {
        res.outcome = *sa >= 2 ? Outcome::Won : Outcome::Lost;
        res.points = score ? *score : 0;
        return res;
      }
      Vec3 p = ball->position();
      // Notes one place a frame at most. If the counter rises by two in one frame, the second
      // place is noted a frame later.
      if (nudges && size_t(*nudges) > res.nudged_at.size()) res.nudged_at.push_back(p);
      // The clock restarts while the ball is unreleased, below the goal's top or more than
      // kRestReach from where it last counted as moving. Since the distance is taken from that
      // place and not from the previous frame, a slow creep adds up and still counts as movement.
      // A ball inside the goal is therefore never stuck by resting, only by running out of time.
      if (!released || p.y < lv.goal_top || farther_than(p.x - rest_from.x, p.y - rest_from.y, kRestReach)) {
        rest_from = p;
        rest_frame = f;
      } else if (f - rest_frame >= rest_frames) {
        break;
      }
    }
    // Reached by a resting ball and by the time limit alike; res.frames tells how long it took.
    res.outcome = Outcome::Stuck;
    res.stuck_at = ball->position();
    res.points = score ? *score : 0;
    return res;
  }
};

// Where the carrier will have the ball `ahead` seconds after it was at x going at v (world units),
// as a person who has watched it turn at the walls would guess.
double swim_ahead(const PlaytestLevel& lv, double x, double v, double ahead) {
  // Goes straight on first and then folds the path back at the walls. With turns at -3 and 3, a
  // ball at 2.5 going at 2 for 0.5 s would reach 3.5, which folds to 2 * 3 - 3.5 = 2.5.
  double p = x + v * ahead;
  // Four folds at most, so turns that lie on top of each other cannot keep the loop going. A very
  // long way may then still end outside the turns.
  for (int i = 0; i < 4 && (p < lv.left_turn || p > lv.right_turn); ++i)
    p = p > lv.right_turn ? 2 * lv.right_turn - p : 2 * lv.left_turn - p;
  return p;
}

}  // namespace

// Builds the scene, starts it in a passing engine and measures it there, so that each attempt
// needs only a copy. On false `error` says why and `lv` may be half filled, so it must not be
// played.
bool open_level(int n, PlaytestLevel& lv, std::string& error) {
  lv = PlaytestLevel{};
  lv.number = n;
  lv.file = find_scene_file("level" + std::to_string(n));
  if (lv.file.empty()) {
    error = "no scene level" + std::to_string(n);
    return false;
  }
  std::ifstream in(lv.file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  // What kind of level it is and where things are, from what the scene holds.
  Registry::get().reset_statics();
  Store store;
  Engine e(store);
  try {
    lv.parsed = parse_scene_text(ss.str(), lv.file);
    // lv.built is kept unplayed as the pattern that Run::open() copies. The engine below gets a
    // copy too, because starting the pattern itself would carry this probe's changes into every
    // attempt.
    lv.built = build_scene(*lv.parsed, "level" + std::to_string(n));
    std::unique_ptr<Scene> copy = lv.built->copy_built();
    e.open(copy ? std::move(copy) : build_scene(*lv.parsed, "level" + std::to_string(n)));
  } catch (const SceneError& err) {
    error = err.what();
    return false;
  }
  Scene& s = *e.scene();
  // Kept apart from the kind, because a paddle level may have a launcher as well: Paddle wins in
  // the kind, while the hand asks launcher_ball to know how to let the ball go.
  lv.launcher_ball = s.first_component("bounciess22") != nullptr;
  lv.kind = s.first_component("DragFingerMove") ? LevelKind::Paddle
            : lv.launcher_ball                  ? LevelKind::Launcher
                                                : LevelKind::Drop;
  Object* ball = s.find("Ball");
  Object* left = s.find("Walls/Left");
  Object* right = s.find("Walls/Right");
  Object* goal = s.find("Goal");
  // The empty checks matter as much as the null ones: the measurements below read colliders[0]
  // without asking again.
  if (!ball || !left || !right || !goal || ball->colliders.empty() || left->colliders.empty() ||
      right->colliders.empty() || goal->colliders.empty()) {
    error = lv.file + ": a level needs Ball, Walls/Left, Walls/Right and Goal, each with a collider";
    return false;
  }
  // The carrier turns the ball where the ball's edge meets a wall trigger.
  float r = ball->colliders[0].radius;
  // The wall's centre plus half its width plus the ball's radius. A left wall at -5, 1 wide, with
  // a ball of radius 0.4 turns it at -5 + 0.5 + 0.4 = -4.1.
  lv.left_turn = left->position().x + left->colliders[0].w / 2 + r;
  lv.right_turn = right->position().x - right->colliders[0].w / 2 - r;
  // Only the size of the speed is kept, not its direction. Without such a component or field
  // swim_speed keeps its default.
  if (float* z = field_float(s.first_component("movingfish"), "z")) lv.swim_speed = std::fabs(*z);
  lv.goal_x = goal->position().x;
  lv.goal_w = goal->size.x;
  // The goal's centre plus half its collider's height. Below this line play_out() no longer takes
  // a still ball for a stuck one.
  lv.goal_top = goal->position().y + goal->colliders[0].h / 2;
  take_log();
  return true;
}

// A length clearly on one side of `reach` needs no hypot: the squares of two floats and their sum
// are near exact in double, and hypot is good to about an ulp, so only a length within a millionth
// of `reach` is left to it. (Asked after every frame of a released ball.)
bool farther_than(float dx, float dy, double reach) {
  // Squares are compared in double to avoid the root. With a reach of 1, the step (0.6, 0.7) gives
  // 0.85, which is below the lower limit of about 0.999998, so the answer is false without hypot.
  // A NaN fails both quick tests and falls through to the last line.
  double d2 = double(dx) * dx + double(dy) * dy;
  double lo = reach * (1 - 1e-6), hi = reach * (1 + 1e-6);
  if (d2 > hi * hi) return true;
  if (d2 < lo * lo) return false;
  return std::hypot(dx, dy) > reach;  // also a NaN
}

uint64_t attempt_seed(uint64_t run_seed, int level, int attempt) {
  // Level and attempt go in one after the other, so level 2 try 3 differs from level 3 try 2.
  // Nothing about jobs or the order of play enters, so an attempt keeps its seed however the
  // levels are shared out.
  return mix(mix(run_seed, uint64_t(level)), uint64_t(attempt));
}

// A person: takes in the level for a moment, means to let the ball go over some place (above the
// goal, as well as they can judge it; anywhere in the middle in paddle levels, where the paddle
// does the catching) and presses when they see the ball get there.
Person draw_person(const PlaytestLevel& lv, uint64_t seed) {
  // A stream of its own, so drawing the person uses up none of the game's random numbers.
  BotRng r(mix(seed, 1));
  Person p;
  // The order of the draws is part of the result: a draw added or moved changes every later trait
  // for the same seed.
  p.look = r.range(0.5, 1.5);
  p.reaction = r.range(0.18, 0.35);
  double skill = r.uniform();
  // The aim stays 0.3 inside both turning points. A place right at a turn might never be crossed,
  // and the press waits for a crossing.
  double lo = lv.left_turn + 0.3, hi = lv.right_turn - 0.3;
  // Halving both limits gives the middle half of the swim when the walls lie evenly around x = 0:
  // from -3 and 3 it makes -1.5 to 1.5.
  if (lv.kind == LevelKind::Paddle) p.aim_x = r.range(lo * 0.5, hi * 0.5);
  else p.aim_x = lv.goal_x + r.normal() * (3.5 - 2.5 * skill);
  // std::clamp needs lo <= hi, so the turning points must be at least 0.6 apart.
  p.aim_x = std::clamp(p.aim_x, lo, hi);
  // One skill narrows both errors: from 0 to 1 the spread of the aim falls from 3.5 to 1 world
  // units, and that of the timing from 0.09 to 0.04 s.
  p.timing = r.normal() * (0.09 - 0.05 * skill);
  p.hold = r.range(kMinTap, 0.35);
  p.regrip = r.range(kMinTap, 0.30);
  p.finger_speed = r.range(900, kMaxFingerSpeed);
  p.lead = r.range(0.0, 0.25);
  p.unsteady_px = r.range(25, 70);
  return p;
}

// The person and the game come from the same seed, so the one number repeats the whole attempt.
// All the overloads end in play_watched().
AttemptResult play_attempt(const PlaytestLevel& lv, uint64_t seed) { return play_attempt(lv, draw_person(lv, seed), seed); }

static AttemptResult play_watched(const PlaytestLevel& lv, const Person& person, uint64_t seed,
                                  const AttemptWatch* watch);

AttemptResult play_attempt(const PlaytestLevel& lv, const Person& person, uint64_t seed) {
  return play_watched(lv, person, seed, nullptr);
}

AttemptResult play_attempt(const PlaytestLevel& lv, uint64_t seed, const AttemptWatch& watch) {
  return play_watched(lv, draw_person(lv, seed), seed, &watch);
}

static AttemptResult play_watched(const PlaytestLevel& lv, const Person& person, uint64_t seed,
                                  const AttemptWatch* watch) {
  Run run(lv, seed, watch);
  if (!run.open()) return run.res;
  // Only the unsteady hand in paddle levels draws from this. Being separate, it leaves the
  // person's traits and the game's own numbers untouched.
  BotRng hand_noise(mix(seed, 77));
  // The person's eyes: the ball's screen x after each frame. What frame f's hand acts on is what
  // the screen showed `reaction` seconds before.
  std::vector<double> seen;
  // Room for every frame up to the time limit, so the vector does not grow in the middle of an
  // attempt.
  seen.reserve(size_t(kMaxSeconds / kDt) + 2);
  // Rounded up, so the person never reacts faster than drawn: 0.31 s is 18.6 frames and becomes
  // 19. The 1e-9 keeps a whole number that came out a hair too high from costing another frame. At
  // least one frame of lag remains in any case.
  const int lag = std::max(int(std::ceil(std::max(person.reaction, kMinReaction) / kDt - 1e-9)), 1);
  // The shortest tap is rounded up on its own, so a person passed in with a smaller hold still
  // cannot press for less than kMinTap.
  const int hold = std::max(int(std::ceil(person.hold / kDt - 1e-9)), int(std::ceil(kMinTap / kDt)));
  const int regrip = std::max(int(std::ceil(person.regrip / kDt - 1e-9)), int(std::ceil(kMinTap / kDt)));
  // The farthest the finger may go in one frame: 1200 pixels a second allow 20. A person passed in
  // with a higher speed is held to kMaxFingerSpeed.
  const double step_px = std::min(person.finger_speed, kMaxFingerSpeed) * kDt;
  // Measured once, before the first frame, so the aim and the scale count on a camera that keeps
  // its place and zoom.
  const double aim_px = run.screen_x(person.aim_x);
  const double px_per_unit = run.screen_x(1) - run.screen_x(0);
  const bool paddle = lv.kind == LevelKind::Paddle;
  Object* paddle_obj = paddle ? run.e.scene()->find("Paddle") : nullptr;
  const double finger_y = paddle_obj ? run.screen_y(paddle_obj->position().y) : run.screen_y(lv.goal_top) + 200;
  // With a launcher the hand goes from Watch to Done. Otherwise it goes through Holding, and then
  // to Done in a drop level, or through Dropped to Steering in a paddle level, where it stays
  // until the attempt ends.
  enum class Step { Watch, Holding, Dropped, Steering, Done } step = Step::Watch;
  int acted = 0;
  // NaN stands for no guess yet, so the first sighting cannot count as a crossing.
  double last_guess = NAN, finger_x = 360;
  // How far off the person judges the ball: a misjudgement that drifts, now and then towards a
  // new one, never a jitter faster than a hand.
  double wander = 0, wander_to = 0;
  // What the person saw `lag` frames ago, and how fast it was going (pixels a second).
  auto sighting = [&](int f, double& x, double& v) {
    // The newest entry before frame f is seen[f - 2], and `lag` entries further back is what the
    // person reacts to. With a lag of 12, frame 20 acts on seen[6], the screen after frame 7. The
    // speed needs four older entries, so the first sighting comes at frame lag + 6.
    int i = f - 2 - lag;  // seen[k] is the screen after frame k + 1
    if (i < 4) return false;
    x = seen[size_t(i)];
    // Taken over four frames, which evens out a single uneven step: 8 pixels in that time are 120
    // a second.
    v = (seen[size_t(i)] - seen[size_t(i - 4)]) / (4 * kDt);
    return true;
  };
  auto hand = [&](int f) {
    double x = 0, v = 0;
    switch (step) {
      case Step::Watch: {
        // Nothing is guessed until the look is over, so a crossing before that cannot set off the
        // press.
        if (!sighting(f, x, v) || f * kDt < person.look) break;
        // Where the ball is now, by the person's reckoning, in world units along its swim.
        double ahead = (lag + 1) * kDt + person.timing;
        // Goes from pixels to world units, swims ahead with the turns at the walls, and comes back
        // to pixels. The sighting is lag + 1 frames older than the coming frame, so a lag of 12
        // looks 13 frames ahead, about 0.217 s. The timing error is added to that: a positive one
        // looks too far ahead and presses early.
        double guess = run.screen_x(swim_ahead(lv, (x - run.screen_x(0)) / px_per_unit, v / px_per_unit, ahead));
        // The two guesses lie on different sides of the aim, or one lies on it, when the product
        // is not positive: with the aim at 360, 350 and then 365 give -10 * 5 = -50. A leap of
        // half the swim or more is not taken for a crossing.
        bool crossed = !std::isnan(last_guess) && (last_guess - aim_px) * (guess - aim_px) <= 0 &&
                       std::fabs(guess - last_guess) < 0.5 * std::fabs(run.screen_x(lv.right_turn) - run.screen_x(lv.left_turn));
        // Stored before the test below leaves, or the next frame would have nothing to compare
        // with.
        last_guess = guess;
        if (!crossed) break;
        acted = f;
        if (lv.launcher_ball) {
          run.click_launch();
          // From here on play_out() starts timing a ball that rests.
          run.released = true;
          step = Step::Done;
        } else {
          // In a paddle level the finger lands where the ball is thought to be, as the same finger
          // steers later; in a drop level a fixed place will do. The limits keep it on the screen.
          finger_x = std::clamp(paddle ? guess : 360.0, 1.0, 719.0);
          run.touch(TouchPhase::Began, {float(finger_x), float(finger_y)}, f);
          step = Step::Holding;
        }
        break;
      }
      case Step::Holding:
        // Counted from the press, so the finger is down for `hold` frames: pressed at 100 with a
        // hold of 12, it lifts at 112.
        if (f - acted < hold) break;
        run.touch(TouchPhase::Ended, {float(finger_x), float(finger_y)}, f);
        // The lift lets the ball go, not the press, so the rest clock may only start now.
        run.released = true;
        // Restarts the count for the pause before the finger comes down again.
        acted = f;
        step = paddle ? Step::Dropped : Step::Done;
        break;
      case Step::Dropped:
        if (f - acted < regrip) break;
        // The finger comes down where it was lifted and sets off from there, so the steering
        // begins without a leap.
        run.touch(TouchPhase::Began, {float(finger_x), float(finger_y)}, f);
        step = Step::Steering;
        break;
      case Step::Steering: {
        // The finger goes after where the ball seemed to be heading, as fast as a finger goes.
        if (hand_noise.uniform() < kDt / kJudgeSeconds) wander_to = hand_noise.normal() * person.unsteady_px;
        // Moves 1/15 of the remaining way each frame: from 0 towards 45 pixels it adds 3, then
        // 2.8. The misjudgement thus slides and never leaps.
        wander += (wander_to - wander) * kDt / kDriftSeconds;
        double want = finger_x;
        // Without a sighting the finger stays where it is. The lead is added to an old sighting:
        // at 120 pixels a second a lead of 0.25 s aims 30 pixels ahead of it.
        if (sighting(f, x, v)) want = x + v * person.lead + wander;
        want = std::clamp(want, 1.0, 719.0);
        // Limited to step_px either way, so with 20 a frame a finger at 360 that wants 500 gets to
        // 380. A ball that turns quickly can therefore outrun it.
        finger_x += std::clamp(want - finger_x, -step_px, step_px);
        run.touch(TouchPhase::Moved, {float(finger_x), float(finger_y)}, f);
        break;
      }
      case Step::Done: break;
    }
  };
  // play_out() appends to the same vector that `hand` reads through sighting(), which is how the
  // eyes get their picture.
  return run.play_out(hand, &seen);
}

// Lets the ball go from a chosen x without a person: no look, no aim, no steering. In a paddle
// level the paddle is thus left alone.
AttemptResult drop_at(const PlaytestLevel& lv, double x, uint64_t seed) {
  Run run(lv, seed);
  if (!run.open()) return run.res;
  // Stops the carrier before the first frame, or it would have moved the ball away from `x` by the
  // time the finger lifts.
  if (float* z = field_float(run.fish, "z")) *z = 0;
  Vec3 p = run.ball->position();
  run.ball->set_position({float(x), p.y, p.z});
  // The shortest press allowed, rounded up to whole frames: pressed in frame 1, lifted in frame 1
  // + hold.
  const int hold = int(std::ceil(kMinTap / kDt));
  return run.play_out([&](int f) {
    if (f == 1) {
      if (lv.launcher_ball) {
        run.click_launch();
        run.released = true;
      } else {
        run.touch(TouchPhase::Began, run.ball_on_screen(), f);
      }
    } else if (!lv.launcher_ball && f == 1 + hold) {
      // Lifts at the spot of the press, so the touch is a tap and not a drag.
      run.touch(TouchPhase::Ended, run.last_touch, f);
      run.released = true;
    }
  });
}

// ------------------------------------------------------------------ the workers

namespace {

// write() may take only part of the bytes, hence the loop. On an error the rest is dropped without
// a word; the parent notices because the level then has fewer tries than were asked for.
void send_all(int fd, const std::string& line) {
  const char* p = line.data();
  size_t left = line.size();
  while (left) {
    ssize_t w = ::write(fd, p, left);
    if (w <= 0) return;
    p += w;
    left -= size_t(w);
  }
}

// Every attempt at level n, seed by seed; one line per result.
// Results go out a few kilobytes at a time: a write (and the parent's wake-up) per attempt costs
// more than a short attempt's frames.
struct Outbox {
  int fd;
  std::string held;
  void add(const char* line) {
    held += line;
    // Sent at any size from 4096 up. The parent joins the pieces and splits them at newlines, so a
    // line may be cut between two writes.
    if (held.size() >= 4096) flush();
  }
  void flush() {
    send_all(fd, held);
    held.clear();
  }
  // Sends what is left on every way out of run_level(), also after an error. The worker ends with
  // _exit(), which runs no destructors, so an Outbox has to go out of scope before that.
  ~Outbox() { flush(); }
};

// Each line starts with a tag and the level: K for its kind, R for a result, S for where a ball
// got stuck, E for an error that ends the level. playtest() reads them in the same field order, so
// both sides change together.
void run_level(int n, const PlaytestOptions& o, int fd) {
  PlaytestLevel lv;
  std::string error;
  if (!open_level(n, lv, error)) {
    // A newline inside the message would end the line early, and the parent would take the rest
    // for a line of its own.
    for (char& c : error)
      if (c == '\n') c = ' ';
    send_all(fd, "E " + std::to_string(n) + " " + error + "\n");
    return;
  }
  Outbox out{fd, {}};
  out.held.reserve(8192);
  out.add(("K " + std::to_string(n) + " " + kind_name(lv.kind) + "\n").c_str());
  // The seed's place in the list, sent instead of the seed: the parent uses it as an index into
  // the level's tallies.
  int si = 0;
  for (uint64_t seed = o.seed_first; seed <= o.seed_last; ++seed, ++si) {
    for (int t = 0; t < o.tries; ++t) {
      AttemptResult a = play_attempt(lv, attempt_seed(seed, n, t));
      if (!a.error.empty()) {
        // The remaining attempts are given up, and the parent counts them as done.
        out.add(("E " + std::to_string(n) + " " + a.error + "\n").c_str());
        return;
      }
      char buf[256];
      // The decimal points come from the CNumbers that playtest() holds, which the forked worker
      // inherits. With a decimal comma the parent's reading would stop in the middle of a number.
      std::snprintf(buf, sizeof buf, "R %d %d %d %d %d %.1f %.1f %.4f %.4f\n", n, si, t, int(a.outcome), a.frames,
                    double(a.points), a.finger_top_speed, a.shortest_press, a.shortest_gap);
      out.add(buf);
      // Only a stuck attempt sends a second line, after its result.
      if (a.stuck()) {
        std::snprintf(buf, sizeof buf, "S %d %d %d %.2f %.2f\n", n, si, t, double(a.stuck_at.x), double(a.stuck_at.y));
        out.add(buf);
      }
    }
  }
}

}  // namespace

// ------------------------------------------------------------------ the report

int LevelReport::tries() const {
  int n = 0;
  for (const SeedTally& s : seeds) n += s.tries;
  return n;
}
int LevelReport::wins() const {
  int n = 0;
  for (const SeedTally& s : seeds) n += s.wins;
  return n;
}
int LevelReport::stuck() const {
  int n = 0;
  for (const SeedTally& s : seeds) n += s.stuck;
  return n;
}

namespace {
// Wilson's interval at 95%: sound at rates near 0 and 1 and with few tries.
void wilson(int wins, int tries, double& lo, double& hi) {
  // Without tries nothing is known, so the interval is the whole range; this also avoids dividing
  // by zero.
  if (tries <= 0) {
    lo = 0;
    hi = 1;
    return;
  }
  // `n` is a double, so wins / n is not cut to a whole number. 5 wins of 10 give about 0.24 to
  // 0.76, and 0 of 10 still give an upper end of about 0.28 where a plain normal interval would
  // shrink to nothing.
  const double z = 1.959964, n = tries, p = wins / n;
  double mid = (p + z * z / (2 * n)) / (1 + z * z / n);
  double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
  lo = std::max(0.0, mid - half);
  hi = std::min(1.0, mid + half);
}
}  // namespace

double LevelReport::rate_low() const {
  double lo, hi;
  wilson(wins(), tries(), lo, hi);
  return lo;
}
double LevelReport::rate_high() const {
  double lo, hi;
  wilson(wins(), tries(), lo, hi);
  return hi;
}
// The earliest seed wins a tie. Null means the level has no seeds, and callers check for it.
const SeedTally* LevelReport::worst_seed() const {
  const SeedTally* w = nullptr;
  for (const SeedTally& s : seeds)
    if (!w || s.rate() < w->rate()) w = &s;
  return w;
}
// Asks the worst seed and not the pooled rate, so a level that goes well at most seeds still fails
// if one seed is nearly hopeless. The 1e-9 keeps a rate exactly on the limit from failing by
// rounding.
bool LevelReport::winnable() const {
  const SeedTally* w = worst_seed();
  return w && w->tries > 0 && w->rate() >= kMinSeedRate - 1e-9;
}

namespace {

bool jumps(const std::vector<LevelReport>& levels, size_t i) {
  // Compares neighbours only: the entry before must be the level directly before, must have
  // played, and must belong to the same chapter. The level's own error is not looked at, so
  // callers test that first.
  return i > 0 && levels[i - 1].level == levels[i].level - 1 && !chapter_start(levels[i].level) &&
         levels[i - 1].error.empty() && std::fabs(levels[i].rate() - levels[i - 1].rate()) > kMaxJump + 1e-9;
}
bool in_band(const LevelReport& r) { return std::fabs(r.rate() - target_rate(r.level)) <= kBand + 1e-9; }

// The mean win rate of levels a..b, if the report holds every one of them.
bool mean_of(const std::vector<LevelReport>& levels, int a, int b, double& mean) {
  // A mean of the levels' rates, each counting the same however many tries it had.
  double sum = 0;
  int n = 0;
  for (const LevelReport& r : levels)
    if (r.level >= a && r.level <= b && r.error.empty()) {
      sum += r.rate();
      ++n;
    }
  mean = n ? sum / n : 0;
  // True only if every level of the range was there without an error: for 96 to 105 the count must
  // be 10.
  return n == b - a + 1;
}

}  // namespace

std::vector<std::string> check_targets(const std::vector<LevelReport>& levels) {
  CNumbers c_numbers;
  std::vector<std::string> failures;
  char buf[400];
  for (size_t i = 0; i < levels.size(); ++i) {
    const LevelReport& r = levels[i];
    const std::string name = "level " + std::to_string(r.level);
    if (!r.error.empty()) {
      failures.push_back(name + ": " + r.error);
      // A level that did not play gets this one message; its rates would mean nothing.
      continue;
    }
    if (!r.winnable()) {
      const SeedTally* w = r.worst_seed();
      // playtest() sorts these messages by words in them: "every seed needs", "stuck", "target"
      // and "jumps". Rewording one here changes its place in the summary.
      std::snprintf(buf, sizeof buf, "%s: won %d of %d at seed %llu (every seed needs %.0f%%)", name.c_str(), w ? w->wins : 0,
                    w ? w->tries : 0, w ? (unsigned long long)w->seed : 0ull, kMinSeedRate * 100);
      failures.push_back(buf);
    }
    if (r.stuck()) {
      std::string where;
      // Three places at most, so that a level with many stuck attempts still fits on a readable
      // line.
      for (size_t k = 0; k < r.stuck_notes.size() && k < 3; ++k) where += (k ? "; " : "") + r.stuck_notes[k];
      std::snprintf(buf, sizeof buf, "%s: %d attempts stuck", name.c_str(), r.stuck());
      failures.push_back(std::string(buf) + (where.empty() ? "" : " (" + where + ")"));
    }
    if (!in_band(r)) {
      std::snprintf(buf, sizeof buf, "%s: win rate %.0f%% (95%%: %.0f-%.0f%%), target %.0f%% +- %.0f", name.c_str(),
                    r.rate() * 100, r.rate_low() * 100, r.rate_high() * 100, target_rate(r.level) * 100, kBand * 100);
      failures.push_back(buf);
    }
    if (jumps(levels, i)) {
      // The sign shows the direction: a fall from 60% to 40% prints as -20.
      std::snprintf(buf, sizeof buf, "%s: win rate jumps %+.0f points from level %d", name.c_str(),
                    (r.rate() - levels[i - 1].rate()) * 100, r.level - 1);
      failures.push_back(buf);
    }
  }
  struct End {
    int a, b;
    double want;
    const char* what;
  } ends[] = {{1, 10, 0.70, "first"}, {96, 105, 0.20, "last"}};
  for (const End& end : ends) {
    double mean;
    // Skipped unless the report holds all ten levels, so a run of levels 1 to 5 is not judged by
    // its ends.
    if (mean_of(levels, end.a, end.b, mean) && std::fabs(mean - end.want) > kEndsSlack + 1e-9) {
      std::snprintf(buf, sizeof buf, "%s 10 levels: mean win rate %.0f%%, about %.0f%% wanted", end.what, mean * 100, end.want * 100);
      failures.push_back(buf);
    }
  }
  return failures;
}

bool level_meets_targets(const std::vector<LevelReport>& levels, size_t i) {
  const LevelReport& r = levels[i];
  // The same tests as check_targets() makes for a single level, in short form; the two must stay
  // in step, or the count and the colours would disagree with the listed failures. The error comes
  // first because jumps() relies on it.
  return r.error.empty() && r.winnable() && !r.stuck() && in_band(r) && !jumps(levels, i);
}

std::string report_csv(const std::vector<LevelReport>& levels) {
  CNumbers c_numbers;
  std::string out =
      "level,kind,tries,wins,win_rate,mean_points,mean_frames,stuck,winnable,target,win_rate_low,win_rate_high,seeds,"
      "worst_seed,worst_seed_rate\n";
  for (const LevelReport& r : levels) {
    char buf[400];
    const SeedTally* w = r.worst_seed();
    // Frames are summed only for attempts that ended, points for all. With 10 tries and 2 stuck,
    // mean_frames divides by 8 and mean_points by 10.
    int ended = r.tries() - r.stuck();
    std::snprintf(buf, sizeof buf, "%d,%s,%d,%d,%.3f,%.1f,%.1f,%d,%d,%.3f,%.3f,%.3f,%zu,%llu,%.3f\n", r.level, kind_name(r.kind),
                  r.tries(), r.wins(), r.rate(), r.tries() ? r.points / r.tries() : 0.0, ended > 0 ? r.frames / ended : 0.0,
                  r.stuck(), r.winnable() ? 1 : 0, target_rate(r.level), r.rate_low(), r.rate_high(), r.seeds.size(),
                  w ? (unsigned long long)w->seed : 0ull, w ? w->rate() : 0.0);
    out += buf;
  }
  return out;
}

std::string seeds_csv(const std::vector<LevelReport>& levels) {
  CNumbers c_numbers;
  std::string out = "level,seed,tries,wins,win_rate,stuck\n";
  for (const LevelReport& r : levels)
    for (const SeedTally& s : r.seeds) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "%d,%llu,%d,%d,%.3f,%d\n", r.level, (unsigned long long)s.seed, s.tries, s.wins, s.rate(), s.stuck);
      out += buf;
    }
  return out;
}

namespace {

// A chart's frame: levels along x, one slot each, and the chapters above.
struct Chart {
  double W = 1200, H = 520, left = 64, right = 64, top = 56, bottom = 70;
  int first = 1, last = 1;
  std::string s;
  explicit Chart(const std::vector<LevelReport>& levels, double height = 520) : H(height) {
    // Takes the levels as sorted upwards. An empty report counts as level 1 alone, so slot() never
    // divides by zero.
    first = levels.empty() ? 1 : levels.front().level;
    last = levels.empty() ? 1 : levels.back().level;
  }
  double pw() const { return W - left - right; }
  // All 105 levels share 1200 - 64 - 64 = 1072 pixels, about 10.2 each. X(level + 1) is the right
  // edge of a level's slot.
  double slot() const { return pw() / (last - first + 1); }
  double X(double level) const { return left + (level - first) * slot(); }  // left edge of a level's slot
  // Holds 1023 characters at most and cuts the rest, so text of unknown length is appended to `s`
  // directly. The format attribute counts `this` as the first argument, hence 2 and 3.
  void add(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    char b[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(b, sizeof b, fmt, ap);
    va_end(ap);
    s += b;
  }
  void open(const std::string& title) {
    add("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" "
        "font-family=\"DejaVu Sans, sans-serif\">\n",
        W, H, W, H);
    s += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    add("<text x=\"%.0f\" y=\"26\" font-size=\"17\" font-weight=\"bold\">", left);
    s += escape(title) + "</text>\n";
  }
  // Chapter starts: a line down the panel from y0 to y1 and the chapter's name above y0.
  void chapters(double y0, double y1, bool names) {
    for (int c = 0; c < 3; ++c) {
      int start = 1 + 35 * c, end = 35 * (c + 1);
      if (end < first || start > last) continue;
      // Cut to the levels shown. For levels 30 to 40, chapter 1 covers 30 to 35 and is marked as a
      // part, and chapter 2 starts with a line at 36.
      double x0 = X(std::max(start, first)), x1 = X(std::min(end, last) + 1);
      if (start > first)
        add("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#555555\" stroke-width=\"2\"/>\n", x0, y0 - 6, x0, y1);
      if (names)
        add("<text x=\"%.1f\" y=\"%.1f\" font-size=\"13\" text-anchor=\"middle\" fill=\"#333333\">Chapter %d%s</text>\n",
            (x0 + x1) / 2, y0 - 10, c + 1, start >= first ? "" : " (part)");
    }
  }
  void level_labels(double y) {
    int count = last - first + 1;
    for (int l = first; l <= last; ++l) {
      // Above 20 levels only the first and every fifth get a number, or the labels would run into
      // each other.
      if (l != first && l % 5 != 0 && count > 20) continue;
      add("<text x=\"%.1f\" y=\"%.1f\" font-size=\"11\" text-anchor=\"middle\">%d</text>\n", X(l) + slot() / 2, y, l);
    }
    add("<text x=\"%.1f\" y=\"%.1f\" font-size=\"13\" text-anchor=\"middle\">level</text>\n", left + pw() / 2, y + 17);
  }
  void legend(double y, const std::vector<std::pair<const char*, const char*>>& items) {
    double x = left;
    for (auto& [color, label] : items) {
      add("<rect x=\"%.0f\" y=\"%.0f\" width=\"14\" height=\"10\" fill=\"%s\"/><text x=\"%.0f\" y=\"%.0f\" font-size=\"12\">", x,
          y - 9, color, x + 18, y);
      s += escape(label) + "</text>\n";
      // The width of the text is estimated at 7 pixels a character: "drop" moves the next entry 34
      // + 28 = 62 to the right. A longer label needs room on the same row, as nothing wraps.
      x += 34 + 7.0 * double(std::strlen(label));
    }
  }
  // Enough for text between tags. Quotes are left as they are, so the result does not belong
  // inside an attribute.
  static std::string escape(const std::string& t) {
    std::string o;
    for (char c : t) {
      if (c == '<') o += "&lt;";
      else if (c == '>') o += "&gt;";
      else if (c == '&') o += "&amp;";
      else o += c;
    }
    return o;
  }
  std::string close() {
    // Called once, last: whatever is added afterwards would stand outside the picture.
    s += "</svg>\n";
    return s;
  }
};

// A round top for an axis that holds v.
double nice_top(double v) {
  // Zero and NaN give 1, so the bar heights can be divided by the result without a check.
  if (!(v > 0)) return 1;
  // The power of ten at or below v, then the first step that reaches it: 37 has p = 10, tries 10,
  // 20 and 25, and ends at 50.
  double p = std::pow(10.0, std::floor(std::log10(v)));
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (m * p >= v) return m * p;
  return 10 * p;
}

std::string seed_span(const std::vector<LevelReport>& levels, int& tries) {
  tries = 0;
  unsigned long long a = 0, b = 0;
  for (const LevelReport& r : levels)
    if (!r.seeds.empty()) {
      a = r.seeds.front().seed;
      b = r.seeds.back().seed;
      tries = r.seeds.front().tries;
      break;
    }
  char buf[64];
  if (a == b) std::snprintf(buf, sizeof buf, "seed %llu", a);
  else std::snprintf(buf, sizeof buf, "seeds %llu-%llu", a, b);
  return buf;
}

}  // namespace

std::string report_svg(const std::vector<LevelReport>& levels) {
  CNumbers c_numbers;
  Chart ch(levels);
  const double ph = ch.H - ch.top - ch.bottom;
  // SVG counts y downwards, so the rate is turned over. The plot is 520 - 56 - 70 = 394 high, and
  // a rate of 0.5 lands at 56 + 197 = 253.
  auto Y = [&](double rate) { return ch.top + ph * (1 - rate); };
  int meets = 0;
  for (size_t i = 0; i < levels.size(); ++i) meets += level_meets_targets(levels, i);
  int tries = 0;
  std::string seeds = seed_span(levels, tries);
  char title[256];
  std::snprintf(title, sizeof title, "Pinfall playtest: pooled win rate per level, %s, %d tries a seed (%d of %zu levels meet the targets)",
                seeds.c_str(), tries, meets, levels.size());
  ch.open(title);
  // The target band, and the curve through it.
  std::string band_top, band_bottom;
  char b[96];
  // Two points a level, at both edges of its slot, so the band is a staircase with one flat step a
  // level.
  for (int l = ch.first; l <= ch.last; ++l)
    for (int edge = 0; edge < 2; ++edge) {
      double x = ch.X(l + edge), t = target_rate(l);
      std::snprintf(b, sizeof b, "%.1f,%.1f ", x, Y(std::min(1.0, t + kBand)));
      band_top += b;
      std::snprintf(b, sizeof b, "%.1f,%.1f ", x, Y(std::max(0.0, t - kBand)));
      // Put in front, so the lower edge runs from right to left. Joined to the upper edge it goes
      // once round the band; in the same direction the polygon would cross itself.
      band_bottom = b + band_bottom;
    }
  ch.s += "<polygon points=\"" + band_top + band_bottom + "\" fill=\"#cfe8ff\" stroke=\"none\"/>\n";
  ch.add("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#4a90d9\" stroke-dasharray=\"6,4\"/>\n", ch.X(ch.first),
         Y(target_rate(ch.first)), ch.X(ch.last + 1), Y(target_rate(ch.last)));
  for (int p = 0; p <= 100; p += 25)
    ch.add("<line x1=\"%.0f\" y1=\"%.1f\" x2=\"%.0f\" y2=\"%.1f\" stroke=\"#dddddd\"/>"
           "<text x=\"%.0f\" y=\"%.1f\" font-size=\"12\" text-anchor=\"end\">%d%%</text>\n",
           ch.left, Y(p / 100.0), ch.W - ch.right, Y(p / 100.0), ch.left - 6, Y(p / 100.0) + 4, p);
  ch.add("<line x1=\"%.0f\" y1=\"%.1f\" x2=\"%.0f\" y2=\"%.1f\" stroke=\"#e57373\" stroke-dasharray=\"2,3\"/>\n", ch.left,
         Y(kMinSeedRate), ch.W - ch.right, Y(kMinSeedRate));
  // Bars: green inside the targets, amber out of the band or jumping, red when a level cannot be
  // won at some seed, gets stuck or fails to play. Whiskers: the 95% interval; a dash: the seed
  // with the lowest rate.
  const double bw = ch.slot();
  for (size_t i = 0; i < levels.size(); ++i) {
    const LevelReport& r = levels[i];
    double rate = r.rate();
    bool hard = !r.error.empty() || !r.winnable() || r.stuck();
    // The order decides: a level that meets everything is green, a hard failure is red even if its
    // rate is off as well, and amber is what remains.
    const char* fill = level_meets_targets(levels, i) ? "#43a047" : hard ? "#e53935" : "#fb8c00";
    double x = ch.X(r.level), mid = x + bw / 2;
    const SeedTally* w = r.worst_seed();
    // The height is at least 0.5, so a level that was never won still leaves a mark on the base
    // line.
    ch.add("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\"><title>level %d (%s): %.1f%% of %d "
           "(95%%: %.1f-%.1f%%), target %.0f%%, lowest seed %.0f%%%s</title></rect>\n",
           x + bw * 0.15, Y(rate), bw * 0.7, std::max(0.5, ph * rate), fill, r.level, kind_name(r.kind), rate * 100, r.tries(),
           r.rate_low() * 100, r.rate_high() * 100, target_rate(r.level) * 100, w ? w->rate() * 100 : 0.0,
           r.stuck() ? ", stuck attempts" : "");
    ch.add("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#222222\" stroke-width=\"1.2\"/>\n", mid, Y(r.rate_low()),
           mid, Y(r.rate_high()));
    // With a single seed the dash would lie on the top of the bar and say nothing new.
    if (w && r.seeds.size() > 1)
      ch.add("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#7b1fa2\" stroke-width=\"2\"/>\n", x + bw * 0.1,
             Y(w->rate()), x + bw * 0.9, Y(w->rate()));
  }
  ch.chapters(ch.top, ch.top + ph, true);
  ch.level_labels(ch.top + ph + 16);
  ch.legend(ch.H - 14, {{"#cfe8ff", "target band"},
                        {"#43a047", "meets targets"},
                        {"#fb8c00", "out of band or jumps"},
                        {"#e53935", "a seed under 5%, stuck or broken"},
                        {"#222222", "95% interval"},
                        {"#7b1fa2", "lowest seed"}});
  return ch.close();
}

std::string report_play_svg(const std::vector<LevelReport>& levels) {
  CNumbers c_numbers;
  Chart ch(levels, 640);
  int tries = 0;
  std::string seeds = seed_span(levels, tries);
  ch.open("Pinfall playtest: mean points and mean length of an attempt per level, " + seeds);
  // Two panels share the height: (640 - 56 - 70 - 44) / 2 = 235 each, the second starting at 56 +
  // 235 + 44 = 335.
  const double gap = 44, ph = (ch.H - ch.top - ch.bottom - gap) / 2;
  const double top1 = ch.top, top2 = ch.top + ph + gap;
  double max_points = 0, max_secs = 0;
  for (const LevelReport& r : levels) {
    int ended = r.tries() - r.stuck();
    max_points = std::max(max_points, r.tries() ? r.points / r.tries() : 0.0);
    // Must be worked out like the bars further down, stuck attempts left out, or a bar could rise
    // above its panel.
    max_secs = std::max(max_secs, ended > 0 ? r.frames / ended * double(kDt) : 0.0);
  }
  max_points = nice_top(max_points);
  max_secs = nice_top(max_secs);
  auto kind_color = [](LevelKind k) {
    return k == LevelKind::Launcher ? "#ef6c00" : k == LevelKind::Drop ? "#1e88e5" : "#2e7d32";
  };
  const double bw = ch.slot();
  struct Panel {
    double top, max;
    const char* name;
  } panels[] = {{top1, max_points, "mean points"}, {top2, max_secs, "mean seconds to the end"}};
  for (const Panel& p : panels) {
    for (int k = 0; k <= 4; ++k) {
      // Five lines a panel, a quarter apart. A value gets a decimal only when it is not whole: a
      // top of 50 is marked 0, 12.5, 25, 37.5 and 50.
      double v = p.max * k / 4, y = p.top + ph * (1 - k / 4.0);
      ch.add("<line x1=\"%.0f\" y1=\"%.1f\" x2=\"%.0f\" y2=\"%.1f\" stroke=\"#dddddd\"/>"
             "<text x=\"%.0f\" y=\"%.1f\" font-size=\"11\" text-anchor=\"end\">%.*f</text>\n",
             ch.left, y, ch.W - ch.right, y, ch.left - 6, y + 4, v == std::floor(v) ? 0 : 1, v);
    }
    ch.add("<text x=\"%.0f\" y=\"%.1f\" font-size=\"13\" font-weight=\"bold\">%s</text>\n", ch.left, p.top - 8, p.name);
    ch.chapters(p.top, p.top + ph, false);
  }
  for (const LevelReport& r : levels) {
    int ended = r.tries() - r.stuck();
    double pts = r.tries() ? r.points / r.tries() : 0.0;
    double secs = ended > 0 ? r.frames / ended * double(kDt) : 0.0;
    double x = ch.X(r.level) + bw * 0.15;
    double h1 = ph * pts / max_points, h2 = ph * secs / max_secs;
    ch.add("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\"><title>level %d (%s): %.0f points</title></rect>\n",
           x, top1 + ph - h1, bw * 0.7, h1, kind_color(r.kind), r.level, kind_name(r.kind), pts);
    ch.add("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\"><title>level %d (%s): %.1f s, %.0f frames</title></rect>\n",
           x, top2 + ph - h2, bw * 0.7, h2, kind_color(r.kind), r.level, kind_name(r.kind), secs, secs / double(kDt));
  }
  ch.level_labels(top2 + ph + 16);
  ch.legend(ch.H - 14, {{"#ef6c00", "launcher (pegs score)"}, {"#1e88e5", "drop"}, {"#2e7d32", "paddle"}});
  return ch.close();
}

// ------------------------------------------------------------------ the command

namespace {

// "A-B" or "N", levels 1 to 105.
bool parse_levels(const std::string& v, int& a, int& b) {
  // Without a dash the cut at npos takes the whole text, and B is the same as A: "7" means 7 to 7.
  size_t dash = v.find('-');
  long long x = 0, y = 0;
  if (!parse_whole(std::string_view(v).substr(0, dash), 1, 105, x)) return false;
  y = x;
  if (dash != std::string::npos && !parse_whole(std::string_view(v).substr(dash + 1), 1, 105, y)) return false;
  if (y < x) return false;
  // Both are written only after every check, so refused text leaves the earlier range in place.
  a = int(x);
  b = int(y);
  return true;
}

// "A-B" or "N": seeds, at most kMaxSeeds of them.
constexpr uint64_t kMaxSeeds = 10000;
bool parse_seeds(const std::string& v, uint64_t& a, uint64_t& b) {
  size_t dash = v.find('-');
  uint64_t x = 0, y = 0;
  if (!parse_unsigned(std::string_view(v).substr(0, dash), x)) return false;
  y = x;
  if (dash != std::string::npos && !parse_unsigned(std::string_view(v).substr(dash + 1), y)) return false;
  // The range holds y - x + 1 seeds, so 0-9999 is just allowed and 0-10000 is not. The order is
  // tested first because the unsigned difference would wrap if y were smaller.
  if (y < x || y - x >= kMaxSeeds) return false;
  a = x;
  b = y;
  return true;
}

// On a terminal, a bar redrawn in place; in a pipe or a file, one line for every tenth of the work.
struct Progress {
  bool tty = ::isatty(STDERR_FILENO) == 1;
  int tenths = 0;
  double last_draw = -1;
  void show(size_t done, size_t total, double secs, bool final) {
    if (tty) {
      // Redrawn at most ten times a second. The last call always draws, so the bar ends on the
      // true count.
      if (!final && secs - last_draw < 0.1) return;
      last_draw = secs;
      const int width = 40;
      int fill = total ? int(double(done) / double(total) * width) : width;
      char bar[width + 1];
      for (int i = 0; i < width; ++i) bar[i] = i < fill ? '#' : '.';
      bar[width] = 0;
      std::fprintf(stderr, "\rplaytest [%s] %zu/%zu attempts  %.1f s", bar, done, total, secs);
      if (final) std::fprintf(stderr, "\n");
      std::fflush(stderr);
      return;
    }
    int now = total ? int(double(done) * 10 / double(total)) : 10;
    // Catches up when several tenths are passed at once: from 0 to 35% it prints the lines for 10,
    // 20 and 30, each with the current count.
    while (tenths < now) {
      ++tenths;
      std::fprintf(stderr, "playtest: %d%% (%zu/%zu attempts, %.1f s)\n", tenths * 10, done, total, secs);
    }
    std::fflush(stderr);
  }
};

const char* kUsage =
    "usage: pinfall playtest [--levels A-B] [--tries N] [--seeds A-B | --seed S] [--jobs J] [--out DIR]\n";

}  // namespace

int run_playtest(Args args) {
  PlaytestOptions o;
  Options p;
  p.value("--levels", "A-B or N (levels 1 to 105, A not above B)",
          [&o](const std::string& v, std::string&) { return parse_levels(v, o.first, o.last); })
      .about("the levels to play");
  p.value("--seeds", "A-B or N (whole numbers, A not above B, at most 10000 seeds)",
          [&o](const std::string& v, std::string&) { return parse_seeds(v, o.seed_first, o.seed_last); })
      .about("the seeds to play each level at");
  uint64_t seed = 1;
  bool seed_given = false;
  p.seed("--seed", seed, &seed_given).about("one seed to play each level at").exclusive("--seed", "--seeds");
  p.whole("--tries", o.tries, 1, 1000000).about("attempts per level and seed");
  p.whole("--jobs", o.jobs, 1, 64).about("levels played at once");
  p.text("--out", o.out, "a folder path").about("where the report and its charts go");
  int rc = 0;
  if (!read_command_line(p, args, "pinfall playtest", kUsage, rc)) return rc;
  // A single seed is a range of one. The exclusive pair above makes sure this cannot overwrite a
  // range from --seeds.
  if (seed_given) o.seed_first = o.seed_last = seed;
  // Missed targets do not make the command fail; only levels that could not be played in full or a
  // report that could not be written do.
  return playtest(o) ? 0 : 1;
}

bool playtest(const PlaytestOptions& o) {
  // The playtest writes for machines and developers: its numbers take a point in any locale.
  CNumbers c_numbers;
  auto t0 = std::chrono::steady_clock::now();
  set_log_quiet(true);
  set_step_timing(false);  // nobody reads Box2D's profile of a step here
  // Fits an int because parse_seeds() limits the range.
  const int seed_count = int(o.seed_last - o.seed_first + 1);
  std::vector<LevelReport> levels;
  for (int n = o.first; n <= o.last; ++n) {
    LevelReport r;
    r.level = n;
    // One tally a seed in rising order, so the index a worker sends finds its own. The zeros are
    // tries, wins and stuck attempts.
    for (int k = 0; k < seed_count; ++k) r.seeds.push_back({o.seed_first + unsigned(k), 0, 0, 0});
    levels.push_back(r);
  }
  // Works because the list holds every level from o.first on without a hole; callers check the
  // range first.
  auto at = [&](int n) -> LevelReport& { return levels[size_t(n - o.first)]; };
  // More workers than levels would have nothing to play.
  int jobs = std::min(o.jobs, int(levels.size()));
  // Whatever still waits in these buffers would be copied into every child and printed again when
  // the child flushes its own.
  std::fflush(stdout);
  std::fflush(stderr);
  struct Child {
    pid_t pid;
    int fd;
    // The beginning of a line whose end has not been read yet. An `fd` of -1 marks a worker that
    // is done.
    std::string pending;
  };
  std::vector<Child> children;
  for (int j = 0; j < jobs; ++j) {
    int fds[2];
    if (::pipe(fds) != 0) {
      std::perror("pinfall playtest: pipe");
      return false;
    }
    pid_t pid = ::fork();
    if (pid < 0) {
      std::perror("pinfall playtest: fork");
      return false;
    }
    if (pid == 0) {
      ::close(fds[0]);
      // The read ends of the earlier workers' pipes come along with the fork. They belong to the
      // parent alone, so this child lets them go.
      for (auto& c : children) ::close(c.fd);
      // Levels are dealt round-robin, so that every job gets early (quick) and late levels.
      for (int n = o.first + j; n <= o.last; n += jobs) run_level(n, o, fds[1]);
      ::close(fds[1]);
      // _exit() flushes nothing by itself. It is used so that the child does not run the exit
      // handlers and static destructors it shares with the parent.
      std::fflush(nullptr);
      ::_exit(0);
    }
    ::close(fds[1]);
    // The parent's write end is closed by now, before the next fork. A copy left open here or in a
    // later worker would keep this pipe from ever reporting its end, and the loop below would not
    // finish.
    children.push_back({pid, fds[0], {}});
  }
  const size_t total = levels.size() * size_t(o.tries) * size_t(seed_count);
  size_t done = 0;
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
  Progress progress;
  size_t open = children.size();
  std::vector<pollfd> pfds;
  while (open) {
    pfds.clear();
    for (auto& c : children)
      if (c.fd >= 0) pfds.push_back({c.fd, POLLIN, 0});
    // Wakes after 200 ms at the latest, so the time shown moves on while no results come. An
    // interrupted wait is simply tried again.
    if (::poll(pfds.data(), pfds.size(), 200) < 0) continue;
    for (auto& c : children) {
      if (c.fd < 0) continue;
      bool ready = false;
      // Matched by descriptor and not by position, because finished workers have no entry in
      // `pfds`.
      for (const pollfd& p : pfds)
        if (p.fd == c.fd && (p.revents & (POLLIN | POLLHUP | POLLERR))) ready = true;
      if (!ready) continue;
      char buf[8192];
      ssize_t n = ::read(c.fd, buf, sizeof buf);
      if (n < 0) continue;
      // Zero bytes mean that the worker's end is closed and everything it wrote has been read.
      if (n == 0) {
        ::close(c.fd);
        c.fd = -1;
        --open;
        continue;
      }
      c.pending.append(buf, size_t(n));
      size_t nl;
      // Takes all complete lines and leaves an unfinished one in `pending` for the next read.
      while ((nl = c.pending.find('\n')) != std::string::npos) {
        std::string line = c.pending.substr(0, nl);
        c.pending.erase(0, nl + 1);
        std::istringstream in(line);
        char tag = 0;
        int lvl = 0;
        in >> tag >> lvl;
        // A line that does not parse leaves lvl at 0, which lies below every level and is passed
        // over here.
        if (lvl < o.first || lvl > o.last) continue;
        LevelReport& r = at(lvl);
        if (tag == 'R') {
          int si = 0, t = 0, outcome = 0, frames = 0;
          double points = 0, top = 0, press = 0, gap = 0;
          in >> si >> t >> outcome >> frames >> points >> top >> press >> gap;
          if (si < 0 || si >= seed_count) continue;
          SeedTally& s = r.seeds[size_t(si)];
          ++s.tries;
          s.wins += outcome == int(Outcome::Won);
          s.stuck += outcome == int(Outcome::Stuck);
          // A stuck attempt's length is only how long the bot waited, so it stays out of the mean
          // length.
          if (outcome != int(Outcome::Stuck)) r.frames += frames;
          r.points += points;
          r.finger_top_speed = std::max(r.finger_top_speed, top);
          // A press of 0 means the attempt had none, as with a launcher, and must not become the
          // shortest.
          if (press > 0) r.shortest_press = r.shortest_press > 0 ? std::min(r.shortest_press, press) : press;
          if (gap > 0) r.shortest_gap = r.shortest_gap > 0 ? std::min(r.shortest_gap, gap) : gap;
          ++done;
        } else if (tag == 'S') {
          int si = 0, t = 0;
          double x = 0, y = 0;
          in >> si >> t >> x >> y;
          char where[128];
          std::snprintf(where, sizeof where, "seed %llu try %d: ball at (%.2f, %.2f)", (unsigned long long)(o.seed_first + unsigned(si)), t, x, y);
          r.stuck_notes.push_back(where);
        } else if (tag == 'K') {
          std::string k;
          in >> k;
          r.kind = k == "drop" ? LevelKind::Drop : k == "paddle" ? LevelKind::Paddle : LevelKind::Launcher;
        } else if (tag == 'E') {
          std::getline(in, r.error);
          // getline() starts right after the level number, so the blank between the two is taken
          // off.
          if (!r.error.empty() && r.error[0] == ' ') r.error.erase(0, 1);
          // Adds the attempts that will never come, so the bar still reaches its end: of 100 tries
          // at 2 seeds, an error after 30 results adds 170.
          done += size_t(o.tries) * size_t(seed_count) - size_t(r.tries());
        }
      }
    }
    progress.show(done, total, elapsed(), open == 0);
  }
  // All pipes have ended, so the workers are finishing and this only collects them. Their status
  // is not used; one that died early shows by its missing tries.
  for (auto& c : children) {
    int status = 0;
    ::waitpid(c.pid, &status, 0);
  }
  double secs = elapsed();

  ::mkdir(o.out.c_str(), 0755);
  // The folder may exist already, so the result of mkdir() is not asked; one that could not be
  // made shows below, when its files do not open. A failed file does not stop the others.
  bool wrote = true;
  for (auto& [name, body] : {std::pair<std::string, std::string>{"report.csv", report_csv(levels)},
                             std::pair<std::string, std::string>{"seeds.csv", seeds_csv(levels)},
                             std::pair<std::string, std::string>{"report.svg", report_svg(levels)},
                             std::pair<std::string, std::string>{"report_play.svg", report_play_svg(levels)}}) {
    std::ofstream f(o.out + "/" + name, std::ios::binary | std::ios::trunc);
    f << body;
    if (!f) {
      std::fprintf(stderr, "pinfall playtest: cannot write %s/%s\n", o.out.c_str(), name.c_str());
      wrote = false;
    }
  }

  // The summary.
  auto failures = check_targets(levels);
  // Hard failures first: a level that cannot be won or gets stuck matters more than a rate.
  auto weight = [](const std::string& f) {
    // Looks for the words check_targets() writes, the gravest first. Text that has none of them,
    // such as a level's error, usually ends up last.
    return f.find("every seed needs") != std::string::npos ? 0
           : f.find("stuck") != std::string::npos          ? 1
           : f.find("target") != std::string::npos         ? 2
           : f.find("jumps") != std::string::npos          ? 3
                                                           : 4;
  };
  // Stable, so failures of equal weight stay in the order of the levels.
  std::stable_sort(failures.begin(), failures.end(),
                   [&](const std::string& a, const std::string& b) { return weight(a) < weight(b); });
  int meets = 0, winnable = 0, stuck = 0, attempts = 0, wins = 0, in_band_count = 0;
  double max_jump = 0, top_speed = 0, press = 0, gap = 0;
  int max_jump_at = 0;
  for (size_t i = 0; i < levels.size(); ++i) {
    const LevelReport& r = levels[i];
    meets += level_meets_targets(levels, i);
    winnable += r.winnable();
    stuck += r.stuck();
    attempts += r.tries();
    wins += r.wins();
    in_band_count += r.error.empty() && in_band(r);
    top_speed = std::max(top_speed, r.finger_top_speed);
    if (r.shortest_press > 0) press = press > 0 ? std::min(press, r.shortest_press) : r.shortest_press;
    if (r.shortest_gap > 0) gap = gap > 0 ? std::min(gap, r.shortest_gap) : r.shortest_gap;
    if (i > 0 && !chapter_start(r.level) && levels[i - 1].level == r.level - 1) {
      double j = std::fabs(r.rate() - levels[i - 1].rate());
      if (j > max_jump) {
        max_jump = j;
        max_jump_at = r.level;
      }
    }
  }
  // Ten levels or all there are. With fewer than 20 the first and last groups overlap, and with 5
  // they are the same.
  size_t k = std::min<size_t>(10, levels.size());
  auto mean_rate = [&](size_t from, size_t to) {
    double s = 0;
    size_t n = 0;
    for (size_t i = from; i < to && i < levels.size(); ++i, ++n) s += levels[i].rate();
    return n ? s / double(n) : 0.0;
  };
  if (o.seed_first == o.seed_last)
    std::printf("playtest: levels %d-%d, seed %llu, %d tries each, %d jobs\n", o.first, o.last, (unsigned long long)o.seed_first, o.tries, jobs);
  else
    std::printf("playtest: levels %d-%d, seeds %llu-%llu, %d tries at each seed, %d jobs\n", o.first, o.last,
                (unsigned long long)o.seed_first, (unsigned long long)o.seed_last, o.tries, jobs);
  std::printf("  attempts: %d (%d won, %d stuck)\n", attempts, wins, stuck);
  std::printf("  levels winnable at every seed (at least %.0f%% won): %d/%zu\n", kMinSeedRate * 100, winnable, levels.size());
  std::printf("  levels with the pooled win rate in the band: %d/%zu\n", in_band_count, levels.size());
  std::printf("  win rate: first %zu levels %.0f%%, last %zu levels %.0f%% (targets about 70%% and 20%%)\n", k,
              mean_rate(0, k) * 100, k, mean_rate(levels.size() - k, levels.size()) * 100);
  std::printf("  largest jump between neighbours (not at a chapter start): %.0f points (level %d)\n", max_jump * 100,
              max_jump_at);
  std::printf("  the bot's finger: fastest %.0f px/s, shortest press %.0f ms, shortest gap %.0f ms\n", top_speed, press * 1000,
              gap * 1000);
  std::printf("  levels meeting targets: %d/%zu\n", meets, levels.size());
  for (size_t i = 0; i < failures.size() && i < 20; ++i) std::printf("    %s\n", failures[i].c_str());
  if (failures.size() > 20) std::printf("    ... and %zu more\n", failures.size() - 20);
  std::printf("  report: %s/report.csv, seeds.csv, report.svg, report_play.svg\n", o.out.c_str());
  std::printf("  run time: %.1f s\n", secs);
  std::fflush(stdout);
  bool errors = false;
  // A level also counts as broken when it has fewer tries than asked for, which is how a worker
  // that died without an E line is noticed.
  for (auto& r : levels) errors = errors || !r.error.empty() || r.tries() < o.tries * seed_count;
  return wrote && !errors;
}

}  // namespace pf
