// pinfall playtest: plays every level headless many times the way a person would, and reports how
// often each level is won.
//
//   pinfall playtest [--levels A-B] [--tries N] [--seed S] [--jobs J] [--out DIR]
//
// Each attempt is a fresh engine on a memory store with every class-wide variable at its class-load
// value, seeded from (S, level, try), at the fixed frame time 1/60. Class-wide variables are
// process-wide, so jobs are child processes, each playing a share of the levels and sending its
// results back through a pipe.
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
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/playtest.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/numparse.h"
#include "engine/random.h"
#include "engine/registry.h"

namespace pf {

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kStuckFrames = 60 * 60;  // 60 s of game time
constexpr int kSweepMoments = 24;      // launch or drop moments tried when looking for a win
constexpr int kIdealTries = 6;         // paddle levels: tries of the ideal follower

// The bot's own random numbers (the engine's generator belongs to the game).
struct BotRng : SplitMix64 {
  using SplitMix64::SplitMix64;
  double normal() {  // sum of uniforms: near enough for a hand's noise
    double s = 0;
    for (int i = 0; i < 6; ++i) s += uniform();
    return (s - 3.0) * std::sqrt(2.0);
  }
};

uint64_t mix(uint64_t a, uint64_t b) {
  BotRng r(a * 0x100000001B3ull ^ (b + 0x9E3779B97F4A7C15ull));
  return r.next();
}

int32_t* global_int(const char* type, const char* name) {
  const TypeInfo* t = Registry::get().find(type);
  const StaticInfo* g = t ? t->global(name) : nullptr;
  return g && g->kind == Kind::Int ? static_cast<int32_t*>(g->addr) : nullptr;
}
float* global_float(const char* type, const char* name) {
  const TypeInfo* t = Registry::get().find(type);
  const StaticInfo* g = t ? t->global(name) : nullptr;
  return g && g->kind == Kind::Float ? static_cast<float*>(g->addr) : nullptr;
}

}  // namespace

const char* kind_name(LevelKind k) {
  switch (k) {
    case LevelKind::Launcher: return "launcher";
    case LevelKind::Drop: return "drop";
    case LevelKind::Paddle: return "paddle";
  }
  return "?";
}

double target_rate(int level) { return 0.70 - 0.50 * (level - 1) / 104.0; }
bool chapter_start(int level) { return level == 1 || level == 36 || level == 71; }

// ------------------------------------------------------------------ one attempt

