// The layout families: each is one idea a player would name (a funnel, a staircase, a pyramid, a
// maze of bars...) and lays out the field of a level from its catalogue row: `rows` says how much
// of it there is, `gap` how far apart its pins stand, `pin_r` how big they are. Every family keeps
// to the field's rule (tools/level_field.h): the ball passes between two things or they touch, and
// nothing makes a notch or a ledge that could hold it.
#pragma once
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "tools/level_catalogue.h"
#include "tools/level_field.h"

namespace pf::levels {

constexpr double kPi = 3.14159265358979;

struct Lay {
  const LevelRow& row;
  Field& f;
  Rng& rng;
  double gap, r;
  int rows;
  double phase;
  double jitter(double a) { return rng.range(-a, a); }
  // A board from one end to the other.
  void board(double xa, double ya, double xb, double yb, double thick = 0.3, const std::string& material = "") {
    double len = std::hypot(xb - xa, yb - ya);
    f.boards.push_back({(xa + xb) / 2, (ya + yb) / 2, len, thick, std::atan2(yb - ya, xb - xa) * 180 / kPi, material});
  }
  // A roof: a round apex over two boards steep enough that nothing rests on them.
  bool roof(double cx, double y, double half, double slope = 0.7) {
    double drop = half * slope;
    if (std::fabs(cx) + half > kHalfField - kPassage) cx = (cx < 0 ? -1 : 1) * (kHalfField - kPassage - half);
    if (!f.free_at(cx, y - drop / 2, half + 0.2)) return false;
    int id = f.new_structure();
    f.add_tight(cx, y + 0.05, 0.3, id);
    double ang = std::atan2(drop, half) * 180 / kPi;
    double len = std::hypot(half, drop);
    f.boards.push_back({cx - half / 2, y - drop / 2, len, 0.25, ang});
    f.boards.push_back({cx + half / 2, y - drop / 2, len, 0.25, -ang});
    return true;
  }
  // A row of pins across the field (or between x0 and x1), every `g`, shifted by `ph`.
  void pins_row(double y, double g, double ph, double x0 = -kHalfField, double x1 = kHalfField) {
    lattice_row(f, y, g, ph, r, x0, x1);
  }
  // Loose pins wherever there is room: a staggered lattice that the family's shapes cut into.
  void fill(double top, double bottom, double g, int n) {
    for (int i = 0; i < n; ++i) {
      double dy = jitter(0.1);
      pins_row(row_y(i, n, top, bottom) + dy, g, phase + (i % 2) * g / 2);
    }
  }
};

// --- the first families: rows of pins ---

inline void lay_lattice(Lay& l) {
  double top = l.row.layout == "wheel" ? kTopY - 5 : kTopY;
  for (int i = 0; i < l.rows; ++i) {
    // One draw per statement: the order of a call's arguments differs between compilers.
    double dx = l.jitter(0.08), dy = l.jitter(0.1);
    lattice_row(l.f, row_y(i, l.rows, top) + dy, l.gap, l.phase + (i % 2) * l.gap / 2 + dx, l.r);
  }
  if (l.row.layout == "wheel") l.f.clusters.push_back({"wheel1", l.rng.range(-2, 2), kTopY - 1.8, true, 0});
}

inline void lay_grid(Lay& l) {
  for (int i = 0; i < l.rows; ++i) {
    double dx = l.jitter(0.15), dy = l.jitter(0.05);
    lattice_row(l.f, row_y(i, l.rows) + dy, l.gap, l.phase + dx, l.r);
  }
}

// A pyramid of pins from one apex, each row one pin wider: the ball is sent left or right at every
// row, and most balls end near the middle.
inline void lay_pyramid(Lay& l) {
  double cx = std::clamp(double(l.row.goal_x) * 0.4 + l.jitter(1.0), -3.0, 3.0);
  double dy = std::min(2.2, (kTopY - kBottomY) / std::max(1, l.rows - 1));
  for (int i = 0; i < l.rows; ++i) {
    double y = kTopY - 0.5 - i * dy;
    for (int k = 0; k <= i + 1; ++k) l.f.add(cx + (k - (i + 1) / 2.0) * l.gap, y, l.r);
  }
}

// Pins close together at the top and ever further apart lower down: an easy start and a loose end.
inline void lay_thinning(Lay& l) {
  for (int i = 0; i < l.rows; ++i) {
    double t = l.rows > 1 ? double(i) / (l.rows - 1) : 0;
    double g = l.gap * (0.8 + 1.3 * t);
    double y = kTopY - (kTopY - kBottomY) * (1 - (1 - t) * (1 - t)) + l.jitter(0.1);
    l.pins_row(y, g, l.phase + (i % 2) * g / 2);
  }
}

// A spiral of pins round the middle of the field.
inline void lay_spiral(Lay& l) {
  double cx = l.jitter(1.5), cy = 0.5 + l.jitter(1.0);
  double turn = l.rng.range(0, 2 * kPi);
  double dir = l.rng.uniform() < 0.5 ? -1 : 1;
  double a = 0.0, rad = 1.2;
  while (rad < 10.5) {
    double x = cx + rad * std::cos(turn + dir * a), y = cy + 1.35 * rad * std::sin(turn + dir * a);
    if (std::fabs(y) < 11 && std::fabs(x) < kHalfField) l.f.add(x, y, l.r);
    // The next pin along the curve, the curve opening by `gap` every turn.
    double step = l.gap * 0.8 / std::max(rad, 1.0);
    a += step;
    rad += l.gap * 0.55 * step / (2 * kPi) * 2.2;
  }
  l.fill(kTopY, kTopY - 1.0, l.gap * 1.4, 1);
}

// Rings of pins, each a hoop the ball glances off.
inline void lay_rings(Lay& l) {
  int n = std::max(3, l.rows / 2);
  for (int i = 0; i < n; ++i) {
    double y = row_y(i, n, kTopY - 2.0, kBottomY + 2.0);
    int per = (i % 2) ? 2 : 3;
    for (int k = 0; k < per; ++k) {
      double cx = -kHalfField + 2 * kHalfField * (k + 0.5) / per + l.jitter(0.4);
      double rot = l.rng.range(0, kPi);
      for (int a = 0; a < 6; ++a) l.f.add(cx + 1.6 * std::cos(rot + a * 2 * kPi / 6), y + 1.6 * std::sin(rot + a * 2 * kPi / 6), l.r);
    }
  }
  for (int i = 0; i < l.rows / 2; ++i) l.pins_row(row_y(i, l.rows / 2) + l.jitter(0.4), l.gap, l.phase + i * 0.7);
}

// Diamonds of four pins.
inline void lay_diamond(Lay& l) {
  int n = std::max(2, l.rows / 3);
  for (int i = 0; i < n; ++i) {
    double y = row_y(i, n, kTopY - 1.5, kBottomY + 1.5);
    int per = (i % 2) ? 3 : 2;
    for (int k = 0; k < per; ++k) {
      double cx = -kHalfField + 2 * kHalfField * (k + 0.5) / per + l.jitter(0.5);
      double s = 1.3 + l.rng.range(0, 0.3);
      l.f.add(cx, y + s, l.r);
      l.f.add(cx - s, y, l.r);
      l.f.add(cx + s, y, l.r);
      l.f.add(cx, y - s, l.r);
    }
  }
  for (int i = 0; i < l.rows / 2; ++i) l.pins_row(row_y(i, l.rows / 2) + l.jitter(0.3), l.gap, l.phase + i * l.gap / 2);
}

// --- boards: ramps, walls of other slopes ---

// Two boards from the walls down to a mouth, then pins.
inline void lay_funnel(Lay& l) {
  double mouth = std::clamp(double(l.row.goal_x) + l.jitter(1.5), -4.5, 4.5);
  double top = kTopY + 0.5, low = kTopY - 4.5;
  l.board(-kHalfField, top, mouth - 1.0, low);
  l.board(mouth + 1.0, low, kHalfField, top);
  for (int i = 0; i < l.rows; ++i) l.pins_row(row_y(i, l.rows, low - 2.0) + l.jitter(0.1), l.gap, l.phase + (i % 2) * l.gap / 2);
}

// An hourglass: the walls close in to a waist in the middle of the field and open out again.
inline void lay_hourglass(Lay& l) {
  double waist = std::clamp(double(l.row.goal_x) * 0.5 + l.jitter(1.5), -3.0, 3.0);
  double wy = 1.0 + l.jitter(1.0), half = 1.3;
  l.board(-kHalfField, wy + 5.0, waist - half, wy);
  l.board(waist + half, wy, kHalfField, wy + 5.0);
  l.board(waist - half - 0.15, wy - 0.4, -kHalfField, wy - 5.5);
  l.board(kHalfField, wy - 5.5, waist + half + 0.15, wy - 0.4);
  l.fill(kTopY, wy + 5.5, l.gap, 2);
  l.fill(wy - 3.0, kBottomY, l.gap, std::max(2, l.rows / 2));
}

// Slanted ramps from alternate walls; the ball runs down one and drops to the next.
inline void lay_zigzag(Lay& l) {
  int n = std::clamp(l.rows / 2, 2, 5);
  for (int i = 0; i < n; ++i) {
    double y = row_y(i, n, kTopY - 1.0, kBottomY + 2.0);
    double len = l.rng.range(5.0, 7.5);
    bool left = (i % 2) == 0;
    double ang = left ? -18 - l.rng.range(0, 10) : 18 + l.rng.range(0, 10);
    double hx = std::cos(ang * kPi / 180) * len / 2;
    double cx = left ? -kHalfField + hx : kHalfField - hx;
    l.f.boards.push_back({cx, y, len, 0.3, ang});
  }
  for (int i = 0; i < l.rows; ++i) l.pins_row(row_y(i, l.rows) + l.jitter(0.2), l.gap, l.phase + (i % 2) * l.gap / 2);
}

// A staircase of short steps going down across the field and back: the ball rolls off each step
// onto the next, and a flight turns where it meets a wall.
inline void lay_stairs(Lay& l) {
  double step = 2.6 + l.jitter(0.3), fall = 1.9, ang = 14;
  bool right = l.rng.uniform() < 0.5;
  double x = right ? -kHalfField : kHalfField, y = kTopY - 0.5;
  int steps = std::clamp(l.rows + 2, 5, 12);
  for (int i = 0; i < steps && y > kBottomY; ++i) {
    double dx = std::cos(ang * kPi / 180) * step, dy = std::sin(ang * kPi / 180) * step;
    double xb = right ? x + dx : x - dx;
    if (std::fabs(xb) > kHalfField - 2 * kPassage) {
      // The flight turns: the next step starts at the other side of this one, against no wall.
      right = !right;
      x = right ? -kHalfField : kHalfField;
      y -= fall * 0.6;
      continue;
    }
    l.board(x, y, xb, y - dy, 0.28);
    x = right ? xb - 0.4 : xb + 0.4;
    y -= dy + fall;
  }
  l.fill(kTopY, kBottomY, l.gap, l.rows + 2);
}

// Umbrellas: roofs of close pins that throw the ball to either side.
inline void lay_arcs(Lay& l) {
  int n = std::max(2, l.rows / 2);
  for (int i = 0; i < n; ++i) {
    double y = row_y(i, n, kTopY - 0.5, kBottomY + 1.5);
    int per = (i % 2) ? 2 : 3;
    for (int k = 0; k < per; ++k) {
      double cx = -kHalfField + (k + 0.5 + ((i % 2) ? 0.5 : 0)) * (2 * kHalfField / (per + ((i % 2) ? 1 : 0))) + l.jitter(0.6);
      l.roof(cx, y, 1.1 + l.rng.range(0, 0.4));
    }
    l.pins_row(y - 1.9, l.gap, l.phase + i * l.gap / 3);
  }
}

// A maze of short bars at alternating slants, the ball finding its way down between them.
inline void lay_maze(Lay& l) {
  int rows = std::clamp(l.rows + 2, 4, 10), cols = 4;
  double cw = 2 * kHalfField / cols;
  for (int i = 0; i < rows; ++i) {
    double y = row_y(i, rows, kTopY - 0.5, kBottomY + 0.5);
    for (int c = 0; c < cols; ++c) {
      if ((i + c) % 3 == 2) continue;  // an open cell now and then: the maze's ways through
      double cx = -kHalfField + (c + 0.5 + (i % 2) * 0.5) * cw + l.jitter(0.3);
      double ang = ((i + c) % 2 ? 1 : -1) * (22 + l.rng.range(0, 10));
      double len = cw * 0.62;
      // A bar's end stays two balls from a wall: a ball there falls by instead of into a notch.
      double reach = kHalfField - 2 * kPassage - len / 2;
      if (std::fabs(cx) > reach + 1.0) continue;
      cx = std::clamp(cx, -reach, reach);
      Board b{cx, y, len, 0.28, ang};
      if (l.f.board_free(b)) l.f.boards.push_back(b);
    }
  }
  l.fill(kTopY, kBottomY, l.gap, 2 * l.rows);
}

// Walls of pins with gaps at random heights; a few loose pins in the channels.
inline void lay_columns(Lay& l) {
  int ncol = std::clamp(int(std::round(2 * kHalfField / l.gap)) - 1, 2, 6);
  double w = 2 * kHalfField / (ncol + 1);
  for (int c = 1; c <= ncol; ++c) {
    double x = -kHalfField + c * w + l.jitter(0.2);
    double gap_y = l.rng.range(kBottomY + 3, kTopY - 4);
    double gap2_y = l.rng.range(kBottomY + 1, kTopY - 1);
    int id = l.f.new_structure();
    l.f.add_tight(x, kTopY - 2.0, l.r + 0.05, id);  // a round top, so nothing rests on it
    for (double y = kTopY - 2.0 - (2 * l.r + 0.15); y >= kBottomY + 0.5; y -= 2 * l.r + 0.15) {
      if (std::fabs(y - gap_y) < 0.9 || std::fabs(y - gap2_y) < 0.7) continue;
      l.f.add_tight(x, y, l.r, id);
    }
  }
  for (int i = 0; i < l.rows; ++i) {
    double y = row_y(i, l.rows, kTopY, kBottomY - 1.0);
    for (int c = 0; c <= ncol; ++c) l.f.add(-kHalfField + (c + 0.5) * w + l.jitter(0.3), y, l.r);
  }
}

// A divider from the middle of the field to the floor's height, pins on both sides.
inline void lay_split(Lay& l) {
  double sx = std::clamp(-double(l.row.goal_x) * 0.5 + l.jitter(1.0), -3.0, 3.0);
  l.f.add_tight(sx, kTopY - 3.8, 0.3, l.f.new_structure());  // a round top, so nothing rests on it
  l.f.boards.push_back({sx, (kTopY - 4.0 + kBottomY - 0.5) / 2, kTopY - 4.0 - (kBottomY - 0.5), 0.3, 90});
  for (int i = 0; i < l.rows; ++i) l.pins_row(row_y(i, l.rows) + l.jitter(0.1), l.gap, l.phase + (i % 2) * l.gap / 2);
}

// Channels that split and merge: a roof parts the ball into lanes between two dividers, and a
// funnel low in the field brings the lanes together again.
inline void lay_channels(Lay& l) {
  double cx = l.jitter(1.0);
  l.roof(cx, kTopY - 2.5, 2.4, 0.6);
  for (double side : {-1.0, 1.0}) {
    double x = cx + side * 3.6;
    l.f.add_tight(x, kTopY - 5.2, 0.3, l.f.new_structure());
    l.f.boards.push_back({x, kTopY - 8.6, 6.4, 0.3, 90});
  }
  double mouth = std::clamp(double(l.row.goal_x) + l.jitter(1.0), -4.0, 4.0);
  l.board(-kHalfField, kBottomY + 5.2, mouth - 1.2, kBottomY + 2.4);
  l.board(mouth + 1.2, kBottomY + 2.4, kHalfField, kBottomY + 5.2);
  l.fill(kTopY, kBottomY + 6.0, l.gap, l.rows);
  l.fill(kBottomY + 1.2, kBottomY, l.gap * 1.2, 1);
}

// Bins low in the field, dividers with round tops and a turning gate over every other bin.
inline void lay_bins(Lay& l) {
  int bins = 4;
  double w = 2 * kHalfField / bins, top = kBottomY + 3.6;
  for (int b = 1; b < bins; ++b) {
    double x = -kHalfField + b * w;
    l.f.add_tight(x, top, 0.3, l.f.new_structure());
    l.f.boards.push_back({x, (top + kBottomY - 0.6) / 2, top - (kBottomY - 0.6), 0.3, 90});
  }
  int first = l.rng.below(2);
  for (int b = first; b < bins; b += 2) {
    double x = -kHalfField + (b + 0.5) * w;
    double turn = (b % 2 ? -1 : 1) * (70 + l.rng.range(0, 40));
    l.f.spinners.push_back({x, top + 2.4, 2.6, turn});
  }
  l.fill(kTopY, top + 4.5, l.gap, std::max(3, l.rows - 2));
}

// Pins each under a bar that guards it from above: the ball reaches them only from the side.
inline void lay_guarded(Lay& l) {
  int n = std::clamp(l.rows, 4, 8);
  for (int i = 0; i < n; ++i) {
    double y = row_y(i, n, kTopY - 1.0, kBottomY + 1.0);
    int per = (i % 2) ? 3 : 4;
    for (int k = 0; k < per; ++k) {
      double x = -kHalfField + 2 * kHalfField * (k + 0.5) / per + l.jitter(0.4);
      if (!l.f.free_at(x, y + 0.5, 1.4)) continue;
      double ang = ((i + k) % 2 ? 1 : -1) * 28;
      l.f.pins.push_back({x, y, l.r});
      // The guard rests on the pin's top, so that nothing can slip in between.
      l.f.boards.push_back({x, y + l.r + 0.14, 1.9, 0.26, ang});
      // Its high end is round, so that a ball that comes down on it there rolls off.
      double ex = std::cos(ang * kPi / 180) * 0.95, ey = std::fabs(std::sin(ang * kPi / 180)) * 0.95;
      l.f.pins.push_back({x + (ang > 0 ? ex : -ex), y + l.r + 0.14 + ey, 0.16, "", 0});
    }
  }
  l.fill(kTopY, kBottomY, l.gap * 1.5, std::max(3, l.rows / 2));
}

// The goal behind obstacles: a wide roof over the goal's mouth, posts beside it, and pins that
// must throw the ball in from the side.
inline void lay_bunker(Lay& l) {
  double gx = l.row.goal_x;
  double half = std::clamp(double(l.row.goal_w) / 2 + 0.9, 1.6, 3.4);
  double y = kBottomY + 2.6;
  double cx = std::clamp(gx, -kHalfField + half + kPassage + 0.2, kHalfField - half - kPassage - 0.2);
  l.roof(cx, y, half, 0.45);
  l.fill(kTopY, y + 2.0, l.gap, l.rows);
  l.fill(y - 1.0, kBottomY, l.gap * 1.1, 2);
}

// Bumpers: big springy posts among sparse pins.
inline void lay_bumpers(Lay& l) {
  int n = std::clamp(l.rows, 4, 10);
  for (int i = 0; i < n; ++i) {
    double y = row_y(i, n, kTopY - 1.0, kBottomY + 1.5);
    int per = (i % 2) ? 2 : 3;
    for (int k = 0; k < per; ++k) {
      double x = -kHalfField + 2 * kHalfField * (k + 0.5) / per + l.jitter(0.8);
      if (l.f.free_at(x, y, 0.6)) l.f.pins.push_back({x, y, 0.6, "", 0, "bouncy"});
    }
  }
  l.fill(kTopY, kBottomY, l.gap * 1.4, l.rows);
}

inline void build_layout(const LevelRow& row, Field& f, Rng& rng) {
  Lay l{row, f, rng, row.gap, row.pin_r, row.rows, 0};
  l.phase = rng.range(0, row.gap);
  static const std::map<std::string, void (*)(Lay&)> kFamilies = {
      {"lattice", lay_lattice}, {"bars", lay_lattice},       {"shakers", lay_lattice},   {"wheel", lay_lattice},
      {"grid", lay_grid},       {"funnel", lay_funnel},      {"arcs", lay_arcs},         {"columns", lay_columns},
      {"split", lay_split},     {"diamond", lay_diamond},    {"zigzag", lay_zigzag},     {"rings", lay_rings},
      {"pyramid", lay_pyramid}, {"thinning", lay_thinning},  {"spiral", lay_spiral},     {"hourglass", lay_hourglass},
      {"stairs", lay_stairs},   {"maze", lay_maze},          {"channels", lay_channels}, {"bins", lay_bins},
      {"guarded", lay_guarded}, {"bunker", lay_bunker},      {"bumpers", lay_bumpers},
  };
  auto it = kFamilies.find(row.layout);
  if (it != kFamilies.end()) it->second(l);
}

}  // namespace pf::levels
