// A small anti-aliased rasteriser for the asset generator.
//
// Every shape is a signed distance function in pixel units (negative inside).
// Coverage comes from the distance, so edges are smooth without
// supersampling, and the same function gives outlines, soft shadows and
// glows by widening or blurring the edge. Images are kept in premultiplied
// float RGBA and converted to straight 8-bit RGBA only when saved.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace ag {

constexpr float kPi = 3.14159265358979f;

struct V {
  float x = 0, y = 0;
};
inline V operator+(V a, V b) { return {a.x + b.x, a.y + b.y}; }
inline V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
inline V operator*(V a, float s) { return {a.x * s, a.y * s}; }
inline float dot(V a, V b) { return a.x * b.x + a.y * b.y; }
inline float len(V a) { return std::sqrt(dot(a, a)); }
inline V rot(V p, float ang) {
  float c = std::cos(ang), s = std::sin(ang);
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float smooth(float e0, float e1, float x) {
  float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }

// ---------------------------------------------------------------- colour

struct C {
  float r = 0, g = 0, b = 0, a = 0;  // straight alpha
};
inline C hex(uint32_t rgb, float a = 1) {
  return {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, a};
}
inline C mix(C a, C b, float t) {
  return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}
inline C alpha(C c, float a) { return {c.r, c.g, c.b, c.a * a}; }
inline C lighten(C c, float t) { return mix(c, {1, 1, 1, c.a}, t); }
inline C darken(C c, float t) { return mix(c, {0, 0, 0, c.a}, t); }
const C kWhite{1, 1, 1, 1};
const C kBlack{0, 0, 0, 1};

// A gradient of up to a handful of stops, sampled with t in [0,1].
struct Grad {
  std::vector<std::pair<float, C>> stops;
  Grad(std::initializer_list<std::pair<float, C>> s) : stops(s) {}
  C at(float t) const {
    if (t <= stops.front().first) return stops.front().second;
    for (size_t i = 1; i < stops.size(); ++i) {
      if (t <= stops[i].first) {
        float span = stops[i].first - stops[i - 1].first;
        float u = span > 0 ? (t - stops[i - 1].first) / span : 1;
        return mix(stops[i - 1].second, stops[i].second, u);
      }
    }
    return stops.back().second;
  }
};

// ---------------------------------------------------------------- shapes

inline float sdCircle(V p, V c, float r) { return len(p - c) - r; }

// Rounded box: centre, half size, corner radius.
inline float sdBox(V p, V c, V h, float r) {
  V q{std::fabs(p.x - c.x) - h.x + r, std::fabs(p.y - c.y) - h.y + r};
  V m{std::max(q.x, 0.f), std::max(q.y, 0.f)};
  return len(m) + std::min(std::max(q.x, q.y), 0.f) - r;
}

// Capsule around the segment a-b.
inline float sdSeg(V p, V a, V b, float r) {
  V pa = p - a, ba = b - a;
  float h = clamp01(dot(pa, ba) / std::max(dot(ba, ba), 1e-6f));
  return len(pa - ba * h) - r;
}

// Ellipse, close to a true distance near the edge (good enough for coverage).
inline float sdEllipse(V p, V c, V r) {
  V q{(p.x - c.x) / r.x, (p.y - c.y) / r.y};
  float k0 = len(q);
  V q2{(p.x - c.x) / (r.x * r.x), (p.y - c.y) / (r.y * r.y)};
  float k1 = len(q2);
  if (k1 < 1e-6f) return -std::min(r.x, r.y);
  return k0 * (k0 - 1) / k1;
}

// Exact signed distance to a simple polygon (any winding).
inline float sdPoly(V p, const std::vector<V>& v) {
  float d = dot(p - v[0], p - v[0]);
  bool inside = false;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    V e = v[j] - v[i], w = p - v[i];
    V b = w - e * clamp01(dot(w, e) / dot(e, e));
    d = std::min(d, dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) inside = !inside;
  }
  return (inside ? -1.f : 1.f) * std::sqrt(d);
}

// Heart pointing down: a diamond with two discs on its upper edges.
// It is about 1.74*s wide and 1.59*s tall, centred on c.
inline float sdHeart(V p, V c, float s) {
  float h = s * 0.72f;
  V q = p - c;
  q.y -= s * 0.075f;  // centre the bounding box on c
  std::vector<V> diamond{{0, -h}, {h, 0}, {0, h}, {-h, 0}};
  float d = sdPoly(q, diamond);
  float rr = h * std::sqrt(2.f) / 2;
  d = std::min(d, sdCircle(q, {h / 2, -h / 2}, rr));
  d = std::min(d, sdCircle(q, {-h / 2, -h / 2}, rr));
  return d;
}

