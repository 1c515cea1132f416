// Builds the scene of one level from its catalogue row: the field geometry of the row's layout
// family, the ball and its carrier, the goal, ground and walls, the scoreboard, the HUD and the
// end-of-level panels, the sound cues and the pop-up templates.
//
// World: the field lies between the side walls at x = -8 .. 8. The ball swims at kSwimY; the pins
// fill kTopY .. kBottomY; the floor is at kFloorY. The goal is a mouth in the floor: the ground (a
// loss) covers the floor on both sides of it, and a ball that falls through the mouth meets the
// goal's trigger below the floor, where nothing can bring it back up to the ground.
//
// Screen (720 x 1280 reference pixels): the camera (kCameraSize, centred at kCameraY) shows the
// field from the ball resting in the basin under the goal up to the swimming ball, between two
// bands that hold the canvas and nothing of the field:
//   1146..1280  the HUD: lives, score, best score, pause; the level's name
//      0..86    the Launch button (launcher levels) or the start hint (drop and paddle levels)
// The end panels and the pause panel open over the middle of the screen.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/random.h"
#include "tools/level_catalogue.h"

namespace pf::levels {

using ojson = nlohmann::ordered_json;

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

// Rounded to 1/1000 so that the files read well and do not depend on the last bit of a sum.
inline double r3(double v) {
  double r = std::round(v * 1000.0) / 1000.0;
  return r + 0.0;  // no "-0"
}
inline ojson xy(double x, double y) { return ojson::array({r3(x), r3(y)}); }
inline ojson xyz(double x, double y, double z) { return ojson::array({r3(x), r3(y), r3(z)}); }

// The generator's own random numbers: the same on every compiler.
struct Rng : SplitMix64 {
  explicit Rng(uint64_t seed) : SplitMix64(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  int below(int n) { return n <= 0 ? 0 : int(next() % uint64_t(n)); }
};

struct Pin {
  double x, y, r;
  std::string group;  // "" for Pins/, else the name of the shaking cluster or wheel it rides on
  int structure = 0;  // pins of one tight structure (a rim, a pin wall) may stand close together
};
struct Board {  // a static slanted board (ramps, dividers), tagged pin
  double x, y, len, thick, angle;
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
    if (std::fabs(x) > kHalfField - r - kPassage && std::fabs(x) < kHalfField + 1) return false;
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
                              [&](const Pin& p) { return p.group.empty() && std::hypot(p.x - x, p.y - y) < radius; }),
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

inline void build_layout(const LevelRow& row, Field& f, Rng& rng) {
  const std::string& L = row.layout;
  double gap = row.gap, r = row.pin_r;
  int rows = row.rows;
  double phase = rng.range(0, gap);
  auto jitter = [&](double a) { return rng.range(-a, a); };
  if (L == "lattice" || L == "bars" || L == "shakers" || L == "wheel") {
    double top = L == "wheel" ? kTopY - 5 : kTopY;
    for (int i = 0; i < rows; ++i) {
      // One draw per statement: the order of a call's arguments differs between compilers.
      double dx = jitter(0.08), dy = jitter(0.1);
      lattice_row(f, row_y(i, rows, top) + dy, gap, phase + (i % 2) * gap / 2 + dx, r);
    }
  } else if (L == "grid") {
    for (int i = 0; i < rows; ++i) {
      double dx = jitter(0.15), dy = jitter(0.05);
      lattice_row(f, row_y(i, rows) + dy, gap, phase + dx, r);
    }
  } else if (L == "funnel") {
    // Two boards from the walls down to a mouth above the goal, then a lattice.
    double mouth = std::clamp(double(row.goal_x) + jitter(1.5), -4.5, 4.5);
    double top = kTopY + 0.5, low = kTopY - 4.5;
    double half_mouth = 1.0;
    auto board = [&](double xa, double ya, double xb, double yb) {
      double len = std::hypot(xb - xa, yb - ya);
      f.boards.push_back({(xa + xb) / 2, (ya + yb) / 2, len, 0.3, std::atan2(yb - ya, xb - xa) * 180 / 3.14159265358979});
    };
    board(-kHalfField, top, mouth - half_mouth, low);
    board(mouth + half_mouth, low, kHalfField, top);
    for (int i = 0; i < rows; ++i)
      lattice_row(f, row_y(i, rows, low - 2.0) + jitter(0.1), gap, phase + (i % 2) * gap / 2, r);
  } else if (L == "arcs") {
    // Umbrellas: upward-bulging arcs of close pins that throw the ball to either side.
    int n = std::max(2, rows / 2);
    for (int i = 0; i < n; ++i) {
      double y = row_y(i, n, kTopY - 0.5, kBottomY + 1.5);
      int per = (i % 2) ? 2 : 3;
      for (int k = 0; k < per; ++k) {
        double cx = -kHalfField + (k + 0.5 + ((i % 2) ? 0.5 : 0)) * (2 * kHalfField / (per + ((i % 2) ? 1 : 0))) + jitter(0.6);
        // A roof: two boards steep enough that nothing rests on them, meeting under a round apex.
        double half = 1.1 + rng.range(0, 0.4), drop = half * 0.7;
        if (std::fabs(cx) + half > kHalfField - kPassage) cx = (cx < 0 ? -1 : 1) * (kHalfField - kPassage - half);
        if (!f.free_at(cx, y, half + 0.2)) continue;
        int id = f.new_structure();
        f.add_tight(cx, y + 0.05, 0.3, id);
        double ang = std::atan2(drop, half) * 180 / 3.14159265358979;
        double len = std::hypot(half, drop);
        f.boards.push_back({cx - half / 2, y - drop / 2, len, 0.25, ang});
        f.boards.push_back({cx + half / 2, y - drop / 2, len, 0.25, -ang});
      }
      // Single pins between the umbrellas.
      lattice_row(f, y - 1.9, gap, phase + i * gap / 3, r);
    }
  } else if (L == "columns") {
    // Walls of pins with gaps at random heights; a few loose pins in the channels.
    int ncol = std::clamp(int(std::round(2 * kHalfField / gap)) - 1, 2, 6);
    double w = 2 * kHalfField / (ncol + 1);
    for (int c = 1; c <= ncol; ++c) {
      double x = -kHalfField + c * w + jitter(0.2);
      double gap_y = rng.range(kBottomY + 3, kTopY - 4);
      double gap2_y = rng.range(kBottomY + 1, kTopY - 1);
      int id = f.new_structure();
      f.add_tight(x, kTopY - 2.0, r + 0.05, id);  // a round top, so nothing rests on it
      for (double y = kTopY - 2.0 - (2 * r + 0.15); y >= kBottomY + 0.5; y -= 2 * r + 0.15) {
        if (std::fabs(y - gap_y) < 0.9 || std::fabs(y - gap2_y) < 0.7) continue;
        f.add_tight(x, y, r, id);
      }
    }
    for (int i = 0; i < rows; ++i) {
      double y = row_y(i, rows, kTopY, kBottomY - 1.0);
      for (int c = 0; c <= ncol; ++c) f.add(-kHalfField + (c + 0.5) * w + jitter(0.3), y, r);
    }
  } else if (L == "split") {
    // A divider from the middle of the field to the floor's height, lattices on both sides.
    double sx = std::clamp(-double(row.goal_x) * 0.5 + jitter(1.0), -3.0, 3.0);
    f.add_tight(sx, kTopY - 3.8, 0.3, f.new_structure());  // a round top, so nothing rests on it
    f.boards.push_back({sx, (kTopY - 4.0 + kBottomY - 0.5) / 2, kTopY - 4.0 - (kBottomY - 0.5), 0.3, 90});
    for (int i = 0; i < rows; ++i) {
      double y = row_y(i, rows) + jitter(0.1);
      double ph = phase + (i % 2) * gap / 2;
      lattice_row(f, y, gap, ph, r);
    }
  } else if (L == "diamond") {
    int n = std::max(2, rows / 3);
    for (int i = 0; i < n; ++i) {
      double y = row_y(i, n, kTopY - 1.5, kBottomY + 1.5);
      int per = (i % 2) ? 3 : 2;
      for (int k = 0; k < per; ++k) {
        double cx = -kHalfField + 2 * kHalfField * (k + 0.5) / per + jitter(0.5);
        double s = 1.3 + rng.range(0, 0.3);
        f.add(cx, y + s, r);
        f.add(cx - s, y, r);
        f.add(cx + s, y, r);
        f.add(cx, y - s, r);
      }
    }
    for (int i = 0; i < rows / 2; ++i) lattice_row(f, row_y(i, rows / 2) + jitter(0.3), gap, phase + i * gap / 2, r);
  } else if (L == "zigzag") {
    // Slanted ramps from alternate walls; the ball runs down one and drops to the next.
    int n = std::clamp(rows / 2, 2, 5);
    for (int i = 0; i < n; ++i) {
      double y = row_y(i, n, kTopY - 1.0, kBottomY + 2.0);
      double len = rng.range(5.0, 7.5);
      bool left = (i % 2) == 0;
      double ang = left ? -18 - rng.range(0, 10) : 18 + rng.range(0, 10);
      double a = ang * 3.14159265358979 / 180;
      double hx = std::cos(a) * len / 2;
      double cx = left ? -kHalfField + hx : kHalfField - hx;
      f.boards.push_back({cx, y, len, 0.3, ang});
    }
    for (int i = 0; i < rows; ++i) lattice_row(f, row_y(i, rows) + jitter(0.2), gap, phase + (i % 2) * gap / 2, r);
  } else if (L == "rings") {
    int n = std::max(2, rows / 3);
    for (int i = 0; i < n; ++i) {
      double y = row_y(i, n, kTopY - 2.0, kBottomY + 2.0);
      int per = (i % 2) ? 2 : 3;
      for (int k = 0; k < per; ++k) {
        double cx = -kHalfField + 2 * kHalfField * (k + 0.5) / per + jitter(0.4);
        double rad = 1.6;
        int m = 6;
        double rot = rng.range(0, 3.14159265358979);
        for (int a = 0; a < m; ++a) f.add(cx + rad * std::cos(rot + a * 6.2831853 / m), y + rad * std::sin(rot + a * 6.2831853 / m), r);
      }
    }
    for (int i = 0; i < rows / 2; ++i) lattice_row(f, row_y(i, rows / 2) + jitter(0.4), gap, phase + i * 0.7, r);
  }
  if (L == "wheel") {
    // A wheel of pins turning above the lattice (its turn is in the props cell).
    f.clusters.push_back({"wheel1", rng.range(-2, 2), kTopY - 1.8, true, 0});
  }
}

// Draws places for a prop of this reach until one leaves the ball its passage to every board and
// prop (a house against a ramp makes a notch that holds the ball); false if none of a few does.
template <class Draw>
bool place(const Field& f, Rng& rng, double reach, Draw&& draw) {
  (void)rng;
  for (int attempt = 0; attempt < 12; ++attempt) {
    auto [x, y] = draw();
    if (f.clear_of_props(x, y, reach)) return true;
  }
  return false;
}

inline void build_props(const LevelRow& row, Field& f, Rng& rng) {
  for (auto& [name, value] : prop_items(row.props)) {
    if (name == "bars") {
      int n = std::atoi(value.c_str());
      size_t at = value.find('@');
      double turn = at == std::string::npos ? 90 : std::atof(value.c_str() + at + 1);
      for (int i = 0; i < n; ++i) {
        double x = 0, y = 0;
        if (!place(f, rng, 1.5 + 0.2, [&] {
              y = row_y(i, n, kTopY - 3.0, kBottomY + 3.0) + rng.range(-0.5, 0.5);
              x = (i % 2 ? 1 : -1) * rng.range(1.5, 4.5);
              return std::pair{x, y};
            }))
          continue;
        f.clear_around(x, y, 1.6 + kPassage + 0.3);
        f.spinners.push_back({x, y, 3.0, (i % 2 ? -turn : turn)});
      }
    } else if (name == "shake") {
      int n = std::atoi(value.c_str());
      for (int i = 0; i < n; ++i) {
        double x = 0, y = 0;
        if (!place(f, rng, 1.5 + 0.4, [&] {
              y = row_y(i, n, kTopY - 2.5, kBottomY + 4.5) + rng.range(-0.4, 0.4);
              x = (i % 2 ? 1 : -1) * rng.range(1.0, 4.5);
              return std::pair{x, y};
            }))
          continue;
        f.clear_around(x, y, 1.2 + kPassage + 0.6);
        std::string g = "shake" + std::to_string(i + 1);
        f.clusters.push_back({g, x, y, false, 0});
      }
    } else if (name == "house") {
      int n = std::atoi(value.c_str());
      for (int i = 0; i < n; ++i) {
        double x = 0, y = 0;
        if (!place(f, rng, 1.0, [&] {
              x = -kHalfField + 2 * kHalfField * (i + 0.5) / n + rng.range(-1, 1);
              y = kBottomY + 1.2 + rng.range(-0.3, 0.3);
              return std::pair{x, y};
            }))
          continue;
        f.clear_around(x, y, 1.0 + kPassage + 0.5);
        f.houses.push_back({x, y});
      }
    } else if (name == "lips") {
      f.goal_shakes = true;
    } else if (name == "fall") {
      f.fall = std::atof(value.c_str());
    } else if (name == "kick") {
      // Roofs low in the field, over the paddle's lane, spread evenly with the ball's passage
      // between them: a ball that lands on one is thrown to either side just before it reaches
      // the paddle, and the player has to read the throw.
      int n = std::atoi(value.c_str());
      const double half = 1.3, drop = half * 0.8;
      const double y = f.lowest + drop + 0.3;
      // Where the apexes may stand: a roof's low end stays two balls from a wall, so that the
      // ball rolling off it falls free rather than into a notch against the wall.
      const double span = 2 * (kHalfField - 2 * kPassage - half);
      for (int i = 0; i < n; ++i) {
        double jitter = rng.range(-0.2, 0.2);
        double cx = std::clamp(-span / 2 + (n == 1 ? span / 2 : span * i / (n - 1)) + jitter, -span / 2, span / 2);
        double ang = std::atan2(drop, half) * 180 / 3.14159265358979;
        double len = std::hypot(half, drop);
        Board left{cx - half / 2, y - drop / 2, len, 0.25, ang}, right{cx + half / 2, y - drop / 2, len, 0.25, -ang};
        if (!f.board_free(left) || !f.board_free(right)) continue;
        f.clear_around(cx, y - drop / 2, half + kPassage + 0.4);
        f.pins.push_back({cx, y + 0.05, 0.3, "", f.new_structure()});
        f.boards.push_back(left);
        f.boards.push_back(right);
      }
    }
  }
  // The pins of the clusters, relative to their centre; the field's pins keep clear of them.
  for (auto& c : f.clusters) {
    double reach = c.wheel ? 2.2 : 1.5;
    f.clear_around(c.x, c.y, reach + kPassage + row.pin_r + 0.2);
    if (c.wheel) {
      for (int a = 0; a < 6; ++a) {
        double t = a * 6.2831853 / 6;
        f.pins.push_back({std::cos(t) * 2.0, std::sin(t) * 2.0, row.pin_r, c.name});
      }
      f.pins.push_back({0, 0, row.pin_r + 0.1, c.name});
    } else {
      f.pins.push_back({-1.2, -0.6, row.pin_r, c.name});
      f.pins.push_back({1.2, -0.6, row.pin_r, c.name});
      f.pins.push_back({0, 0.9, row.pin_r, c.name});
    }
  }
}

// The points of the peg tags, in the ball's table order.
struct PegKind {
  char letter;
  const char* tag;
  const char* popup;
  const char* color;
};
inline const PegKind kPegKinds[] = {
    {'r', "red", "p10000", "#E53935"},   {'g', "green", "p15000", "#43A047"},  {'b', "blue", "p5000", "#1E88E5"},
    {'y', "yellow", "p50", "#FDD835"},   {'x', "bluered", "p100", "#8E24AA"},  {'s', "soorati", "p20000", "#F06292"},
    {'v', "banafsh", "p150", "#7E57C2"},
};
inline const PegKind* peg_kind(char c) {
  for (const auto& k : kPegKinds)
    if (k.letter == c) return &k;
  return nullptr;
}

inline std::string level_key(int n) { return "level" + std::to_string(n); }

inline ojson component(const char* type, ojson fields = ojson::object()) {
  ojson c = ojson::object();
  c["type"] = type;
  if (!fields.empty()) c["fields"] = std::move(fields);
  return c;
}

inline ojson text_obj(const char* name, double x, double y, double w, double h, const std::string& text,
                      double size, const char* align = nullptr) {
  ojson t = ojson::object();
  t["text"] = text;
  t["size"] = size;
  if (align) t["align"] = align;
  return ojson{{"name", name}, {"pos", xy(x, y)}, {"size", xy(w, h)}, {"text", t}};
}

struct Theme {
  const char* background;  // camera background
  const char* wall;
  const char* floor;
};
inline Theme theme_of(int chapter) {
  switch (chapter) {
    case 1: return {"#16324F", "#5C7C99", "#3E6B48"};
    case 2: return {"#3A1F4D", "#8A6AA8", "#6B4E3E"};
    default: return {"#4A1E1E", "#A86A5C", "#3E4A6B"};
  }
}

// One line: {"a": 1, "b": [1.0, 2.0]}.
inline std::string flat(const ojson& v) {
  if (v.is_object()) {
    std::string s = "{";
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!first) s += ", ";
      first = false;
      s += ojson(it.key()).dump() + ": " + flat(it.value());
    }
    return s + "}";
  }
  if (v.is_array()) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + flat(v[i]);
    return s + "]";
  }
  return v.dump();
}