namespace {

struct Plan {
  // Launcher and drop: the moment of the launch or of the press (seconds of game time), and how
  // long the finger stays down (drop).
  double act_at = 1;
  double hold = 0.2;
  // Paddle: how late the hand follows the ball, and how unsteady it is (reference pixels).
  bool follow = false;
  double delay = 0.25;
  double noise_px = 20;
};

AttemptResult play(const PlaytestLevel& lv, const Plan& plan, uint64_t seed) {
  AttemptResult res;
  Registry::get().reset_statics();
  random_seed(seed);
  Store store;
  Engine e(store);
  e.set_real_dt(kDt);
  try {
    e.open(build_scene(*lv.parsed, "level" + std::to_string(lv.number)));
  } catch (const SceneError& err) {
    res.error = err.what();
    return res;
  }
  int32_t* sa = global_int("UIManager", "sa");
  float* score = global_float("UIManager", "score");
  Scene& s = *e.scene();
  Object* ball = s.find("Ball");
  Object* launch = s.find("Canvas/Launch");
  Component* launcher = s.first_component("bounciess22");
  const std::function<void(Component&)>* shoot = launcher ? launcher->type().op("shooti") : nullptr;
  if (!sa || !ball) {
    res.error = "no scoreboard or no Ball";
    return res;
  }
  const int act_frame = std::max(1, int(std::lround(plan.act_at / kDt)));
  const int lift_frame = act_frame + std::max(1, int(std::lround(plan.hold / kDt)));
  const int delay_frames = std::max(0, int(std::lround(plan.delay / kDt)));
  const Vec2 middle{360, 640};
  BotRng hand(mix(seed, 77));
  std::vector<float> seen_x;  // the ball's screen x, frame by frame
  seen_x.reserve(kStuckFrames + 1);
  bool touching = false;
  double wander = 0;  // slowly drifting part of the hand's error
  for (int f = 1; f <= kStuckFrames; ++f) {
    // The hand acts on what it saw in earlier frames; its touch reaches the game next frame.
    if (f == act_frame) {
      if (lv.launcher_ball) {
        if (launch && launch->button) e.input().push_click(launch);
        else if (shoot) (*shoot)(*launcher);
      } else {
        e.input().push_touch(0, TouchPhase::Began, middle);
      }
    }
    if (!lv.launcher_ball && f == lift_frame) e.input().push_touch(0, TouchPhase::Ended, middle);
    int follow_from = lv.launcher_ball ? act_frame + 1 : lift_frame + 2;
    if (plan.follow && f >= follow_from + delay_frames && !seen_x.empty()) {
      size_t back = size_t(delay_frames) + 1;
      float x = seen_x.size() > back ? seen_x[seen_x.size() - back] : seen_x.front();
      wander = wander * 0.97 + hand.normal() * plan.noise_px * 0.25;
      double px = std::clamp(double(x) + wander + hand.normal() * plan.noise_px * 0.3, 0.0, 720.0);
      e.input().push_touch(0, touching ? TouchPhase::Moved : TouchPhase::Began, {float(px), 200});
      touching = true;
    }
    e.frame();
    if (Object* cam = main_camera()) seen_x.push_back(world_to_screen(*cam, ball->position()).x);
    if (*sa >= 2 || *sa <= 0) {
      res.won = *sa >= 2;
      res.frames = f;
      res.points = score ? *score : 0;
      take_log();
      return res;
    }
  }
  res.stuck = true;
  res.stuck_at = ball->position();
  res.frames = kStuckFrames;
  res.points = score ? *score : 0;
  take_log();
  return res;
}

}  // namespace