// Star polygon points; the caller rounds corners by subtracting a radius.
inline std::vector<V> starPoints(V c, float outer, float inner, int n = 5, float ang0 = -kPi / 2) {
  std::vector<V> pts;
  for (int i = 0; i < n * 2; ++i) {
    float r = (i % 2 == 0) ? outer : inner;
    float a = ang0 + i * kPi / n;
    pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return pts;
}

// Polygon of a regular n-gon, used for triangles and the like.
inline std::vector<V> ngon(V c, float r, int n, float ang0) {
  std::vector<V> pts;
  for (int i = 0; i < n; ++i) {
    float a = ang0 + i * 2 * kPi / n;
    pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return pts;
}

// Ring arc: the part of a ring of radius r and half width w between angles
// a0..a1 (radians, counterclockwise in screen space is clockwise visually).
inline float sdArc(V p, V c, float r, float w, float a0, float a1) {
  V q = p - c;
  float ang = std::atan2(q.y, q.x);
  float mid = (a0 + a1) / 2, half = (a1 - a0) / 2;
  float da = std::remainder(ang - mid, 2 * kPi);
  if (std::fabs(da) <= half) return std::fabs(len(q) - r) - w;
  V e0{c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
  V e1{c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
  return std::min(len(p - e0), len(p - e1)) - w;
}

inline float opUnion(float a, float b) { return std::min(a, b); }
inline float opSub(float a, float b) { return std::max(a, -b); }
inline float opInter(float a, float b) { return std::max(a, b); }
inline float opRing(float d, float w) { return std::fabs(d) - w; }

// ---------------------------------------------------------------- noise

inline uint32_t hash2(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
inline float hashf(int x, int y, uint32_t seed) { return (hash2(x, y, seed) & 0xffffff) / float(0xffffff); }

// Smooth value noise in [0,1]; `period` makes it tile (0 = no tiling).
inline float vnoise(float x, float y, uint32_t seed, int periodX = 0, int periodY = 0) {
  int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  float fx = x - ix, fy = y - iy;
  auto w = [&](int a, int b) {
    if (periodX) a = ((a % periodX) + periodX) % periodX;
    if (periodY) b = ((b % periodY) + periodY) % periodY;
    return hashf(a, b, seed);
  };
  float ux = fx * fx * (3 - 2 * fx), uy = fy * fy * (3 - 2 * fy);
  return lerp(lerp(w(ix, iy), w(ix + 1, iy), ux), lerp(w(ix, iy + 1), w(ix + 1, iy + 1), ux), uy);
}

// Deterministic little generator for scattering things.
struct Rng {
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed * 2654435761u + 12345u) {}
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  float uni() { return (next() & 0xffffff) / float(0xffffff); }
  float range(float a, float b) { return a + (b - a) * uni(); }
};

// ---------------------------------------------------------------- image

enum class Blend { Over, Add, Erase };

struct Img {
  int w, h;
  std::vector<float> p;  // premultiplied RGBA
  Img(int w_, int h_) : w(w_), h(h_), p(static_cast<size_t>(w_) * h_ * 4, 0.f) {}

  void put(int x, int y, C c, float cov, Blend m = Blend::Over) {
    float a = clamp01(c.a * cov);
    if (a <= 0) return;
    float* q = &p[(static_cast<size_t>(y) * w + x) * 4];
    switch (m) {
      case Blend::Over:
        q[0] = c.r * a + q[0] * (1 - a);
        q[1] = c.g * a + q[1] * (1 - a);
        q[2] = c.b * a + q[2] * (1 - a);
        q[3] = a + q[3] * (1 - a);
        break;
      case Blend::Add:
        q[0] = std::min(q[0] + c.r * a, 1.f);
        q[1] = std::min(q[1] + c.g * a, 1.f);
        q[2] = std::min(q[2] + c.b * a, 1.f);
        // Additive light keeps the alpha it lands on; over an empty pixel it
        // becomes a faint glow of its own.
        q[3] = std::min(std::max(q[3], std::max(std::max(q[0], q[1]), q[2])), 1.f);
        break;
      case Blend::Erase:
        for (int k = 0; k < 4; ++k) q[k] *= (1 - a);
        break;
    }
  }
};

struct Box {
  int x0 = 0, y0 = 0, x1 = 1 << 20, y1 = 1 << 20;
};
inline Box around(V c, float r) {
  return {static_cast<int>(std::floor(c.x - r)) - 1, static_cast<int>(std::floor(c.y - r)) - 1,
          static_cast<int>(std::ceil(c.x + r)) + 2, static_cast<int>(std::ceil(c.y + r)) + 2};
}

struct Style {
  float blur = 0;  // 0: crisp anti-aliased edge; >0: edge softness in pixels
  Blend mode = Blend::Over;
  Box box{};
  float opacity = 1;
};

// Coverage of a pixel given its signed distance.
inline float coverage(float d, float blur) {
  if (blur <= 0) return clamp01(0.5f - d);
  return 1 - smooth(-blur, blur, d);
}

// Fill the shape `sdf` (V -> float) with `paint` (V, float d -> C).
template <class S, class P>
void fill(Img& im, S&& sdf, P&& paint, Style st = {}) {
  int x0 = std::max(st.box.x0, 0), y0 = std::max(st.box.y0, 0);
  int x1 = std::min(st.box.x1, im.w), y1 = std::min(st.box.y1, im.h);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      V q{x + 0.5f, y + 0.5f};
      float d = sdf(q);
      float cov = coverage(d, st.blur);
      if (cov <= 0) continue;
      C c = paint(q, d);
      im.put(x, y, c, cov * st.opacity, st.mode);
    }
  }
}

// Paint helpers.
inline auto solid(C c) {
  return [c](V, float) { return c; };
}
inline auto linear(V a, V b, Grad g) {
  return [a, b, g](V p, float) {
    V ab = b - a;
    return g.at(dot(p - a, ab) / dot(ab, ab));
  };
}
inline auto radial(V c, float r, Grad g) {
  return [c, r, g](V p, float) { return g.at(len(p - c) / r); };
}

// Soft drop shadow of a shape.
template <class S>
void shadow(Img& im, S&& sdf, V off, float blur, float opacity, C col = {0.05f, 0.03f, 0.12f, 1}) {
  fill(
      im, [&](V p) { return sdf(p - off) + blur * 0.35f; }, solid(col), {blur, Blend::Over, {}, opacity});
}

// Alpha mask, for text and other shapes that do not come from a formula.
struct Mask {
  int w = 0, h = 0;
  std::vector<float> a;
  float at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    return a[static_cast<size_t>(y) * w + x];
  }
};

// Three passes of box blur, close to a Gaussian.
inline Mask blurMask(const Mask& m, int radius, int pad) {
  Mask out;
  out.w = m.w + pad * 2;
  out.h = m.h + pad * 2;
  out.a.assign(static_cast<size_t>(out.w) * out.h, 0.f);
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) out.a[static_cast<size_t>(y + pad) * out.w + x + pad] = m.at(x, y);
  if (radius <= 0) return out;
  std::vector<float> tmp(out.a.size());
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < out.h; ++y) {
      float acc = 0;
      for (int x = -radius; x <= radius; ++x) acc += (x >= 0 && x < out.w) ? out.a[y * out.w + x] : 0;
      for (int x = 0; x < out.w; ++x) {
        tmp[y * out.w + x] = acc / (2 * radius + 1);
        int xo = x - radius, xi = x + radius + 1;
        if (xo >= 0) acc -= out.a[y * out.w + xo];
        if (xi < out.w) acc += out.a[y * out.w + xi];
      }
    }
    for (int x = 0; x < out.w; ++x) {
      float acc = 0;
      for (int y = -radius; y <= radius; ++y) acc += (y >= 0 && y < out.h) ? tmp[y * out.w + x] : 0;
      for (int y = 0; y < out.h; ++y) {
        out.a[y * out.w + x] = acc / (2 * radius + 1);
        int yo = y - radius, yi = y + radius + 1;
        if (yo >= 0) acc -= tmp[yo * out.w + x];
        if (yi < out.h) acc += tmp[yi * out.w + x];
      }
    }
  }
  return out;
}

// Composite a mask placed with its top-left at (ox, oy).
template <class P>
void fillMask(Img& im, const Mask& m, int ox, int oy, P&& paint, float opacity = 1, Blend mode = Blend::Over) {
  for (int y = 0; y < m.h; ++y) {
    int iy = y + oy;
    if (iy < 0 || iy >= im.h) continue;
    for (int x = 0; x < m.w; ++x) {
      int ix = x + ox;
      if (ix < 0 || ix >= im.w) continue;
      float a = m.a[static_cast<size_t>(y) * m.w + x];
      if (a <= 0) continue;
      im.put(ix, iy, paint(V{ix + 0.5f, iy + 0.5f}, 0.f), a * opacity, mode);
    }
  }
}

}  // namespace ag
