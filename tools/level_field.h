// The geometry of a level's field: where its pins, boards, rotating bars, moving clusters and
// houses stand, and the rule that keeps them apart: wherever the ball can go, it has room to pass
// between two things, or they touch.
//
// World: the field lies between the side walls at x = -8 .. 8. The ball swims at kSwimY; the pins
// fill kTopY .. kBottomY; the floor is at kFloorY. The goal is a mouth in the floor: the ground (a
// loss) covers the floor on both sides of it, and a ball that falls through the mouth meets the
// goal's trigger below the floor, where nothing can bring it back up to the ground.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/random.h"

namespace pf::levels {

constexpr double kHalfField = 8.0;   // inner field x = -8 .. 8
constexpr double kSwimY = 12.5;      // the ball swims here
constexpr double kTurnX = 7.75;      // the carrier's turn points (trigger centres)
constexpr double kTopY = 10.0;       // the first pin row
constexpr double kBottomY = -9.5;    // the last pin row
constexpr double kFloorY = -13.0;    // top of the floor
constexpr double kPaddleY = -11.4;   // paddle levels: the paddle's lane
constexpr double kPaddleTop = 0.15;  // the paddle's top above its centre (a bar 0.3 thick)
constexpr double kGoalTop = kFloorY - 0.8;  // top of the goal's trigger, under the floor's mouth
constexpr double kBallR = 0.45;
constexpr double kCameraSize = 17.5;  // half the visible height, world units
constexpr double kCameraY = -0.65;
constexpr double kHudBottom = 1146;  // the HUD band's lower edge, reference pixels from the bottom
constexpr double kPassage = 2 * kBallR + 0.2;  // free room the ball needs between two obstacles
constexpr double kPaddleWallGap = kPassage;  // the ball falls free between a paddle's end and a wall
constexpr double kBallScale = 19.0;  // the carrier sets the ball's scale to 19 at every wall
// How much of each picture its round body fills (the rest is fins, glow and shadow), so that what
// the player sees is the size of what the ball hits.
constexpr double kBallBody = 0.75, kPinBody = 0.625, kPegBody = 0.833;

// The generator's own random numbers: the same on every compiler.
struct Rng : SplitMix64 {
  explicit Rng(uint64_t seed) : SplitMix64(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  int below(int n) { return n <= 0 ? 0 : int(next() % uint64_t(n)); }
};

struct Pin {
  double x, y, r;
  std::string group = "";  // "" for Pins/, else the name of the shaking cluster or wheel it rides on
  int structure = 0;  // pins of one tight structure (a rim, a pin wall) may stand close together
  std::string material = "";  // "" for the pins' own; "bouncy" (a bumper) or "dead"
  bool prop = false;     // placed as a prop (a bumper of the props cell): later props keep clear of it
};
struct Board {  // a static slanted board (ramps, dividers), tagged pin
  double x, y, len, thick, angle;
  std::string material = "";  // "" for the pins' own; "bouncy" or "dead"
};
struct Spinner {  // a rotating bar
  double x, y, len, turn;
};
struct Cluster {  // a shaking or turning group of pins
  std::string name;
  double x, y;
  bool wheel;
  double turn;
};
struct House {
  double x, y;
};

struct Field {
  std::vector<Pin> pins;
  std::vector<Board> boards;
  std::vector<Spinner> spinners;
  std::vector<Cluster> clusters;
  std::vector<House> houses;
  bool goal_shakes = false;
  // Nothing stands lower than this: under it the ball needs room to reach the floor, or in paddle
  // levels the paddle's lane, without being caught between an obstacle and the paddle's rims.
  double lowest = kFloorY + kPassage;
  double fall = 1;  // gravity, in times the usual
  bool springy = false;  // the pins throw the ball back harder