bool open_level(int n, PlaytestLevel& lv, std::string& error) {
  lv.number = n;
  lv.file = find_scene_file("level" + std::to_string(n));
  if (lv.file.empty()) {
    error = "no scene level" + std::to_string(n);
    return false;
  }
  std::ifstream in(lv.file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  // What kind of level it is, from what the scene holds.
  Registry::get().reset_statics();
  Store store;
  Engine e(store);
  try {
    lv.parsed = parse_scene_text(ss.str(), lv.file);
    e.open(build_scene(*lv.parsed, "level" + std::to_string(n)));
  } catch (const SceneError& err) {
    error = err.what();
    return false;
  }
  Scene& s = *e.scene();
  lv.launcher_ball = s.first_component("bounciess22") != nullptr;
  lv.kind = s.first_component("DragFingerMove") ? LevelKind::Paddle
            : lv.launcher_ball                  ? LevelKind::Launcher
                                                : LevelKind::Drop;
  Object* left = s.find("Walls/Left");
  Object* right = s.find("Walls/Right");
  float z = 0;
  if (Component* fish = s.first_component("movingfish"))
    if (const FieldInfo* fi = fish->type().field("z")) z = *static_cast<float*>(fi->addr(*fish));
  if (left && right && std::fabs(z) > 0.01f)
    lv.swim_period = 2.0 * std::max(1.0, double(right->position().x - left->position().x) - 1.4) / std::fabs(z);
  take_log();
  return true;
}

namespace {

// A person: acts at a random moment of the first swim there and back.
Plan human_plan(const PlaytestLevel& lv, BotRng& r) {
  Plan p;
  p.act_at = r.range(0.3, 0.3 + std::min(lv.swim_period, 5.0));
  p.hold = r.range(0.08, 0.45);
  if (lv.kind == LevelKind::Paddle) {
    p.follow = true;
    p.delay = r.range(0.18, 0.35);
    p.noise_px = r.range(12, 30);
  }
  return p;
}

}  // namespace

AttemptResult play_attempt(const PlaytestLevel& lv, uint64_t seed) {
  BotRng r(mix(seed, 1));
  return play(lv, human_plan(lv, r), seed);
}

uint64_t attempt_seed(unsigned long long run_seed, int level, int attempt) {
  return mix(mix(run_seed, uint64_t(level)), uint64_t(attempt));
}

namespace {

void run_level(int n, const PlaytestOptions& o, int fd) {
  PlaytestLevel lv;
  std::string error;
  auto send = [fd](const std::string& line) {
    const char* p = line.data();
    size_t left = line.size();
    while (left) {
      ssize_t w = ::write(fd, p, left);
      if (w <= 0) return;
      p += w;
      left -= size_t(w);
    }
  };
  if (!open_level(n, lv, error)) {
    for (char& c : error)
      if (c == '\n') c = ' ';
    send("E " + std::to_string(n) + " " + error + "\n");
    return;
  }
  send("K " + std::to_string(n) + " " + kind_name(lv.kind) + "\n");
  for (int t = 0; t < o.tries; ++t) {
    AttemptResult a = play_attempt(lv, attempt_seed(o.seed, n, t));
    char buf[160];
    std::snprintf(buf, sizeof buf, "R %d %d %d %d %.1f\n", n, t, a.stuck ? 2 : a.won ? 1 : 0, a.frames, double(a.points));
    if (!a.error.empty()) {
      send("E " + std::to_string(n) + " " + a.error + "\n");
      return;
    }
    send(buf);
    if (a.stuck) {
      std::snprintf(buf, sizeof buf, "S %d %d %.2f %.2f\n", n, t, double(a.stuck_at.x), double(a.stuck_at.y));
      send(buf);
    }
  }
  // Is there any way to win? Launch or drop moments across the swim; the ideal follower.
  int tried = 0;
  bool winnable = false;
  int moments = lv.kind == LevelKind::Paddle ? kIdealTries : kSweepMoments;
  for (int k = 0; k < moments && !winnable; ++k) {
    Plan p;
    p.act_at = 0.3 + lv.swim_period * (k + 0.5) / moments;
    p.hold = 0.15;
    if (lv.kind == LevelKind::Paddle) {
      p.act_at = 0.3 + lv.swim_period * (k * 0.37 - std::floor(k * 0.37));
      p.follow = true;
      p.delay = 0;
      p.noise_px = 0;
    }
    ++tried;
    winnable = play(lv, p, mix(mix(o.seed, uint64_t(n)), 1000003ull + uint64_t(k))).won;
  }
  send("W " + std::to_string(n) + " " + (winnable ? "1" : "0") + " " + std::to_string(tried) + "\n");
}

}  // namespace

// ------------------------------------------------------------------ the report

std::vector<std::string> check_targets(const std::vector<LevelReport>& levels) {
  std::vector<std::string> failures;
  for (size_t i = 0; i < levels.size(); ++i) {
    const LevelReport& r = levels[i];
    char buf[200];
    if (!r.error.empty()) {
      failures.push_back("level " + std::to_string(r.level) + ": " + r.error);
      continue;
    }
    if (!r.winnable) failures.push_back("level " + std::to_string(r.level) + ": no action wins");
    if (r.stuck) {
      std::string where;
      for (size_t k = 0; k < r.stuck_notes.size() && k < 3; ++k) where += (k ? "; " : "") + r.stuck_notes[k];
      std::snprintf(buf, sizeof buf, "level %d: %d attempts stuck", r.level, r.stuck);
      failures.push_back(std::string(buf) + (where.empty() ? "" : " (" + where + ")"));
    }
    double rate = r.rate();
    double t = target_rate(r.level);
    if (rate < 0.05 || rate > 0.95) {
      std::snprintf(buf, sizeof buf, "level %d: win rate %.0f%% outside 5..95%%", r.level, rate * 100);
      failures.push_back(buf);
    } else if (std::fabs(rate - t) > kBand) {
      std::snprintf(buf, sizeof buf, "level %d: win rate %.0f%%, target %.0f%% +- %.0f", r.level, rate * 100, t * 100,
                    kBand * 100);
      failures.push_back(buf);
    }
    if (i > 0 && levels[i - 1].level == r.level - 1 && !chapter_start(r.level) &&
        std::fabs(rate - levels[i - 1].rate()) > 0.25) {
      std::snprintf(buf, sizeof buf, "level %d: win rate jumps %.0f points from level %d", r.level,
                    (rate - levels[i - 1].rate()) * 100, r.level - 1);
      failures.push_back(buf);
    }
  }
  return failures;
}

bool level_meets_targets(const std::vector<LevelReport>& levels, size_t i) {
  const LevelReport& r = levels[i];
  if (!r.error.empty() || !r.winnable || r.stuck) return false;
  double rate = r.rate();
  if (rate < 0.05 || rate > 0.95 || std::fabs(rate - target_rate(r.level)) > kBand) return false;
  if (i > 0 && levels[i - 1].level == r.level - 1 && !chapter_start(r.level) &&
      std::fabs(rate - levels[i - 1].rate()) > 0.25)
    return false;
  return true;
}

std::string report_csv(const std::vector<LevelReport>& levels) {
  std::string out = "level,kind,tries,wins,win_rate,mean_points,mean_frames,stuck,winnable,target\n";
  for (const LevelReport& r : levels) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%d,%s,%d,%d,%.3f,%.1f,%.1f,%d,%d,%.3f\n", r.level, kind_name(r.kind), r.tries, r.wins,
                  r.rate(), r.tries ? r.points / r.tries : 0.0, r.tries - r.stuck ? r.frames / (r.tries - r.stuck) : 0.0,
                  r.stuck, r.winnable ? 1 : 0, target_rate(r.level));
    out += buf;
  }
  return out;
}

