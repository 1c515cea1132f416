// The levels look different from each other, as a player flicking through them sees it: the first
// frame of every level is drawn, the HUD band and the bottom band cut off, and what is left is
// reduced to a map of its edges in 36 x 56 cells. Two levels whose maps point the same way (cosine
// similarity) show the player the same picture: no two levels may come near that, and a level and
// the next, which a player sees one after the other, stay further apart still.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/advert_overlay.h"
#include "engine/services/services.h"
#include "tests/offscreen.h"

namespace pf {
namespace {

constexpr int kLevels = 105;
constexpr int kCellsX = 36, kCellsY = 56;
constexpr int kTop = 1280 - 1146;  // the HUD band's lower edge, pixels from the top
constexpr int kBottom = 1280 - 86;  // the Launch button's band
constexpr double kMostAlike = 0.85, kMostAlikeNeighbours = 0.75;
// A pixel is on an edge where the brightness changes by this much across it (Sobel, 0..255 scale):
// the soft shading of the backgrounds stays under it, the outline of a pin does not.
constexpr double kEdge = 60;

using EdgeMap = std::vector<double>;

double brightness(const Renderer& r, int x, int y) {
  uint8_t c[4] = {0, 0, 0, 0};
  r.read_pixel(x, y, c);
  return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
}

EdgeMap edge_map(const Renderer& r) {
  const int w = kRefW, h = kBottom - kTop;
  std::vector<double> lum(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) lum[size_t(y) * size_t(w) + size_t(x)] = brightness(r, x, y + kTop);
  auto at = [&](int x, int y) { return lum[size_t(std::clamp(y, 0, h - 1)) * size_t(w) + size_t(std::clamp(x, 0, w - 1))]; };
  EdgeMap cells(size_t(kCellsX) * kCellsY, 0.0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double gx = at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1) - at(x - 1, y - 1) - 2 * at(x - 1, y) - at(x - 1, y + 1);
      double gy = at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1) - at(x - 1, y - 1) - 2 * at(x, y - 1) - at(x + 1, y - 1);
      if (std::hypot(gx, gy) / 4 < kEdge) continue;
      cells[size_t(y * kCellsY / h) * kCellsX + size_t(x * kCellsX / w)] += 1;
    }
  return cells;
}

double cosine(const EdgeMap& a, const EdgeMap& b) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    ab += a[i] * b[i];
    aa += a[i] * a[i];
    bb += b[i] * b[i];
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 1.0;
}

class LevelLooks : public test::OffscreenTest {
 protected:
  // The first frame of a level, as `pinfall shot --scene levelN` draws it.
  EdgeMap first_frame(int n) {
    fresh();
    engine->set_services(screenshot_services());
    engine->set_real_dt(1.0f / 60.0f);
    std::string err;
    EXPECT_TRUE(engine->load("level" + std::to_string(n), &err)) << err;
    engine->render = [&] {
      Overlay over = advert_overlay(engine->services().ads().display());
      renderer->draw(*engine->scene(), &over);
    };
    engine->frame();
    engine->render = nullptr;
    return edge_map(*renderer);
  }
};

TEST_F(LevelLooks, NoTwoLevelsShowTheSamePictureAndNeighboursLeastOfAll) {
  std::vector<EdgeMap> maps;
  for (int n = 1; n <= kLevels; ++n) maps.push_back(first_frame(n));
  struct Pair {
    double sim;
    int a, b;
  };
  std::vector<Pair> pairs;
  for (int a = 0; a < kLevels; ++a)
    for (int b = a + 1; b < kLevels; ++b) pairs.push_back({cosine(maps[size_t(a)], maps[size_t(b)]), a + 1, b + 1});
  std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.sim > y.sim; });
  const Pair* neighbours = nullptr;
  for (const Pair& p : pairs)
    if (p.b == p.a + 1) {
      neighbours = &p;
      break;
    }
  ASSERT_NE(neighbours, nullptr);
  std::string most;
  for (size_t i = 0; i < 5; ++i) most += " " + std::to_string(pairs[i].a) + "/" + std::to_string(pairs[i].b) + " " + std::to_string(pairs[i].sim);
  std::printf("most alike:%s; neighbours %d/%d %.3f\n", most.c_str(), neighbours->a, neighbours->b, neighbours->sim);
  for (const Pair& p : pairs) {
    if (p.sim <= kMostAlike) break;
    ADD_FAILURE() << "levels " << p.a << " and " << p.b << " look alike: " << p.sim;
  }
  for (const Pair& p : pairs)
    if (p.b == p.a + 1 && p.sim > kMostAlikeNeighbours)
      ADD_FAILURE() << "levels " << p.a << " and " << p.b << ", one after the other, look alike: " << p.sim;
}

}  // namespace
}  // namespace pf
