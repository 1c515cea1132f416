// Pegs as players with a colour-vision deficiency see them: every peg is drawn, its picture is
// passed through the standard simulation of protanopia, deuteranopia and tritanopia (Machado,
// Oliveira and Fernandes 2009, full severity, on linear RGB), and no two pegs of different value
// may look alike. Two pegs look alike when both their lightness (CIE L*) and their shape (the
// pattern of light and dark on the face, each normalised to its own mean and spread) are close.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/settings.h"
#include "tests/offscreen.h"

namespace pf::test {
namespace {

using Matrix = std::array<float, 9>;

struct Vision {
  const char* name;
  Matrix m;
};
const Vision kVisions[] = {
    {"normal vision", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
    {"protanopia", {0.152286f, 1.052583f, -0.204868f, 0.114503f, 0.786281f, 0.099216f, -0.003882f, -0.048116f, 1.051998f}},
    {"deuteranopia", {0.367322f, 0.860646f, -0.227968f, 0.280085f, 0.672501f, 0.047413f, -0.011820f, 0.042940f, 0.968881f}},
    {"tritanopia", {1.255528f, -0.076749f, -0.178779f, -0.078411f, 0.930809f, 0.147602f, 0.004733f, 0.691367f, 0.303900f}},
};

struct Peg {
  const char* sprite;
  int value;
};
const Peg kPegs[] = {{"peg_yellow", 50},  {"peg_bluered", 100}, {"peg_banafsh", 150},  {"peg_blue", 5000},
                     {"peg_red", 10000}, {"peg_green", 15000},  {"peg_soorati", 20000}};
constexpr int kCount = int(std::size(kPegs));

// Confusable below both: about a tenth of the lightness scale, and a third of the difference
// between two unrelated patterns (which is about 1.1).
constexpr float kMinLightness = 10, kMinShape = 0.35f;

// Pegs 100 px apart across the middle of the screen, 96 px wide (the sprite's own size).
constexpr int kSpacing = 100, kFace = 30;  // the face: within 30 px of the centre
int centre_x(int i) { return 360 + (i - kCount / 2) * kSpacing; }

float linear(uint8_t v) {
  float c = v / 255.0f;
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float lightness(float y) { return y > 0.008856f ? 116 * std::cbrt(y) - 16 : 903.3f * y; }

struct Seen {
  float mean = 0;
  std::vector<float> pattern;  // L* over the face, normalised
};

class ColourVision : public OffscreenTest {
 protected:
  void draw_pegs(bool safe) {
    PlayerSettings s = player_settings();
    s.safe_colours = safe;
    set_player_settings(s);
    std::string objs;
    for (int i = 0; i < kCount; ++i)
      objs += std::string(i ? "," : "") + R"({"name": "p)" + std::to_string(i) + R"(", "pos": [)" +
              std::to_string((i - kCount / 2) * 2.5) + R"(, 0], "size": [2.4, 2.4], "sprite": ")" + kPegs[i].sprite + R"("})";
    open(R"({"objects": [{"name": "cam", "camera": {"size": 16, "background": "#808080"}},)" + objs + "]}");
    frames(1);
    renderer->draw(*engine->scene());
  }
  void TearDown() override {
    set_player_settings(PlayerSettings{});
    OffscreenTest::TearDown();
  }

  Seen seen(int i, const Matrix& m) {
    Seen out;
    double sum = 0, sq = 0;
    for (int dy = -kFace; dy <= kFace; ++dy)
      for (int dx = -kFace; dx <= kFace; ++dx) {
        if (dx * dx + dy * dy > kFace * kFace) continue;
        uint8_t px[4];
        EXPECT_TRUE(renderer->read_pixel(centre_x(i) + dx, 640 + dy, px));
        float r = linear(px[0]), g = linear(px[1]), b = linear(px[2]);
        float sr = std::clamp(m[0] * r + m[1] * g + m[2] * b, 0.0f, 1.0f);
        float sg = std::clamp(m[3] * r + m[4] * g + m[5] * b, 0.0f, 1.0f);
        float sb = std::clamp(m[6] * r + m[7] * g + m[8] * b, 0.0f, 1.0f);
        float l = lightness(0.2126f * sr + 0.7152f * sg + 0.0722f * sb);
        out.pattern.push_back(l);
        sum += l;
        sq += double(l) * l;
      }
    double n = double(out.pattern.size());
    out.mean = float(sum / n);
    float spread = float(std::sqrt(std::max(1e-6, sq / n - (sum / n) * (sum / n))));
    for (float& l : out.pattern) l = (l - out.mean) / spread;
    return out;
  }

  static float shape_distance(const Seen& a, const Seen& b) {
    double d = 0;
    for (size_t k = 0; k < a.pattern.size(); ++k) d += std::fabs(a.pattern[k] - b.pattern[k]);
    return float(d / double(a.pattern.size()));
  }

  // Every pair of pegs of different value that a player with `v` could take for each other.
  std::vector<std::string> confusable(const Vision& v) {
    std::vector<Seen> all;
    for (int i = 0; i < kCount; ++i) all.push_back(seen(i, v.m));
    std::vector<std::string> found;
    for (int i = 0; i < kCount; ++i)
      for (int j = i + 1; j < kCount; ++j) {
        if (kPegs[i].value == kPegs[j].value) continue;
        float dl = std::fabs(all[size_t(i)].mean - all[size_t(j)].mean);
        float ds = shape_distance(all[size_t(i)], all[size_t(j)]);
        if (dl < kMinLightness && ds < kMinShape)
          found.push_back(std::string(kPegs[i].sprite) + " and " + kPegs[j].sprite + " under " + v.name +
                          ": lightness apart " + std::to_string(dl) + ", shape apart " + std::to_string(ds));
      }
    return found;
  }
};

TEST_F(ColourVision, NoTwoPegValuesLookAlikeInEitherPalette) {
  for (bool safe : {false, true}) {
    draw_pegs(safe);
    for (const Vision& v : kVisions)
      for (const std::string& pair : confusable(v)) ADD_FAILURE() << (safe ? "colour-safe palette: " : "usual palette: ") << pair;
  }
}

// The marks are what tells the pegs apart: with every peg drawn as the same picture in its own
// colour (the gems before they had marks), the check finds pegs that look alike.
TEST_F(ColourVision, TheCheckFindsPegsThatDifferByColourAlone) {
  std::string objs;
  const char* tints[] = {"#FFC21E", "#F0343E", "#36C44A"};  // yellow, red and green on one grey gem
  for (int i = 0; i < 3; ++i)
    objs += std::string(i ? "," : "") + R"({"name": "p)" + std::to_string(i) + R"(", "pos": [)" +
            std::to_string((i - kCount / 2) * 2.5) + R"(, 0], "size": [2.4, 2.4], "sprite": "pin", "color": ")" + tints[i] +
            R"("})";
  open(R"({"objects": [{"name": "cam", "camera": {"size": 16, "background": "#808080"}},)" + objs + "]}");
  frames(1);
  renderer->draw(*engine->scene());
  const Matrix& deutan = kVisions[2].m;
  Seen a = seen(0, deutan), b = seen(1, deutan), c = seen(2, deutan);
  bool any = false;
  for (auto [x, y] : {std::pair{&a, &b}, {&a, &c}, {&b, &c}})
    any |= std::fabs(x->mean - y->mean) < kMinLightness && shape_distance(*x, *y) < kMinShape;
  EXPECT_TRUE(any) << "red, green and yellow on one shape should be confusable under deuteranopia";
}

}  // namespace
}  // namespace pf::test