std::string report_svg(const std::vector<LevelReport>& levels) {
  const double W = 1200, H = 480, left = 60, right = 20, top = 50, bottom = 60;
  const double pw = W - left - right, ph = H - top - bottom;
  int first = levels.empty() ? 1 : levels.front().level;
  int last = levels.empty() ? 1 : levels.back().level;
  int count = last - first + 1;
  double bw = pw / count;
  auto X = [&](double level) { return left + (level - first) * bw; };  // left edge of a level's slot
  auto Y = [&](double rate) { return top + ph * (1 - rate); };
  std::string s;
  char b[512];
  std::snprintf(b, sizeof b,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" "
                "font-family=\"DejaVu Sans, sans-serif\">\n",
                W, H, W, H);
  s += b;
  s += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  int meets = 0;
  for (size_t i = 0; i < levels.size(); ++i) meets += level_meets_targets(levels, i);
  std::snprintf(b, sizeof b,
                "<text x=\"%.0f\" y=\"28\" font-size=\"18\" font-weight=\"bold\">Pinfall playtest: win rate per level "
                "(%d of %zu levels meet the targets)</text>\n",
                left, meets, levels.size());
  s += b;
  // The target band, clipped to 5..95 %.
  std::string band_top, band_bottom;
  for (int l = first; l <= last; ++l) {
    for (int edge = 0; edge < 2; ++edge) {
      double x = X(l + edge);
      double t = target_rate(l);
      std::snprintf(b, sizeof b, "%.1f,%.1f ", x, Y(std::min(0.95, t + kBand)));
      band_top += b;
      std::snprintf(b, sizeof b, "%.1f,%.1f ", x, Y(std::max(0.05, t - kBand)));
      band_bottom = b + band_bottom;
    }
  }
  s += "<polygon points=\"" + band_top + band_bottom + "\" fill=\"#cfe8ff\" stroke=\"none\"/>\n";
  std::snprintf(b, sizeof b, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#4a90d9\" stroke-dasharray=\"6,4\"/>\n",
                X(first), Y(target_rate(first)), X(last + 1), Y(target_rate(last)));
  s += b;
  // Grid and axis.
  for (int p = 0; p <= 100; p += 25) {
    std::snprintf(b, sizeof b,
                  "<line x1=\"%.0f\" y1=\"%.1f\" x2=\"%.0f\" y2=\"%.1f\" stroke=\"#dddddd\"/>"
                  "<text x=\"%.0f\" y=\"%.1f\" font-size=\"12\" text-anchor=\"end\">%d%%</text>\n",
                  left, Y(p / 100.0), W - right, Y(p / 100.0), left - 6, Y(p / 100.0) + 4, p);
    s += b;
  }
  for (double lim : {0.05, 0.95}) {
    std::snprintf(b, sizeof b, "<line x1=\"%.0f\" y1=\"%.1f\" x2=\"%.0f\" y2=\"%.1f\" stroke=\"#e57373\" stroke-dasharray=\"2,3\"/>\n",
                  left, Y(lim), W - right, Y(lim));
    s += b;
  }
  // Bars: green inside the band, amber outside it, red when a hard target fails.
  for (size_t i = 0; i < levels.size(); ++i) {
    const LevelReport& r = levels[i];
    double rate = r.rate();
    bool hard = !r.error.empty() || !r.winnable || r.stuck || rate < 0.05 || rate > 0.95;
    const char* fill = level_meets_targets(levels, i) ? "#43a047" : hard ? "#e53935" : "#fb8c00";
    std::snprintf(b, sizeof b,
                  "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\"><title>level %d (%s): %.0f%% of %d, "
                  "target %.0f%%%s%s</title></rect>\n",
                  X(r.level) + bw * 0.15, Y(rate), bw * 0.7, std::max(0.5, ph * rate), fill, r.level, kind_name(r.kind),
                  rate * 100, r.tries, target_rate(r.level) * 100, r.winnable ? "" : ", no action wins",
                  r.stuck ? ", stuck attempts" : "");
    s += b;
  }
  // Chapter separators and labels, level labels.
  for (int c = 0; c < 3; ++c) {
    int start = 1 + 35 * c, end = 35 * (c + 1);
    if (end < first || start > last) continue;
    double x0 = X(std::max(start, first)), x1 = X(std::min(end, last) + 1);
    if (start > first) {
      std::snprintf(b, sizeof b, "<line x1=\"%.1f\" y1=\"%.0f\" x2=\"%.1f\" y2=\"%.0f\" stroke=\"#555555\" stroke-width=\"2\"/>\n",
                    x0, top - 6, x0, top + ph);
      s += b;
    }
    std::snprintf(b, sizeof b, "<text x=\"%.1f\" y=\"%.0f\" font-size=\"14\" text-anchor=\"middle\" fill=\"#333333\">Chapter %d</text>\n",
                  (x0 + x1) / 2, top - 10, c + 1);
    s += b;
  }
  for (int l = first; l <= last; ++l) {
    if (l != first && l % 5 != 0 && count > 20) continue;
    std::snprintf(b, sizeof b, "<text x=\"%.1f\" y=\"%.0f\" font-size=\"11\" text-anchor=\"middle\">%d</text>\n", X(l) + bw / 2,
                  top + ph + 16, l);
    s += b;
  }
  std::snprintf(b, sizeof b, "<text x=\"%.0f\" y=\"%.0f\" font-size=\"13\" text-anchor=\"middle\">level</text>\n", left + pw / 2,
                top + ph + 34);
  s += b;
  // Legend.
  double ly = H - 14;
  struct Item {
    const char* color;
    const char* label;
  } items[] = {{"#cfe8ff", "target band"}, {"#43a047", "meets targets"}, {"#fb8c00", "outside the band"},
               {"#e53935", "fails a hard target (5..95%, winnable, not stuck)"}};
  double lx = left;
  for (const Item& it : items) {
    std::snprintf(b, sizeof b,
                  "<rect x=\"%.0f\" y=\"%.0f\" width=\"14\" height=\"10\" fill=\"%s\"/><text x=\"%.0f\" y=\"%.0f\" "
                  "font-size=\"12\">%s</text>\n",
                  lx, ly - 9, it.color, lx + 18, ly, it.label);
    s += b;
    lx += 40 + 7.0 * double(std::strlen(it.label));
  }
  s += "</svg>\n";
  return s;
}

