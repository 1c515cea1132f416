// The layout families: each lays out the field of a level from its catalogue row.
#pragma once
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/level_catalogue.h"
#include "tools/level_field.h"

namespace pf::levels {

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

}  // namespace pf::levels
