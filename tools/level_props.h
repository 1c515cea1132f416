// The props of a level's row (rotating bars, shaking clusters, houses, shaking lips, roofs over
// a paddle's lane, a heavier fall), placed where they leave the ball its passage.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>

#include "tools/level_catalogue.h"
#include "tools/level_field.h"

namespace pf::levels {

// Draws places for a prop of this reach until one leaves the ball its passage to every board and
// prop (a house against a ramp makes a notch that holds the ball). The row's own places come
// first; where boards fill them (a maze, a staircase), anywhere in the field will do. False if no
// place is found, so that the row's prop is missing from its level (a test looks for every one).
template <class Draw>
bool place(const Field& f, Rng& rng, double reach, double& x, double& y, Draw&& draw) {
  for (int attempt = 0; attempt < 12; ++attempt) {
    std::tie(x, y) = draw();
    if (f.clear_of_props(x, y, reach)) return true;
  }
  const double side = kHalfField - reach - kPassage;
  for (int attempt = 0; attempt < 200; ++attempt) {
    x = rng.range(-side, side);
    y = rng.range(kBottomY + 2.0, kTopY - 2.0);
    if (f.clear_of_props(x, y, reach)) return true;
  }
  return false;
}

// Places `n` props of this reach: the i-th where draw(i) suggests (or anywhere, see place), then
// put(i, x, y) clears the field's pins round it and adds it. A prop that finds no place is left out.
template <class Draw, class Put>
void place_each(Field& f, Rng& rng, int n, double reach, Draw&& draw, Put&& put) {
  for (int i = 0; i < n; ++i) {
    double x = 0, y = 0;
    if (place(f, rng, reach, x, y, [&] { return draw(i); })) put(i, x, y);
  }
}

// Roofs low in the field, over the paddle's lane, spread evenly with the ball's passage between
// them: a ball that lands on one is thrown to either side just before it reaches the paddle, and
// the player has to read the throw.
inline void add_kick_roofs(Field& f, Rng& rng, int n) {
  const double half = 1.3, drop = half * 0.8;
  const double y = f.lowest + drop + 0.3;
  // Where the apexes may stand: a roof's low end stays two balls from a wall, so that the ball
  // rolling off it falls free rather than into a notch against the wall.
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

// The pins of the clusters, relative to their centre; the field's pins keep clear of them.
inline void add_cluster_pins(Field& f, double pin_r) {
  for (auto& c : f.clusters) {
    double reach = c.wheel ? 2.2 : 1.5;
    f.clear_around(c.x, c.y, reach + kPassage + pin_r + 0.2);
    if (c.wheel) {
      for (int a = 0; a < 6; ++a) {
        double t = a * 6.2831853 / 6;
        f.pins.push_back({std::cos(t) * 2.0, std::sin(t) * 2.0, pin_r, c.name});
      }
      f.pins.push_back({0, 0, pin_r + 0.1, c.name});
    } else {
      f.pins.push_back({-1.2, -0.6, pin_r, c.name});
      f.pins.push_back({1.2, -0.6, pin_r, c.name});
      f.pins.push_back({0, 0.9, pin_r, c.name});
    }
  }
}

inline void build_props(const LevelRow& row, Field& f, Rng& rng) {
  // Rotating bars and shaking clusters go to alternate sides, one row of the field after another.
  auto alternate = [&rng](int n, double top, double bottom, double dy, double x0, double x1) {
    return [&rng, n, top, bottom, dy, x0, x1](int i) {
      double y = row_y(i, n, top, bottom) + rng.range(-dy, dy);
      double x = (i % 2 ? 1 : -1) * rng.range(x0, x1);
      return std::pair{x, y};
    };
  };
  for (auto& [name, value] : prop_items(row.props)) {
    int n = std::atoi(value.c_str());
    if (name == "bars") {
      size_t at = value.find('@');
      double turn = at == std::string::npos ? 90 : std::atof(value.c_str() + at + 1);
      place_each(f, rng, n, 1.5 + 0.2, alternate(n, kTopY - 3.0, kBottomY + 3.0, 0.5, 1.5, 4.5), [&](int i, double x, double y) {
        f.clear_around(x, y, 1.6 + kPassage + 0.3);
        f.spinners.push_back({x, y, 3.0, (i % 2 ? -turn : turn)});
      });
    } else if (name == "shake") {
      place_each(f, rng, n, 1.5 + 0.4, alternate(n, kTopY - 2.5, kBottomY + 4.5, 0.4, 1.0, 4.5), [&](int i, double x, double y) {
        f.clear_around(x, y, 1.2 + kPassage + 0.6);
        f.clusters.push_back({"shake" + std::to_string(i + 1), x, y, false, 0});
      });
    } else if (name == "house") {
      // Houses stand low in the field, spread across it.
      auto spread = [&](int i) {
        double x = -kHalfField + 2 * kHalfField * (i + 0.5) / n + rng.range(-1, 1);
        double y = kBottomY + 1.2 + rng.range(-0.3, 0.3);
        return std::pair{x, y};
      };
      place_each(f, rng, n, 1.0, spread, [&](int, double x, double y) {
        f.clear_around(x, y, 1.0 + kPassage + 0.5);
        f.houses.push_back({x, y});
      });
    } else if (name == "bumpers") {
      place_each(f, rng, n, 0.6, alternate(n, kTopY - 2.0, kBottomY + 3.0, 0.5, 1.0, 5.0), [&](int, double x, double y) {
        f.clear_around(x, y, 0.6 + kPassage + row.pin_r + 0.1);
        if (f.free_at(x, y, 0.6)) f.pins.push_back({x, y, 0.6, "", 0, "bouncy", true});
      });
    } else if (name == "springy") {
      f.springy = true;
    } else if (name == "dead") {
      for (Board& b : f.boards) b.material = "dead";
    } else if (name == "lips") {
      f.goal_shakes = true;
    } else if (name == "fall") {
      f.fall = std::atof(value.c_str());
    } else if (name == "kick") {
      add_kick_roofs(f, rng, n);
    }
  }
  add_cluster_pins(f, row.pin_r);
}

}  // namespace pf::levels