// ------------------------------------------------------------------ the command

namespace {

// "A-B" or "N", levels 1 to 105.
bool parse_levels(const std::string& v, int& a, int& b) {
  size_t dash = v.find('-');
  long long x = 0, y = 0;
  if (!parse_whole(std::string_view(v).substr(0, dash), 1, 105, x)) return false;
  y = x;
  if (dash != std::string::npos && !parse_whole(std::string_view(v).substr(dash + 1), 1, 105, y)) return false;
  if (y < x) return false;
  a = int(x);
  b = int(y);
  return true;
}

void progress(size_t done, size_t total, double secs) {
  const int width = 40;
  int fill = total ? int(double(done) / double(total) * width) : width;
  char bar[width + 1];
  for (int i = 0; i < width; ++i) bar[i] = i < fill ? '#' : '.';
  bar[width] = 0;
  std::fprintf(stderr, "\rplaytest [%s] %zu/%zu attempts  %.1f s", bar, done, total, secs);
  std::fflush(stderr);
}

}  // namespace

int run_playtest(Args args) {
  PlaytestOptions o;
  Options p;
  p.value("--levels", "A-B or N (levels 1 to 105, A not above B)",
          [&o](const std::string& v, std::string&) { return parse_levels(v, o.first, o.last); });
  p.whole("--tries", o.tries, 1, 1000000).seed("--seed", o.seed).whole("--jobs", o.jobs, 1, 64);
  p.text("--out", o.out, "a folder path");
  std::string error;
  if (!p.parse(args, error)) {
    std::fprintf(stderr, "pinfall playtest: %s\nusage: pinfall playtest [--levels A-B] [--tries N] [--seed S] [--jobs J] [--out DIR]\n",
                 error.c_str());
    return 2;
  }
  return playtest(o) ? 0 : 1;
}