// Compact JSON: a value that fits on a line stays on one line, larger ones break per member.
inline void pretty(const ojson& v, int indent, std::string& out) {
  std::string flat = levels::flat(v);
  if (!(v.is_object() || v.is_array()) || flat.size() + size_t(indent) <= 110) {
    out += flat;
    return;
  }
  std::string pad(size_t(indent) + 2, ' ');
  if (v.is_object()) {
    out += "{\n";
    size_t i = 0;
    for (auto it = v.begin(); it != v.end(); ++it, ++i) {
      out += pad;
      out += ojson(it.key()).dump();
      out += ": ";
      pretty(it.value(), indent + 2, out);
      if (i + 1 < v.size()) out += ",";
      out += "\n";
    }
    out += std::string(size_t(indent), ' ') + "}";
  } else {
    out += "[\n";
    for (size_t i = 0; i < v.size(); ++i) {
      out += pad;
      pretty(v[i], indent + 2, out);
      if (i + 1 < v.size()) out += ",";
      out += "\n";
    }
    out += std::string(size_t(indent), ' ') + "]";
  }
}

inline ojson level_scene(const LevelRow& row, int level_count) {
  Rng rng(uint64_t(row.level) * 1000003ull + 17);
  Field f;
  if (row.kind == "paddle") f.lowest = kPaddleY + kPaddleTop + kPassage;
  build_layout(row, f, rng);
  build_props(row, f, rng);
  const bool launcher = row.kind == "launcher";
  const bool paddle = row.kind == "paddle";
  const Theme th = theme_of(row.chapter);
  const double gx = row.goal_x, gw = row.goal_w;

  // Pegs: some of the field's loose pins become pegs of the row's mix.
  std::vector<std::pair<Pin, const PegKind*>> pegs;
  if (row.pegs != "-" && !row.pegs.empty()) {
    size_t colon = row.pegs.find(':');
    std::string mix = row.pegs.substr(0, colon);
    int count = colon == std::string::npos ? int(mix.size()) : std::atoi(row.pegs.c_str() + colon + 1);
    for (int i = 0; i < count; ++i) {
      std::vector<size_t> loose;
      for (size_t k = 0; k < f.pins.size(); ++k)
        if (f.pins[k].group.empty()) loose.push_back(k);
      if (loose.empty()) break;
      size_t k = loose[size_t(rng.below(int(loose.size())))];
      const PegKind* kind = peg_kind(mix[size_t(i) % mix.size()]);
      if (!kind) continue;
      pegs.emplace_back(f.pins[k], kind);
      f.pins.erase(f.pins.begin() + long(k));
    }
  }

  ojson scene = ojson::object();
  scene["scene"] = level_key(row.level);
  scene["music"] = "music";
  scene["click_sound"] = "button";
  if (f.fall != 1) scene["gravity"] = xy(0, -9.81 * f.fall);
  scene["materials"] = ojson{{"ball", {{"bounciness", 0.5}, {"friction", 0.2}}},
                             {"pin", {{"bounciness", 0.3}, {"friction", 0.1}}},
                             {"wall", {{"bounciness", 0.2}, {"friction", 0.1}}}};

  // --- templates ---
  ojson tpl = ojson::object();
  tpl["pin"] = ojson{{"name", "pin"}, {"tag", "pin"}, {"sprite", "pin"}, {"color", row.tint},
                     {"collider", {{"shape", "circle"}, {"radius", r3(row.pin_r)}, {"material", "pin"}}}};
  for (const auto& k : kPegKinds) {
    if (!launcher) break;
    std::string name = k.popup;
    // A pop-up pops in, rises and fades (popup), under the HUD band; destroy3 removes it later.
    tpl[name] = ojson{{"name", name},
                      {"sprite", "pop_" + name.substr(1)},
                      {"size", xy(3.0, 1.2)},
                      {"layer", 5},
                      {"components", ojson::array({component("destroy3"), component("popup", {{"ceiling", kHudBottom}})})}};
  }
  // Sound objects that remove themselves when their sound is over.
  tpl["snd_pin"] = ojson{{"name", "pin"}, {"sound", "pin"}, {"components", ojson::array({component("soundclip", {{"length", 0.5}})})}};
  tpl["snd_points"] =
      ojson{{"name", "points"}, {"sound", "points"}, {"components", ojson::array({component("soundclip", {{"length", 1}})})}};
  scene["templates"] = tpl;

  ojson objects = ojson::array();

  // --- camera and background ---
  // The whole field fits in the view, so the camera holds still: it follows a fixed mark at the
  // middle of the view. Following the ball itself would centre the view on the swimming
  // ball, which sits in the upper half, and hide the goal from the player while aiming.
  objects.push_back(ojson{{"name", "Main Camera"},
                          {"pos", xyz(0, kCameraY, -10)},
                          {"camera", {{"size", kCameraSize}, {"background", th.background}}},
                          {"components", ojson::array({component("CameraMovement", {{"player", "CameraMark"}})})}});
  objects.push_back(ojson{{"name", "CameraMark"}, {"pos", xy(0, kCameraY)}});
  objects.push_back(ojson{{"name", "Background"},
                          {"pos", xy(0, 6)},
                          {"sprite", row.bg},
                          {"size", xy(20, 48)},
                          {"layer", -10}});

  // --- walls: the carrier's turn points and the solid sides ---
  auto box = [](double w, double h, bool trigger, const char* material) {
    ojson c{{"shape", "box"}, {"size", xy(w, h)}};
    if (trigger) c["trigger"] = true;
    if (material) c["material"] = material;
    return c;
  };
  objects.push_back(ojson{
      {"name", "Walls"},
      {"children",
       ojson::array({
           ojson{{"name", "Left"}, {"tag", "divarechap"}, {"pos", xy(-kTurnX, kSwimY + 0.4)}, {"collider", box(0.3, 1.2, true, nullptr)}},
           ojson{{"name", "Right"}, {"tag", "divarerast"}, {"pos", xy(kTurnX, kSwimY + 0.4)}, {"collider", box(0.3, 1.2, true, nullptr)}},
           ojson{{"name", "SideL"}, {"pos", xy(-kHalfField - 0.25, 2)}, {"sprite", "wall"}, {"color", th.wall},
                 {"size", xy(0.5, 36)}, {"collider", box(0.5, 36, false, "wall")}},
           ojson{{"name", "SideR"}, {"pos", xy(kHalfField + 0.25, 2)}, {"sprite", "wall"}, {"color", th.wall},
                 {"size", xy(0.5, 36)}, {"collider", box(0.5, 36, false, "wall")}},
           ojson{{"name", "OuterL"}, {"pos", xy(-kHalfField - 3.25, 2)}, {"collider", box(0.5, 36, false, "wall")}},
           ojson{{"name", "OuterR"}, {"pos", xy(kHalfField + 3.25, 2)}, {"collider", box(0.5, 36, false, "wall")}},
           ojson{{"name", "Roof"}, {"pos", xy(0, kSwimY + 4.5)}, {"sprite", "wall"}, {"color", th.wall},
                 {"size", xy(2 * kHalfField + 1, 0.5)}, {"collider", box(2 * kHalfField + 1, 0.5, false, "wall")}},
       })}});

  // --- sound cues ---
  // Before the ball, so that the cues' frame step comes first: a waiting ball clears the pin cue
  // in its own step, and a pin hit in the last physics step (or a wind press) is heard only if
  // the cues read it before that. Each copy of the waiting cue goes when its sound is over; the
  // placed one stays for the next copies.
  objects.push_back(ojson{{"name", "Sound"},
                          {"components", ojson::array({component("audiobutton", {{"au", "snd_pin"},
                                                                                 {"emtiaz", "snd_points"},
                                                                                 {"singing", "Sound/singing"},
                                                                                 {"women", 1.5}})})},
                          {"children", ojson::array({ojson{{"name", "singing"}, {"sound", "singing"},
                                                           {"components", ojson::array({component("soundclip", {{"length", 1.2}, {"copies", true}})})}}})}});

  // --- the ball ---
  double start_x = rng.range(-3, 3);
  ojson ball_fields{{"ss", "Ball"}, {"women", "women"}, {"sec", r3(row.sec)}, {"pins", "ball_hit"}, {"lover", "ball_love"}};
  ojson ball_components = ojson::array();
  if (launcher) {
    ball_fields["zz7"] = 2;
    for (const auto& k : kPegKinds) ball_fields[k.popup] = k.popup;
    ball_components.push_back(component("bounciess22", ball_fields));
  } else {
    ball_components.push_back(component("bounciess2", ball_fields));
  }
  ball_components.push_back(component("movingfish", {{"z", r3(row.z)}}));
  // R plays again at once; in the goal, a tap skips the rest of the wait.
  ball_components.push_back(component("quickend", {{"thislevel", level_key(row.level)}, {"skip", "Canvas/Skip"}, {"sec", r3(row.sec)}}));
  // A ball that comes to balance on a pin top hops off it; in the goal it is left alone.
  ball_components.push_back(component("nudge", {{"below", r3(kGoalTop)}}));
  double facing = row.z > 0 ? -kBallScale : kBallScale;
  ojson ball{{"name", "Ball"},
             {"pos", xy(start_x, kSwimY)},
             {"scale", xyz(facing, kBallScale, 0)},
             {"sprite", "ball"},
             {"size", xy(2 * kBallR / kBallBody / kBallScale, 2 * kBallR / kBallBody / kBallScale)},
             {"layer", 3},
             {"body", {{"type", "kinematic"}, {"bullet", true}, {"sleep", false}}},
             {"collider", {{"shape", "circle"}, {"radius", r3(kBallR)}, {"material", "ball"}}},
             {"components", ball_components}};
  // Where houses stand, the ball carries the love that changes a house's picture when it bumps
  // into one (a house answers collisions, and the goal is a trigger).
  if (!f.houses.empty()) ball["tag"] = "love";
  if (paddle) {
    // The paddle's target: a small trigger under the ball, so that only a paddle below it catches.
    // The ball does not roll here: a rolling ball would carry its target round to its top and lie
    // on the paddle uncaught.
    ball["body"]["fixed_rotation"] = true;
    ball["children"] = ojson::array({ojson{{"name", "Catch"}, {"tag", "sa7"},
                                            {"collider", {{"shape", "circle"}, {"radius", 0.2}, {"offset", xy(0, -0.5)}, {"trigger", true}}}}});
  }
  objects.push_back(ball);

  // --- pins and pegs ---
  ojson pins = ojson::array();
  int n = 0;
  for (const Pin& p : f.pins)
    if (p.group.empty()) {
      ojson o{{"template", "pin"}, {"name", "p" + std::to_string(++n)}, {"pos", xy(p.x, p.y)}, {"size", xy(2 * p.r / kPinBody, 2 * p.r / kPinBody)}};
      if (std::fabs(p.r - row.pin_r) > 1e-6)
        o["collider"] = ojson{{"shape", "circle"}, {"radius", r3(p.r)}, {"material", "pin"}};
      pins.push_back(o);
    }
  int bn = 0;
  for (const Board& b : f.boards)
    pins.push_back(ojson{{"name", "board" + std::to_string(++bn)}, {"tag", "pin"}, {"pos", xy(b.x, b.y)}, {"rot", r3(b.angle)},
                         {"sprite", "bar"}, {"color", row.tint}, {"size", xy(b.len, b.thick)},
                         {"collider", box(b.len, b.thick, false, "pin")}});
  for (const Cluster& c : f.clusters) {
    ojson kids = ojson::array();
    int k = 0;
    for (const Pin& p : f.pins)
      if (p.group == c.name)
        kids.push_back(ojson{{"template", "pin"}, {"name", "p" + std::to_string(++k)}, {"pos", xy(p.x, p.y)},
                             {"size", xy(2 * p.r / kPinBody, 2 * p.r / kPinBody)}});
    ojson comps = ojson::array();
    if (c.wheel) comps.push_back(component("rotaratecs", {{"turn", r3(c.turn)}}));
    else comps.push_back(component("larzesh"));
    // A shaking cluster is tilted, so that its shake also lifts: nothing can sit still on it.
    ojson cluster{{"name", c.name}, {"pos", xy(c.x, c.y)}};
    if (!c.wheel) cluster["rot"] = c.x < 0 ? 35 : -35;
    cluster["body"] = ojson{{"type", "kinematic"}};
    cluster["components"] = comps;
    cluster["children"] = kids;
    pins.push_back(cluster);
  }
  objects.push_back(ojson{{"name", "Pins"}, {"children", pins}});
  if (!pegs.empty()) {
    ojson list = ojson::array();
    int k = 0;
    for (auto& [p, kind] : pegs)
      list.push_back(ojson{{"name", std::string(kind->tag) + std::to_string(++k)}, {"tag", kind->tag}, {"pos", xy(p.x, p.y)},
                           {"sprite", std::string("peg_") + kind->tag}, {"size", xy((2 * p.r + 0.1) / kPegBody, (2 * p.r + 0.1) / kPegBody)},
                           {"collider", {{"shape", "circle"}, {"radius", r3(p.r + 0.05)}, {"material", "pin"}}},
                           {"components", ojson::array({component("pegflash")})}});
    objects.push_back(ojson{{"name", "Pegs"}, {"children", list}});
  }

  // --- props: rotating bars and houses ---
  if (!f.spinners.empty() || !f.houses.empty()) {
    ojson props = ojson::array();
    int k = 0;
    for (const Spinner& s : f.spinners)
      props.push_back(ojson{{"name", "bar" + std::to_string(++k)}, {"tag", "pin"}, {"pos", xy(s.x, s.y)}, {"sprite", "bar"},
                            {"color", row.tint}, {"size", xy(s.len, 0.3)}, {"body", {{"type", "kinematic"}}},
                            {"collider", box(s.len, 0.3, false, "pin")},
                            {"components", ojson::array({component("rotaratecs", {{"turn", r3(s.turn)}})})}});
    k = 0;
    for (const House& h : f.houses) {
      std::string name = "house" + std::to_string(++k);
      props.push_back(ojson{{"name", name}, {"tag", "pin"}, {"pos", xy(h.x, h.y)}, {"sprite", "house"}, {"size", xy(2.0, 1.6)},
                            {"collider", {{"shape", "circle"}, {"radius", 0.8}, {"material", "wall"}}},
                            {"components", ojson::array({component("house", {{"ss", "Props/" + name}, {"lover", "house_love"}})})}});
    }
    objects.push_back(ojson{{"name", "Props"}, {"children", props}});
  }

  // --- the floor with the goal's mouth, the ground on both sides of it, the goal and its basin ---
  double left_end = gx - gw / 2, right_end = gx + gw / 2;
  ojson floor_parts = ojson::array();
  ojson ground_colliders = ojson::array();
  auto strip = [&](const char* name, double x0, double x1) {
    if (x1 - x0 < 0.05) return;
    floor_parts.push_back(ojson{{"name", name}, {"pos", xy((x0 + x1) / 2, kFloorY - 0.25)}, {"size", xy(x1 - x0, 0.5)},
                                {"sprite", "ground"}, {"color", th.floor}, {"collider", box(x1 - x0, 0.5, false, "wall")}});
    ojson c = box(x1 - x0, 0.3, true, nullptr);
    c["offset"] = xy((x0 + x1) / 2, 0);
    ground_colliders.push_back(c);
  };
  // The floor and the ground reach under the outer walls: a ball squeezed out of the field (a
  // paddle can push it through a side wall) lands on the ground too.
  strip("L", -kHalfField - 3, left_end);
  strip("R", right_end, kHalfField + 3);
  objects.push_back(ojson{{"name", "Floor"}, {"children", floor_parts}});
  objects.push_back(ojson{{"name", "Ground"}, {"tag", "zamin"}, {"pos", xy(0, kFloorY + 0.15)}, {"colliders", ground_colliders}});
  ojson goal{{"name", "Goal"}, {"tag", "love"}, {"pos", xy(gx, kGoalTop - 0.5)}, {"size", xy(gw, 1)}, {"sprite", "goal"},
             {"collider", box(gw + 1.0, 1, true, nullptr)}};
  if (f.goal_shakes) goal["components"] = ojson::array({component("larzesh")});
  objects.push_back(goal);
  // A launched ball becomes dynamic again after the goal: the basin under the goal holds it.
  double bw = gw + 1.6;
  objects.push_back(ojson{{"name", "Basin"}, {"pos", xy(gx, kFloorY - 2.6)},
                          {"children", ojson::array({ojson{{"name", "Bottom"}, {"collider", box(bw, 0.3, false, "wall")}},
                                                     ojson{{"name", "L"}, {"pos", xy(-bw / 2, 0.9)}, {"collider", box(0.2, 2, false, "wall")}},
                                                     ojson{{"name", "R"}, {"pos", xy(bw / 2, 0.9)}, {"collider", box(0.2, 2, false, "wall")}}})}});
  // Rims at the mouth's edges, so that a ball that grazes an edge bounces off it.
  ojson rims = ojson::array();
  if (left_end > -kHalfField + 0.2)
    rims.push_back(ojson{{"template", "pin"}, {"name", "rimL"}, {"pos", xy(left_end, kFloorY + 0.05)}, {"size", xy(0.3, 0.3)},
                         {"collider", {{"shape", "circle"}, {"radius", 0.15}, {"material", "pin"}}}});
  if (right_end < kHalfField - 0.2)
    rims.push_back(ojson{{"template", "pin"}, {"name", "rimR"}, {"pos", xy(right_end, kFloorY + 0.05)}, {"size", xy(0.3, 0.3)},
                         {"collider", {{"shape", "circle"}, {"radius", 0.15}, {"material", "pin"}}}});
  if (f.goal_shakes)
    for (auto& rim : rims) rim["components"] = ojson::array({component("larzesh")});
  if (!rims.empty()) objects.push_back(ojson{{"name", "Rims"}, {"children", rims}});
  double women_x = right_end + 0.9 < kHalfField - 0.5 ? right_end + 0.9 : left_end - 0.9;
  objects.push_back(ojson{{"name", "women"}, {"pos", xy(women_x, kFloorY + 0.8)}, {"size", xy(0.8, 0.8)}, {"sprite", "heart"},
                          {"layer", 2}});

  // --- the paddle: a bar; the ball that lands on it anywhere is caught ---
  if (paddle) {
    double w = row.paddle_w;
    objects.push_back(ojson{
        {"name", "Paddle"},
        {"pos", xy(0, kPaddleY)},
        {"size", xy(w, 0.4)},
        {"sprite", "paddle"},
        {"color", row.tint},
        {"layer", 2},
        {"body", {{"type", "kinematic"}}},
        {"collider", box(w, 2 * kPaddleTop, false, "wall")},
        // The paddle's ends stop short of the walls by the ball's passage, so that it never
        // squeezes the ball against a wall: a ball there falls by.
        {"components", ojson::array({component("DragFingerMove", {{"moveSpeed", r3(row.gain)},
                                                                  {"z", r3(row.wobble)},
                                                                  {"left", r3(-kHalfField + kPaddleWallGap + w / 2)},
                                                                  {"right", r3(kHalfField - kPaddleWallGap - w / 2)}})})}});
  }

  // --- the canvas: HUD, pause button and panel, launch button, end-of-level panels ---
  const std::string here = level_key(row.level);
  int next = row.level < level_count ? row.level + 1 : row.level;
  auto button = [](const char* name, double x, double y, double w, double h, const char* sprite, const char* color,
                   const char* type, const char* op) {
    return ojson{{"name", name}, {"pos", xy(x, y)}, {"size", xy(w, h)}, {"sprite", sprite}, {"color", color},
                 {"button", {{"ops", ojson::array({ojson::array({type, op})})}}}};
  };
  // A number the scoreboard writes: one line, drawn smaller when a long value does not fit.
  auto number = [](const char* name, double x, double y, double w, double h, double size, const char* align = nullptr) {
    ojson t = text_obj(name, x, y, w, h, "0", size, align);
    t["text"]["one_line"] = true;
    return t;
  };
  auto caption = [](const char* name, double x, double y, double w, double h, const char* words, double size) {
    ojson t = text_obj(name, x, y, w, h, words, size);
    t["text"]["bold"] = false;
    t["text"]["color"] = "#DDE6F5";
    return t;
  };
  ojson canvas = ojson::array();
  // The HUD band: lives | score | best | pause, the level's name under the score.
  canvas.push_back(caption("LivesLabel", 75, 1258, 120, 28, "Lives", 20));
  canvas.push_back(number("heart", 75, 1220, 120, 46, 36));
  canvas.push_back(number("score", 300, 1226, 300, 62, 48));
  canvas.push_back(caption("BestLabel", 533, 1258, 146, 28, "Best", 20));
  canvas.push_back(number("best", 533, 1220, 146, 46, 30));
  canvas.push_back(text_obj("level", 300, 1166, 300, 36, "Level " + std::to_string(row.level), 26));
  // The pause button: Escape presses it, and so does the window when it loses focus.
  ojson pause = button("Pause", 660, 1215, 84, 84, "button_round", "#4F8BE0", "menu", "pause");
  pause["button"]["pause"] = true;
  pause["children"] = ojson::array({ojson{{"name", "Icon"}, {"pos", xy(0, 4)}, {"size", xy(60, 60)}, {"sprite", "icon_pause"}}});
  canvas.push_back(pause);
  ojson resume = button("Resume", 0, 70, 320, 100, "button", "#5BC46A", "menu", "play");
  resume["text"] = ojson{{"text", "Resume"}, {"size", 40}};
  resume["button"]["back"] = true;     // Escape resumes
  resume["button"]["primary"] = true;  // the focus ring starts on it
  // Back to the hub, the way the end panels' hub button goes.
  ojson levels = button("Levels", 0, -45, 320, 90, "button", "#4F8BE0", "mainorrestlevel", "mainnnlevel2");
  levels["text"] = ojson{{"text", "Levels"}, {"size", 36}};
  // The music button is the picture the switch swaps, on a round backing.
  ojson music{{"name", "Music"}, {"pos", xy(0, 4)}, {"size", xy(68, 68)}, {"sprite", "icon_music_on"},
              {"button", {{"ops", ojson::array({ojson::array({"Uimanagertolvistar", "musicbtnon1"})})}}}};
  ojson music_back{{"name", "MusicBack"}, {"pos", xy(-80, -160)}, {"size", xy(96, 96)}, {"sprite", "button_round"}, {"color", "#7A5BD6"},
                   {"children", ojson::array({music})}};
  // Beside it the sound effects switch (effectsswitch swaps its picture).
  ojson effects{{"name", "Effects"}, {"pos", xy(0, 4)}, {"size", xy(68, 68)}, {"sprite", "icon_sound_on"},
                {"button", {{"ops", ojson::array({ojson::array({"effectsswitch", "toggle"})})}}}};
  ojson effects_back{{"name", "EffectsBack"}, {"pos", xy(80, -160)}, {"size", xy(96, 96)}, {"sprite", "button_round"}, {"color", "#3FA7A0"},
                     {"children", ojson::array({effects})}};
  // Hidden until paused (its mainorrestlevel would freeze the level if it started at load); while
  // shown it takes every press, so nothing under it is pressed for when play resumes.
  canvas.push_back(ojson{{"name", "PausePanel"}, {"active", false}, {"modal", true}, {"pos", xy(360, 640)},
                         {"size", xy(520, 560)}, {"sprite", "panel_dark"},
                         {"components", ojson::array({component("mainorrestlevel", {{"thislevel", here}})})},
                         {"children", ojson::array({text_obj("Title", 0, 190, 400, 80, "Paused", 48), resume, levels, music_back,
                                                    caption("MusicLabel", -80, -228, 140, 26, "Music", 22), effects_back,
                                                    caption("EffectsLabel", 80, -228, 140, 26, "Sounds", 22)})}});
  if (launcher) {
    ojson launch = button("Launch", 360, 42, 300, 72, "button", "#F08A24", "bounciess22", "shooti");
    launch["text"] = ojson{{"text", "Launch"}, {"size", 36}};
    launch["button"]["primary"] = true;  // Space, Enter and the gamepad's A launch
    canvas.push_back(launch);
  } else {
    // What to do, in the Launch button's place; it fades at the first touch.
    ojson hint = caption("Hint", 360, 44, 680, 50, paddle ? "Drop the ball, then steer the paddle under it" : "Touch to stop the ball, lift to drop it", 26);
    hint["text"]["color"] = "#FFFFFF";
    hint["components"] = ojson::array({component("starthint")});
    canvas.push_back(hint);
  }
  // The end-of-level panels start hidden; shown, they freeze the level and offer the way out.
  // The win panel holds the stars above the two numbers; the game-over panel only the numbers.
  auto panel = [&](const char* name, const char* title, bool won) {
    double half = won ? 320 : 225;  // half the panel's height
    double y = won ? -8 : 62;       // the score's line; the rest hangs from it
    ojson kids = ojson::array();
    kids.push_back(text_obj("title", 0, half - 70, 480, 64, title, 46));
    if (won) {
      // Each star sits on an empty slot, so that a one-star win shows what was missed.
      auto slot = [](int k, double x, double y, double size) {
        std::string n = std::to_string(k);
        return ojson{{"name", "slot" + n}, {"pos", xy(x, y)}, {"size", xy(size, size)}, {"sprite", "star_empty"},
                     {"children", ojson::array({ojson{{"name", "star" + n}, {"active", false}, {"size", xy(size, size)}, {"sprite", "star"}}})}};
      };
      kids.push_back(slot(1, -150, 138, 100));
      kids.push_back(slot(2, 0, 150, 120));
      kids.push_back(slot(3, 150, 138, 100));
      ojson best = text_obj("NewBest", 0, 66, 300, 32, "New best!", 26);
      best["active"] = false;
      best["text"]["color"] = "#FFD54A";
      kids.push_back(best);
    }
    kids.push_back(caption("scoreLabel", 0, y + 40, 300, 26, "Score", 22));
    kids.push_back(number("score", 0, y, 400, 52, 44));
    kids.push_back(caption("bestLabel", 0, y - 42, 300, 26, "Best", 22));
    kids.push_back(number("best", 0, y - 78, 400, 44, 32));
    double by = -half + 88;
    // A won level also offers the level that the win opened (after the last level: the hub),
    // and the run behind its record to watch; the record that fell is said above the buttons.
    double bw = won ? 114 : 220, bx = won ? 189 : 130;
    double label = won ? 24 : 34;
    if (won) {
      ojson record = caption("Record", 0, -146, 500, 34, "", 26);
      record["text"]["color"] = "#FFD54A";
      kids.push_back(record);
    }
    ojson home = button("Home", -bx, by, bw, 90, "button", "#4F8BE0", "mainorrestlevel", "mainnnlevel2");
    home["text"] = ojson{{"text", "Levels"}, {"size", label}};
    ojson again = button("Again", won ? -63 : bx, by, bw, 90, "button", "#5BC46A", "mainorrestlevel", "resetlevel_1_100000");
    again["text"] = ojson{{"text", "Again"}, {"size", label}};
    if (!won) again["button"]["primary"] = true;  // the focus ring starts on the way on
    kids.push_back(home);
    kids.push_back(again);
    if (won) {
      ojson watch = button("Watch", 63, by, bw, 90, "button", "#7A5BD6", "levelrecords", "watchrun");
      watch["text"] = ojson{{"text", "Watch"}, {"size", label}};
      watch["active"] = false;
      kids.push_back(watch);
      ojson next_button = button("Next", bx, by, bw, 90, "button", "#F08A24", "mainorrestlevel", "nextlevel2");
      next_button["text"] = ojson{{"text", "Next"}, {"size", label}};
      next_button["button"]["primary"] = true;
      kids.push_back(next_button);
    }
    // Sound objects: each plays when its panel shows.
    kids.push_back(ojson{{"name", won ? "Fanfare" : "Sigh"}, {"sound", won ? "win" : "lose"}});
    if (!won) kids.push_back(ojson{{"name", "advert"}, {"components", ojson::array({component("AdS2")})}});
    ojson way_out{{"thislevel", here}};
    if (won) way_out["nextlevel"] = row.level < level_count ? level_key(row.level + 1) : "main_level";
    return ojson{{"name", name},
                 {"active", false},
                 {"modal", true},
                 {"pos", xy(360, 640)},
                 {"size", xy(560, 2 * half)},
                 {"sprite", "panel_dark"},
                 {"components", ojson::array({component("mainorrestlevel", way_out)})},
                 {"children", kids}};
  };
  // Shown while the ball waits in the goal: a tap anywhere skips the rest of the wait.
  ojson skip_hint = caption("Hint", 0, -560, 400, 34, "Tap to skip", 24);
  canvas.push_back(ojson{{"name", "Skip"}, {"active", false}, {"modal", true}, {"pos", xy(360, 640)}, {"size", xy(720, 1280)},
                         {"button", {{"ops", ojson::array({ojson::array({"quickend", "skipwait"})})}}},
                         {"children", ojson::array({skip_hint})}});
  // Shown while a kept run plays back.
  ojson watching = caption("Watching", 360, 1110, 600, 34, "Replay: tap or Escape to leave", 24);
  watching["active"] = false;
  watching["text"]["color"] = "#FFD54A";
  canvas.push_back(watching);
  canvas.push_back(panel("winner", "Level complete!", true));
  canvas.push_back(panel("gameover", "Game over", false));
  objects.push_back(ojson{{"name", "Canvas"}, {"ui", true}, {"children", canvas}});

  // --- the scoreboard, the completion key, pause and music ---
  objects.push_back(ojson{
      {"name", "GameManager"},
      {"components",
       ojson::array({component("UIManager", {{"heart_text", "Canvas/heart"},
                                             {"score_text", "Canvas/score"},
                                             {"score_text2", "Canvas/winner/score"},
                                             {"score_text_over", "Canvas/gameover/score"},
                                             {"Highscore_text", "Canvas/best"},
                                             {"Highscore_text_7", "Canvas/winner/best"},
                                             {"Highscore_over", "Canvas/gameover/best"},
                                             {"gameover", "Canvas/gameover"},
                                             {"winner", "Canvas/winner"},
                                             {"star1", "Canvas/winner/slot1/star1"},
                                             {"star2", "Canvas/winner/slot2/star2"},
                                             {"star3", "Canvas/winner/slot3/star3"},
                                             {"nextlevel", level_key(next)},
                                             {"thislevel", here}}),
                     component("levels_controller", {{"nextlevel", level_key(next)}}),
                     component("menu", {{"pausebtn", "Canvas/Pause"}, {"Playbtn", "Canvas/PausePanel/Resume"}, {"panel", "Canvas/PausePanel"}}),
                     component("endpause", {{"pausebtn", "Canvas/Pause"}, {"winner", "Canvas/winner"}, {"gameover", "Canvas/gameover"}}),
                     component("Uimanagertolvistar",
                               {{"musicbtn1", "Canvas/PausePanel/MusicBack/Music"}, {"music1", "icon_music_on"}, {"music2", "icon_music_off"}}),
                     component("effectsswitch",
                               {{"button", "Canvas/PausePanel/EffectsBack/Effects"}, {"on", "icon_sound_on"}, {"off", "icon_sound_off"}}),
                     component("levelrecords", {{"level", row.level},
                                                {"scores", launcher},
                                                {"ball", "Ball"},
                                                {"record", "Canvas/winner/Record"},
                                                {"watch", "Canvas/winner/Watch"},
                                                {"watching", "Canvas/Watching"}}),
                     component("levelstars", {{"level", row.level},
                                              {"winner", "Canvas/winner"},
                                              {"star1", "Canvas/winner/slot1/star1"},
                                              {"star2", "Canvas/winner/slot2/star2"},
                                              {"star3", "Canvas/winner/slot3/star3"},
                                              {"newbest", "Canvas/winner/NewBest"}})})}});
  scene["objects"] = objects;
  return scene;
}

inline std::string scene_text(const ojson& scene) {
  std::string out;
  pretty(scene, 0, out);
  out += "\n";
  return out;
}

}  // namespace pf::levels