  static double seg_dist(double px, double py, const Board& b) {
    double a = b.angle * 3.14159265358979 / 180.0;
    double dx = std::cos(a) * b.len / 2, dy = std::sin(a) * b.len / 2;
    double ax = b.x - dx, ay = b.y - dy, bx = b.x + dx, by = b.y + dy;
    double vx = bx - ax, vy = by - ay;
    double t = ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy);
    t = std::clamp(t, 0.0, 1.0);
    double cx = ax + t * vx - px, cy = ay + t * vy - py;
    return std::sqrt(cx * cx + cy * cy) - b.thick / 2;
  }
  // Room around a pin: the ball passes between it and anything else, or they touch.
  bool free_at(double x, double y, double r, int structure = 0) const {
    if (std::fabs(x) > kHalfField - r - kPassage) return false;
    if (y - r < lowest) return false;
    for (const Pin& p : pins) {
      if (structure != 0 && p.structure == structure) continue;
      double d = std::hypot(p.x - x, p.y - y) - p.r - r;
      if (d < kPassage) return false;
    }
    for (const Board& b : boards)
      if (seg_dist(x, y, b) - r < kPassage) return false;
    for (const Spinner& s : spinners)
      if (std::hypot(s.x - x, s.y - y) - s.len / 2 - r < kPassage) return false;
    for (const House& h : houses)
      if (std::fabs(h.x - x) < 1.0 + r + kPassage && std::fabs(h.y - y) < 0.8 + r + kPassage) return false;
    return true;
  }
  // A prop of this reach at (x, y) leaves the ball its passage to every board and every other prop.
  bool clear_of_props(double x, double y, double reach) const {
    for (const Board& b : boards)
      if (seg_dist(x, y, b) - reach < kPassage) return false;
    for (const Spinner& sp : spinners)
      if (std::hypot(sp.x - x, sp.y - y) - sp.len / 2 - reach < kPassage) return false;
    for (const House& h : houses)
      if (std::hypot(h.x - x, h.y - y) - 1.0 - reach < kPassage) return false;
    for (const Cluster& c : clusters)
      if (std::hypot(c.x - x, c.y - y) - (c.wheel ? 2.2 : 1.5) - reach < kPassage) return false;
    for (const Pin& p : pins)
      if (p.prop && std::hypot(p.x - x, p.y - y) - p.r - reach < kPassage) return false;
    return true;
  }
  // A new board keeps the ball's passage to every board and prop (pins are cleared round it).
  bool board_free(const Board& nb) const {
    auto ends = [](const Board& b, double& ax, double& ay, double& bx, double& by) {
      double a = b.angle * 3.14159265358979 / 180.0;
      double dx = std::cos(a) * b.len / 2, dy = std::sin(a) * b.len / 2;
      ax = b.x - dx, ay = b.y - dy, bx = b.x + dx, by = b.y + dy;
    };
    double ax, ay, bx, by;
    ends(nb, ax, ay, bx, by);
    for (const Board& b : boards) {
      double cx, cy, dx, dy;
      ends(b, cx, cy, dx, dy);
      double d = std::min({seg_dist(ax, ay, b), seg_dist(bx, by, b), seg_dist(cx, cy, nb), seg_dist(dx, dy, nb)});
      if (d - nb.thick / 2 < kPassage) return false;
    }
    for (const Spinner& sp : spinners)
      if (seg_dist(sp.x, sp.y, nb) - sp.len / 2 < kPassage) return false;
    for (const House& h : houses)
      if (seg_dist(h.x, h.y, nb) - 1.0 < kPassage) return false;
    for (const Cluster& c : clusters)
      if (seg_dist(c.x, c.y, nb) - (c.wheel ? 2.2 : 1.5) < kPassage) return false;
    return std::fabs(nb.x) + nb.len / 2 < kHalfField - kPassage + 0.5;
  }
  bool add(double x, double y, double r, const std::string& group = "") {
    if (!free_at(x, y, r)) return false;
    pins.push_back({x, y, r, group});
    return true;
  }
  // Pins of a tight structure (an umbrella, a wall of pins): they may stand close to each other,
  // and keep the ball's passage to everything else.
  int next_structure = 1;
  int new_structure() { return next_structure++; }
  bool add_tight(double x, double y, double r, int structure) {
    if (!free_at(x, y, r, structure)) return false;
    pins.push_back({x, y, r, "", structure});
    return true;
  }
  void clear_around(double x, double y, double radius) {
    pins.erase(std::remove_if(pins.begin(), pins.end(),
                              [&](const Pin& p) {
                                return p.group.empty() && !p.prop && std::hypot(p.x - x, p.y - y) < radius;
                              }),
               pins.end());
  }
};

inline double row_y(int i, int rows, double top = kTopY, double bottom = kBottomY) {
  return rows <= 1 ? (top + bottom) / 2 : top - (top - bottom) * i / (rows - 1);
}

// A row of pins across the field, every `gap`, shifted by `phase`.
inline void lattice_row(Field& f, double y, double gap, double phase, double r, double x0 = -kHalfField,
                        double x1 = kHalfField) {
  double start = x0 + std::fmod(phase + 10 * gap, gap);
  for (double x = start; x <= x1 + 1e-9; x += gap) f.add(x, y, r);
}

}  // namespace pf::levels