bool playtest(const PlaytestOptions& o) {
  auto t0 = std::chrono::steady_clock::now();
  set_log_quiet(true);
  std::vector<LevelReport> levels;
  for (int n = o.first; n <= o.last; ++n) {
    LevelReport r;
    r.level = n;
    levels.push_back(r);
  }
  auto at = [&](int n) -> LevelReport& { return levels[size_t(n - o.first)]; };
  int jobs = std::min(o.jobs, int(levels.size()));
  std::fflush(stdout);
  std::fflush(stderr);
  struct Child {
    pid_t pid;
    int fd;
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
      for (auto& c : children) ::close(c.fd);
      // Levels are dealt round-robin, so that every job gets early (quick) and late levels.
      for (int n = o.first + j; n <= o.last; n += jobs) run_level(n, o, fds[1]);
      ::close(fds[1]);
      std::fflush(nullptr);
      ::_exit(0);
    }
    ::close(fds[1]);
    children.push_back({pid, fds[0], {}});
  }
  size_t total = levels.size() * size_t(o.tries), done = 0;
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
  double last_draw = -1;
  size_t open = children.size();
  std::vector<pollfd> pfds;
  while (open) {
    pfds.clear();
    for (auto& c : children)
      if (c.fd >= 0) pfds.push_back({c.fd, POLLIN, 0});
    if (::poll(pfds.data(), pfds.size(), 200) < 0) continue;
    for (auto& c : children) {
      if (c.fd < 0) continue;
      char buf[4096];
      ssize_t n = ::read(c.fd, buf, sizeof buf);
      if (n < 0) continue;
      if (n == 0) {
        ::close(c.fd);
        c.fd = -1;
        --open;
        continue;
      }
      c.pending.append(buf, size_t(n));
      size_t nl;
      while ((nl = c.pending.find('\n')) != std::string::npos) {
        std::string line = c.pending.substr(0, nl);
        c.pending.erase(0, nl + 1);
        std::istringstream in(line);
        char tag = 0;
        int lvl = 0;
        in >> tag >> lvl;
        if (lvl < o.first || lvl > o.last) continue;
        LevelReport& r = at(lvl);
        if (tag == 'R') {
          int t, outcome, frames;
          double points;
          in >> t >> outcome >> frames >> points;
          ++r.tries;
          r.wins += outcome == 1;
          r.stuck += outcome == 2;
          if (outcome != 2) r.frames += frames;
          r.points += points;
          ++done;
        } else if (tag == 'S') {
          int t;
          double x, y;
          in >> t >> x >> y;
          char where[96];
          std::snprintf(where, sizeof where, "try %d: ball at (%.2f, %.2f)", t, x, y);
          r.stuck_notes.push_back(where);
        } else if (tag == 'K') {
          std::string k;
          in >> k;
          r.kind = k == "drop" ? LevelKind::Drop : k == "paddle" ? LevelKind::Paddle : LevelKind::Launcher;
        } else if (tag == 'W') {
          int w = 0;
          in >> w >> r.sweep_attempts;
          r.winnable = w == 1;
        } else if (tag == 'E') {
          std::getline(in, r.error);
          if (!r.error.empty() && r.error[0] == ' ') r.error.erase(0, 1);
          done += size_t(o.tries - r.tries);
        }
      }
    }
    double now = elapsed();
    if (now - last_draw >= 0.1 || open == 0) {
      progress(done, total, now);
      last_draw = now;
    }
  }
  for (auto& c : children) {
    int status = 0;
    ::waitpid(c.pid, &status, 0);
  }
  std::fprintf(stderr, "\n");
  double secs = elapsed();

  ::mkdir(o.out.c_str(), 0755);
  bool wrote = true;
  for (auto& [name, body] : {std::pair<std::string, std::string>{"report.csv", report_csv(levels)},
                             std::pair<std::string, std::string>{"report.svg", report_svg(levels)}}) {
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
    return f.find("no action") != std::string::npos ? 0
           : f.find("stuck") != std::string::npos   ? 1
           : f.find("outside") != std::string::npos ? 2
           : f.find("target") != std::string::npos  ? 3
                                                    : 4;
  };
  std::stable_sort(failures.begin(), failures.end(),
                   [&](const std::string& a, const std::string& b) { return weight(a) < weight(b); });
  int meets = 0, winnable = 0, stuck = 0, attempts = 0, wins = 0;
  double max_jump = 0;
  int max_jump_at = 0;
  for (size_t i = 0; i < levels.size(); ++i) {
    meets += level_meets_targets(levels, i);
    winnable += levels[i].winnable;
    stuck += levels[i].stuck;
    attempts += levels[i].tries;
    wins += levels[i].wins;
    if (i > 0 && !chapter_start(levels[i].level)) {
      double j = std::fabs(levels[i].rate() - levels[i - 1].rate());
      if (j > max_jump) {
        max_jump = j;
        max_jump_at = levels[i].level;
      }
    }
  }
  auto mean_rate = [&](size_t from, size_t to) {
    double s = 0;
    size_t n = 0;
    for (size_t i = from; i < to && i < levels.size(); ++i, ++n) s += levels[i].rate();
    return n ? s / double(n) : 0.0;
  };
  size_t k = std::min<size_t>(10, levels.size());
  std::printf("playtest: levels %d-%d, %d tries each, seed %llu, %d jobs\n", o.first, o.last, o.tries,
              static_cast<unsigned long long>(o.seed), jobs);
  std::printf("  attempts: %d (%d won, %d stuck)\n", attempts, wins, stuck);
  std::printf("  levels winnable: %d/%zu\n", winnable, levels.size());
  std::printf("  win rate: first %zu levels %.0f%%, last %zu levels %.0f%% (targets about 70%% and 20%%)\n", k,
              mean_rate(0, k) * 100, k, mean_rate(levels.size() - k, levels.size()) * 100);
  std::printf("  largest jump between neighbours (not at a chapter start): %.0f points (level %d)\n", max_jump * 100,
              max_jump_at);
  std::printf("  levels meeting targets: %d/%zu\n", meets, levels.size());
  for (size_t i = 0; i < failures.size() && i < 20; ++i) std::printf("    %s\n", failures[i].c_str());
  if (failures.size() > 20) std::printf("    ... and %zu more\n", failures.size() - 20);
  std::printf("  report: %s/report.csv, %s/report.svg\n", o.out.c_str(), o.out.c_str());
  std::printf("  run time: %.1f s\n", secs);
  std::fflush(stdout);
  bool errors = false;
  for (auto& r : levels) errors = errors || !r.error.empty() || r.tries < o.tries;
  return wrote && !errors;
}

}  // namespace pf
