// pinfall_assetgen OUTDIR
//
// Draws every sprite and synthesises every sound the game uses and writes
// them to OUTDIR (PNG via SDL_image, WAV by hand). Nothing is loaded from
// disk except the DejaVu Sans Bold font used for the logo and the score pops.
// The output is the same bytes on every run: there is no clock and no
// unseeded randomness anywhere in here.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "assetgen/raster.h"
#include "assetgen/synth.h"

using namespace ag;

namespace {

// Written once by main before the worker threads start and then only read, which is why the jobs
// can use it without a lock. savePng names it as a default argument, and a default argument is
// evaluated at each call, so the value set in main is the one used.
std::string g_out;
// Filled by main from findFont before any drawing begins; renderText opens it afresh at each point
// size it tries.
std::string g_font_path;
// Atomic because jobs on several threads may add to it at once. A failed write doesn't stop the
// run: it adds one here, and main turns a non-zero total into exit status 1 at the end.
std::atomic<int> g_failures{0};

// ------------------------------------------------------------------ output

bool savePng(const Img& im, const std::string& name, const std::string& dir = g_out) {
  // RGBA32 names a byte order (R, G, B, A in memory) whatever the machine's endianness, so the
  // byte offsets 0 to 3 written below hold on any platform.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, im.w, im.h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    ++g_failures;
    return false;
  }
  auto* row = static_cast<unsigned char*>(s->pixels);
  for (int y = 0; y < im.h; ++y) {
    // pitch is the row stride in bytes and may be larger than w * 4, so the output row is found
    // with it, while the float source is indexed by its own tightly packed width.
    unsigned char* o = row + static_cast<size_t>(y) * s->pitch;
    for (int x = 0; x < im.w; ++x) {
      const float* q = &im.p[(static_cast<size_t>(y) * im.w + x) * 4];
      float a = clamp01(q[3]);
      float r = 0, g = 0, b = 0;
      // The image holds colour multiplied by alpha and PNG wants it straight, so colour is divided
      // by alpha here. A pixel of (0.25, 0, 0, 0.5) becomes red 0.25 / 0.5 = 0.5 and is stored as
      // 128 with alpha 128. Below the threshold the division would blow up, so the pixel is
      // written as black.
      if (a > 1e-5f) {
        r = clamp01(q[0] / a);
        g = clamp01(q[1] / a);
        b = clamp01(q[2] / a);
      }
      o[x * 4 + 0] = static_cast<unsigned char>(std::lround(r * 255));
      o[x * 4 + 1] = static_cast<unsigned char>(std::lround(g * 255));
      o[x * 4 + 2] = static_cast<unsigned char>(std::lround(b * 255));
      o[x * 4 + 3] = static_cast<unsigned char>(std::lround(a * 255));
    }
  }
  std::string path = dir + "/" + name + ".png";
  int rc = IMG_SavePNG(s, path.c_str());
  // The surface is freed before rc is examined, so the failing path releases it too.
  SDL_FreeSurface(s);
  if (rc != 0) {
    std::fprintf(stderr, "assetgen: cannot write %s: %s\n", path.c_str(), IMG_GetError());
    ++g_failures;
  }
  return rc == 0;
}

// The counterpart of savePng's own error report for sounds: the sound functions call it when
// writeWav returns false. It always names g_out, since sounds are written nowhere else.
void fail(const char* what) {
  std::fprintf(stderr, "assetgen: cannot write %s/%s\n", g_out.c_str(), what);
  ++g_failures;
}

// ------------------------------------------------------------------ small drawing helpers

template <class S>
void stroke(Img& im, S&& sdf, float width, C col, Style st = {}) {
  // An outline is just another fill: opRing turns the shape's distance into a band centred on its
  // edge. Half the width is passed because the band extends that far to either side.
  fill(
      im, [&](V p) { return opRing(sdf(p), width / 2); }, solid(col), st);
}

// A local frame: shapes are designed on a fixed-size sprite and drawn at
// any position and scale (the logo reuses the ball, the pins and the pegs).
struct Frame {
  V origin;  // where the local design centre lands
  float s;   // scale
  V centre;  // design centre in local units
  // Maps an image point back into the design, the inverse of placing the shape. With the logo's
  // ball (origin 300,62, s 0.72, centre 64,64) pixel (300,62) gives (64,64), and pixel (336,62)
  // gives 64 + 36 / 0.72 = 114 across. s must not be zero.
  V map(V p) const { return (p - origin) * (1 / s) + centre; }
};
template <class F>
auto inF(const Frame& f, F sdf) {
  // The shape measures distance in design units, so the result is multiplied by s to get back to
  // image pixels. Without that, edge softening and blur would change strength with the scale.
  // Frame and shape are captured by value, so the returned function doesn't depend on the
  // arguments staying alive.
  return [f, sdf](V p) { return sdf(f.map(p)) * f.s; };
}
template <class P>
auto inFP(const Frame& f, P paint) {
  // The reverse conversion for paints: d arrives in image pixels and is divided by s, so that
  // limits such as smooth(-10, 0, d) keep their place relative to the shape at any scale.
  return [f, paint](V p, float d) { return paint(f.map(p), d / f.s); };
}

// Four-point sparkle.
inline float sdSparkle(V p, V c, float r) {
  // Each arm is a zero-width segment thickened by an amount that shrinks towards the tip. For r =
  // 10 the half-width is 1.6 at the centre, 0.8 halfway out and 0 at the end. The result is close
  // to a distance but not exact, which is good enough for small highlights. r must not be zero.
  V q = p - c;
  float ax = std::fabs(q.x), ay = std::fabs(q.y);
  // a concave diamond: the two thin axes of a plus, pinched in the middle
  float d1 = sdSeg(q, {-r, 0}, {r, 0}, 0) - r * 0.16f * (1 - ax / r);
  float d2 = sdSeg(q, {0, -r}, {0, r}, 0) - r * 0.16f * (1 - ay / r);
  return std::min(d1, d2);
}

// ------------------------------------------------------------------ the ball (a round little fish)

enum class Mood { Normal, Hit, Love };

struct BallLook {
  C light, mid, dark, fin, outline;
};

// Normal falls under default, so a mood added without its own case here would get the orange
// colours.
BallLook ballLook(Mood m) {
  switch (m) {
    case Mood::Hit:
      return {hex(0xffb08a), hex(0xff5a4a), hex(0xc8283c), hex(0xff3a5a), hex(0x7a1028)};
    case Mood::Love:
      return {hex(0xffd6ec), hex(0xff86c2), hex(0xd8459a), hex(0xff5fae), hex(0x8a1f5e)};
    default:
      return {hex(0xffe27a), hex(0xffa22e), hex(0xe8641c), hex(0xff7a2e), hex(0x8c3510)};
  }
}

// Designed on 128x128 with the body circle at (64,64), radius 48, facing left.
void drawBall(Img& im, Frame f, Mood mood) {
  // Parts are painted from back to front and each covers what lies under it: glow, shadow, tail
  // and top fin come before the body, then markings, outline, side fin, face and gloss. Moving a
  // step changes what hides what; the body, for instance, conceals the roots of the tail and the
  // top fin.
  const BallLook k = ballLook(mood);
  const V c{64, 64};
  const float R = 48;
  Style st;
  // The box limits the area a fill works on and is in image pixels, hence the scaled radius. The
  // tail reaches 48 + 10 + 5 = 63 units right of the centre, plus its outline, so 70 leaves a
  // little room. A part that sticks out further needs a larger box or it gets cut off.
  st.box = around(f.origin, 70 * f.s);
  auto body = [c, R](V p) { return sdCircle(p, c, R); };

  if (mood == Mood::Love) {
    Style g = st;
    g.blur = 12 * f.s;
    fill(im, inF(f, [c](V p) { return sdCircle(p, c, 50); }), solid(hex(0xff5fae, 0.75f)), g);
  }
  // soft shadow
  shadow(im, inF(f, body), V{2, 5} * f.s, 6 * f.s, 0.35f);

  // tail fin on the right (the fish swims left)
  auto tail = [c, R](V p) {
    std::vector<V> tri{{c.x + R - 14, c.y}, {c.x + R + 10, c.y - 20}, {c.x + R + 10, c.y + 20}};
    // Subtracting 5 from the distance grows the triangle by 5 units and rounds its corners. The
    // same trick is used for most polygons in these drawings.
    float d = sdPoly(p, tri) - 5;
    // The notch circle's left edge is at 67 - 9 = 58 units from the centre, exactly the triangle's
    // back edge, so it bites only into the rounded margin added above.
    d = opSub(d, sdCircle(p, {c.x + R + 19, c.y}, 9));
    return d;
  };
  auto finPaint = [k, c](V p, float d) {
    // The blend runs from 40 to 60 units right of the centre, which is where the tail is. The
    // dorsal fin shares this paint but ends at about 30 units, so the clamp keeps it at the light
    // end.
    C col = mix(lighten(k.fin, 0.25f), darken(k.fin, 0.15f), clamp01((p.x - c.x - 40) / 20));
    // little ribs
    float rib = 0.5f + 0.5f * std::sin((p.y - c.y) * 0.9f);
    return mix(col, darken(k.fin, 0.3f), rib * 0.25f);
  };
  fill(im, inF(f, tail), inFP(f, finPaint), st);
  stroke(im, inF(f, tail), 2.5f * f.s, k.outline, st);

  // dorsal fin on top
  auto dorsal = [c](V p) {
    // The sample point is rotated instead of the shape: it is first moved so the fin's centre is
    // the origin, then turned, and a plain upright ellipse is measured there. The side fin and the
    // gloss do the same.
    V q = rot(p - V{c.x + 8, c.y - 44}, -0.3f);
    return sdEllipse(q, {0, 0}, {22, 13});
  };
  fill(im, inF(f, dorsal), inFP(f, finPaint), st);
  stroke(im, inF(f, dorsal), 2.5f * f.s, k.outline, st);

  // body with a soft radial light from the upper left and a darker rim
  Grad bodyG{{0, lighten(k.light, 0.3f)}, {0.35f, k.light}, {0.75f, k.mid}, {1.1f, k.dark}};
  fill(im, inF(f, body), inFP(f, [bodyG, c, k](V p, float d) {
         // The light's centre is 16 left and 20 above the body's. The body's middle is 25.6 / 80 =
         // 0.32 along the gradient, and the farthest edge (25.6 + 48) / 80 = 0.92, so the last
         // stop at 1.1 is never fully reached. The dark rim comes from the smooth term in the next
         // line.
         C col = bodyG.at(len(p - V{c.x - 16, c.y - 20}) / 80);
         return mix(col, k.dark, smooth(-10, 0, d) * 0.35f);
       }),
       st);
  // lighter belly
  auto belly = [c, body](V p) { return opInter(sdEllipse(p, {c.x - 6, c.y + 30}, {40, 24}), body(p)); };
  Style soft = st;
  soft.blur = 5 * f.s;
  // The belly ellipse reaches 54 units below the centre while the body ends at 48. Its
  // intersection with the body keeps the light patch from spilling over the edge.
  fill(im, inF(f, belly), solid(alpha(lighten(k.light, 0.6f), 0.55f)), soft);

  // scales on the back half
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 3; ++col) {
      // Odd rows move 6 units sideways, half the 12-unit pitch, so the scales interlock like roof
      // tiles. The body(p) + 5 in the shape trims them 5 units inside the outline.
      V sc{c.x + 10 + col * 12.f + (row % 2) * 6.f, c.y - 22 + row * 12.f};
      auto sdf = [sc, body](V p) { return opInter(sdArc(p, sc, 7, 1.1f, 0.35f, kPi - 0.35f), body(p) + 5); };
      fill(im, inF(f, sdf), solid(alpha(k.dark, 0.28f)), st);
    }
  }
  // bright rim light along the lower right
  auto rim = [c, body](V p) { return opInter(opRing(body(p) + 4, 1.6f), -(p.x - c.x + p.y - c.y - 30) / 1.4f); };
  Style rs = st;
  rs.blur = 1.5f * f.s;
  // The rim is a thin ring 4 units inside the body, cut by a diagonal half-plane that keeps points
  // where x + y, counted from the centre, exceeds 30: the lower right, as y grows downwards.
  // Dividing by 1.4, about the root of two, keeps that cut in distance units.
  fill(im, inF(f, rim), solid(alpha(lighten(k.light, 0.5f), 0.6f)), rs);

  // outline
  stroke(im, inF(f, body), 3 * f.s, k.outline, st);

  // side fin
  auto side = [c](V p) {
    // a small oval fin, tipped back towards the tail
    V q = rot(p - V{c.x + 12, c.y + 16}, -0.55f);
    return sdEllipse(q, {0, 0}, {12, 6.5f});
  };
  fill(im, inF(f, side), inFP(f, [k, c](V p, float d) {
         C col = mix(lighten(k.light, 0.4f), lighten(k.fin, 0.1f), clamp01((p.x - c.x - 2) / 20));
         // The ribs are a sine of the angle around a point near the fin's root, not of a
         // coordinate, so they fan out from there.
         float rib = 0.5f + 0.5f * std::sin(std::atan2(p.y - c.y - 10, p.x - c.x + 2) * 22);
         return mix(col, k.fin, rib * 0.35f);
       }),
       st);
  stroke(im, inF(f, side), 2.2f * f.s, k.outline, st);

  // cheek blush
  Style bl = st;
  bl.blur = 4 * f.s;
  C blush = mood == Mood::Hit ? hex(0xff2050, 0.75f) : hex(0xff5a8a, 0.55f);
  fill(im, inF(f, [c](V p) { return sdEllipse(p, {c.x - 28, c.y + 14}, {9, 6}); }), solid(blush), bl);
  if (mood == Mood::Hit) {
    for (int i = 0; i < 3; ++i) {
      float x = c.x - 34 + i * 5.f;
      fill(im, inF(f, [x, c](V p) { return sdSeg(p, {x + 2, c.y + 10}, {x - 1, c.y + 18}, 0.9f); }),
           solid(hex(0xb0102a, 0.8f)), st);
    }
  }

  // eye
  const V eye{c.x - 20, c.y - 8};
  // The three moods have quite different eyes. The normal one has its pupil 4 units left of
  // centre, the way the fish faces. The hit one is an arc between the angles pi and 2 pi, which is
  // the upper half because y points down, so it reads as a happy, closed eye.
  if (mood == Mood::Normal) {
    fill(im, inF(f, [eye](V p) { return sdEllipse(p, eye, {13, 14}); }), solid(kWhite), st);
    stroke(im, inF(f, [eye](V p) { return sdEllipse(p, eye, {13, 14}); }), 2.5f * f.s, k.outline, st);
    fill(im, inF(f, [eye](V p) { return sdCircle(p, {eye.x - 4, eye.y + 1}, 8); }),
         inFP(f, radial({eye.x - 6, eye.y - 2}, 10, {{0, hex(0x3a2a5a)}, {1, hex(0x120a20)}})), st);
    fill(im, inF(f, [eye](V p) { return sdCircle(p, {eye.x - 7, eye.y - 3}, 3.2f); }), solid(kWhite), st);
    fill(im, inF(f, [eye](V p) { return sdCircle(p, {eye.x - 1, eye.y + 5}, 1.6f); }), solid(kWhite), st);
  } else if (mood == Mood::Hit) {
    // squeezed happy eye and a big open grin
    fill(im, inF(f, [eye](V p) { return sdArc(p, {eye.x, eye.y + 6}, 10, 2.6f, kPi + 0.45f, 2 * kPi - 0.45f); }),
         solid(hex(0x2a1030)), st);
  } else {
    auto h = [eye](V p) { return sdHeart(p, {eye.x - 2, eye.y}, 14); };
    fill(im, inF(f, h), inFP(f, linear({0, eye.y - 12}, {0, eye.y + 12}, {{0, hex(0xff5a7a)}, {1, hex(0xd0103a)}})), st);
    stroke(im, inF(f, h), 2.2f * f.s, hex(0x7a0a2a), st);
    fill(im, inF(f, [eye](V p) { return sdEllipse(p, {eye.x - 8, eye.y - 5}, {3.5f, 2.5f}); }), solid(alpha(kWhite, 0.9f)), st);
  }

  // mouth
  const V mo{c.x - 36, c.y + 20};
  if (mood == Mood::Hit) {
    auto m = [mo](V p) { return sdEllipse(p, {mo.x + 5, mo.y - 1}, {7, 8}); };
    fill(im, inF(f, m), solid(hex(0x5a0a1e)), st);
    // The tongue is a full circle low in the mouth; intersecting it with the mouth shape leaves
    // the part inside.
    fill(im, inF(f, [mo, m](V p) { return opInter(sdCircle(p, {mo.x + 6, mo.y + 6}, 5), m(p)); }), solid(hex(0xff6a8a)), st);
    stroke(im, inF(f, m), 2 * f.s, k.outline, st);
  } else {
    // Angles 0.5 to 2.2 lie on the lower side of the circle, since a positive sine is downwards in
    // the image, and that makes the arc a smile.
    fill(im, inF(f, [mo](V p) { return sdArc(p, {mo.x + 4, mo.y - 6}, 7, 1.6f, 0.5f, 2.2f); }), solid(k.outline), st);
  }

  // gloss
  auto gloss = [c](V p) {
    V q = rot(p - V{c.x - 4, c.y - 30}, 0.35f);
    return sdEllipse(q, {0, 0}, {18, 8});
  };
  Style gs = st;
  gs.blur = 1.5f * f.s;
  fill(im, inF(f, gloss), inFP(f, linear({0, c.y - 40}, {0, c.y - 20}, {{0, alpha(kWhite, 0.9f)}, {1, alpha(kWhite, 0.15f)}})), gs);
  fill(im, inF(f, [c](V p) { return sdCircle(p, {c.x + 22, c.y - 28}, 3.5f); }), solid(alpha(kWhite, 0.85f)), gs);

  // extras
  if (mood == Mood::Love) {
    V hs[3] = {{c.x + 40, c.y - 48}, {c.x + 52, c.y - 30}, {c.x - 46, c.y - 46}};
    float sz[3] = {8, 5, 6};
    for (int i = 0; i < 3; ++i) {
      // Position and size are copied into locals so that the lambda can capture them by value.
      V hc = hs[i];
      float s = sz[i];
      auto hh = [hc, s](V p) { return sdHeart(p, hc, s); };
      fill(im, inF(f, hh), solid(hex(0xff3a7a)), st);
      stroke(im, inF(f, hh), 1.5f * f.s, kWhite, st);
    }
  } else if (mood == Mood::Hit) {
    // little excitement dashes above the head
    const float angs[3] = {-2.3f, -1.9f, -1.5f};
    for (float a : angs) {
      V d{std::cos(a), std::sin(a)};
      // Negative angles point upwards here. The dashes run from 54 to 62 units from the centre,
      // clear of the body's radius of 48 but inside the 70-unit box.
      V a0 = c + d * (R + 6), a1 = c + d * (R + 14);
      fill(im, inF(f, [a0, a1](V p) { return sdSeg(p, a0, a1, 2.2f); }), solid(hex(0xffe14a)), st);
      stroke(im, inF(f, [a0, a1](V p) { return sdSeg(p, a0, a1, 2.2f); }), 1.4f * f.s, hex(0xa04a00), st);
    }
  }
}

// ------------------------------------------------------------------ pins and pegs

// Designed on 64x64, stud radius 20 at (32,32).
void drawPin(Img& im, Frame f) {
  const V c{32, 32};
  Style st;
  st.box = around(f.origin, 40 * f.s);
  auto rimS = [c](V p) { return sdCircle(p, c, 20); };
  auto capS = [c](V p) { return sdCircle(p, c, 13.5f); };
  shadow(im, inF(f, rimS), V{1.5f, 4} * f.s, 4 * f.s, 0.45f);
  fill(im, inF(f, rimS), inFP(f, radial({c.x - 6, c.y - 8}, 30, {{0, hex(0xffffff)}, {0.35f, hex(0xd4dce6)}, {0.8f, hex(0x7a8696)}, {1, hex(0x4a5566)}})), st);
  // a turned groove around the cap
  stroke(im, inF(f, capS), 1.6f * f.s, alpha(hex(0x3a4454), 0.45f), st);
  // A light line at radius 13.5 + 1.6 = 15.1 right outside the dark one at 13.5 makes the pair
  // look like a groove catching light.
  stroke(im, inF(f, [capS](V p) { return capS(p) - 1.6f; }), 1.2f * f.s, alpha(kWhite, 0.5f), st);
  Style gs = st;
  gs.blur = 1.2f * f.s;
  fill(im, inF(f, [c](V p) { return sdEllipse(p, {c.x - 6, c.y - 10}, {6, 3}); }), solid(alpha(kWhite, 0.9f)), gs);
  stroke(im, inF(f, rimS), 2 * f.s, hex(0x2e3644), st);
}

// Designed on 96x96, gem radius 40 at (48,48). `base` picks the colour at a point.
template <class B>
void drawGem(Img& im, Frame f, B base) {
  // base is called with design coordinates, as inFP maps the point first, so a caller can split
  // the gem at x = 48 at any scale. Every shade in the gem's rim, face and outline is derived from
  // it, while the highlights are plain white.
  const V c{48, 48};
  const float R = 40;
  Style st;
  st.box = around(f.origin, 56 * f.s);
  auto outer = [c, R](V p) { return sdCircle(p, c, R); };
  auto inner = [c, R](V p) { return sdCircle(p, c, R - 7); };
  shadow(im, inF(f, outer), V{0, 4} * f.s, 5 * f.s, 0.45f);
  // bevel rim: light on top, dark at the bottom
  fill(im, inF(f, outer), inFP(f, [base, c, R](V p, float) {
         C b = base(p);
         // Runs from 0 at the top of the gem to 1 at the bottom: y = 8 gives 0, y = 48 gives 0.5
         // and y = 88 gives 1.
         float t = clamp01((p.y - (c.y - R)) / (2 * R));
         return mix(lighten(b, 0.45f), darken(b, 0.5f), t);
       }),
       st);
  // domed face
  fill(im, inF(f, inner), inFP(f, [base, c](V p, float d) {
         C b = base(p);
         float t = len(p - V{c.x - 10, c.y - 14}) / 56;
         // The gradient is built for each pixel because its colours depend on base(p), which may
         // differ from one side of the gem to the other.
         Grad g{{0, lighten(b, 0.55f)}, {0.45f, b}, {1, darken(b, 0.35f)}};
         C col = g.at(t);
         return mix(col, darken(b, 0.45f), smooth(-4, 0, d) * 0.5f);
       }),
       st);
  // facets: a faint inner ring gives the cut-gem look
  stroke(im, inF(f, [c](V p) { return sdCircle(p, c, 21); }), 1.2f * f.s, alpha(kWhite, 0.18f), st);
  // reflected light at the bottom
  Style soft = st;
  soft.blur = 3 * f.s;
  // A crescent made from two circles: radius 31 on the centre minus radius 34 placed 8 units
  // higher. At the bottom the cut ends 26 units below the centre and 5 units remain; at the top it
  // reaches past the first circle, so nothing is left there.
  fill(im, inF(f, [c, inner](V p) { return opSub(inner(p) + 2, sdCircle(p, {c.x, c.y - 8}, 34)); }),
       solid(alpha(kWhite, 0.35f)), soft);
  // big glossy highlight
  auto hi = [c, inner](V p) { return opInter(sdEllipse(p, {c.x - 5, c.y - 17}, {22, 12}), inner(p) + 2); };
  Style gs = st;
  gs.blur = 1.2f * f.s;
  fill(im, inF(f, hi), inFP(f, linear({0, c.y - 29}, {0, c.y - 5}, {{0, alpha(kWhite, 0.95f)}, {1, alpha(kWhite, 0.1f)}})), gs);
  fill(im, inF(f, [c](V p) { return sdSparkle(p, {c.x + 17, c.y - 16}, 7); }), solid(alpha(kWhite, 0.95f)), st);
  // dark outline
  fill(im, inF(f, [outer](V p) { return opRing(outer(p), 1.2f); }), inFP(f, [base](V p, float) { return alpha(darken(base(p), 0.65f), 0.9f); }), st);
}

// Adapts a single colour to the point-to-colour function drawGem expects; the point is ignored.
auto gemColour(uint32_t rgb) {
  C col = hex(rgb);
  return [col](V) { return col; };
}

// Every peg value wears its own mark on the gem's face, so that a player who cannot tell the
// colours apart reads the value from the shape: the more a peg is worth, the more its mark has.
enum class Mark { Dot, Bar, Triangle, Square, Plus, Star, Ring };

// Works in the same 96x96 design as drawGem, so both can be drawn with one Frame and the mark
// lands on the gem's face.
float markShape(Mark m, V p) {
  const V c{48, 47};
  switch (m) {
    case Mark::Dot: return sdCircle(p, c, 8);
    case Mark::Bar: return sdBox(p, c, {17, 5}, 2);
    // Turning by -pi/2 puts a corner at the top. A triangle reaches 17 units above its centre but
    // only 8.5 below, so the centre is lowered by 2 to look balanced.
    case Mark::Triangle: return sdPoly(p, ngon({c.x, c.y + 2}, 17, 3, -kPi / 2)) - 1.5f;
    case Mark::Square: return sdBox(p, c, {12, 12}, 2);
    case Mark::Plus: return std::min(sdBox(p, c, {17, 5}, 1.5f), sdBox(p, c, {5, 17}, 1.5f));
    case Mark::Star: return sdPoly(p, starPoints({c.x, c.y + 1}, 19, 8)) - 1;
    case Mark::Ring: return opRing(sdCircle(p, c, 13), 4.5f);
  }
  // A value outside the enum counts as far outside any shape, so nothing is drawn for it.
  return 1e9f;
}

// The mark in white over a dark rim, drawn after the gem's gloss so that it reads on top.
void drawMark(Img& im, Frame f, Mark m) {
  Style st;
  st.box = around(f.origin, 56 * f.s);
  auto shape = [m](V p) { return markShape(m, p); };
  // Taking 3.5 off the distance grows the mark by that much on each side. The white mark drawn
  // next covers the middle and leaves the dark rim showing.
  fill(im, inF(f, [shape](V p) { return shape(p) - 3.5f; }), solid(alpha(hex(0x101018), 0.85f)), st);
  fill(im, inF(f, shape), solid(kWhite), st);
}

struct PegLook {
  const char* name;
  uint32_t colour, safe;      // the usual colour and the colour-safe palette's (Okabe-Ito)
  uint32_t colour2, safe2;    // the right half of a two-coloured peg (0: one colour)
  Mark mark;
};
// Each row yields two PNGs, NAME and NAME_safe, so names must stay unique. Some colours appear
// twice (the left half of peg_bluered equals peg_blue), which leaves the mark as the surest way to
// tell those pegs apart.
const PegLook kPegLooks[] = {
    {"peg_yellow", 0xffc21e, 0xf0e442, 0, 0, Mark::Dot},             // 50
    {"peg_bluered", 0x2f7cf0, 0x0072b2, 0xf0343e, 0xd55e00, Mark::Bar},  // 100
    {"peg_banafsh", 0x9b4dff, 0x56b4e9, 0, 0, Mark::Triangle},       // 150
    {"peg_blue", 0x2f7cf0, 0x0072b2, 0, 0, Mark::Square},            // 5000
    {"peg_red", 0xf0343e, 0xd55e00, 0, 0, Mark::Plus},               // 10000
    {"peg_green", 0x36c44a, 0x009e73, 0, 0, Mark::Star},             // 15000
    {"peg_soorati", 0xff6fb5, 0xcc79a7, 0, 0, Mark::Ring},           // 20000
};

// ------------------------------------------------------------------ text

struct Text {
  // Both masks hold coverage from 0 to 1. To line them up, the fill has to be placed ow pixels
  // right of and below the outline, as drawText does.
  Mask fill, outline;  // outline mask is larger by `ow` on each side
  int ow = 0;
};

Mask surfaceToMask(SDL_Surface* s) {
  Mask m;
  // Converting first fixes the layout, so alpha is byte 3 whatever format the text renderer
  // returned. The converted copy is freed here; the surface passed in still belongs to the caller.
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  m.w = c->w;
  m.h = c->h;
  m.a.resize(static_cast<size_t>(m.w) * m.h);
  SDL_LockSurface(c);
  for (int y = 0; y < m.h; ++y) {
    auto* row = static_cast<unsigned char*>(c->pixels) + static_cast<size_t>(y) * c->pitch;
    for (int x = 0; x < m.w; ++x) m.a[static_cast<size_t>(y) * m.w + x] = row[x * 4 + 3] / 255.f;
  }
  SDL_UnlockSurface(c);
  SDL_FreeSurface(c);
  return m;
}

// Renders `str` so that it fits in maxW x maxH (outline included), or at
// exactly `fixedPt` points when that is given.
Text renderText(const char* str, int maxW, int maxH, float outlineFrac, int fixedPt = 0, int* usedPt = nullptr) {
  int pt = fixedPt > 0 ? fixedPt : 100;
  // With a fixed size the loop starts at its last pass and accepts the size at once. Otherwise
  // passes 0 and 1 may correct it and pass 2 takes what it has. If 100 points gives k = 0.61, the
  // next pass tries 61 and keeps it when k is within 1.5% of 1.
  for (int iter = fixedPt > 0 ? 2 : 0; iter < 3; ++iter) {
    TTF_Font* font = TTF_OpenFont(g_font_path.c_str(), pt);
    if (!font) {
      std::fprintf(stderr, "assetgen: cannot open font %s: %s\n", g_font_path.c_str(), TTF_GetError());
      // Without the font neither the logo nor the pops can be drawn, so the whole program ends
      // here instead of counting a failure. By then main has joined the worker threads, so no job
      // is cut short.
      std::exit(1);
    }
    // The outline grows with the type size and is at least one pixel: 50 points at 0.09 gives 4.5,
    // cut to 4.
    int ow = std::max(1, static_cast<int>(pt * outlineFrac));
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    int w = 0, h = 0;
    TTF_SizeUTF8(font, str, &w, &h);
    // DejaVu's line box has generous ascender room above the digits; about
    // 75% of it is ink for capitals and digits.
    float wTot = w + 2.f * ow, hTot = h * 0.78f + 2.f * ow;
    // The tighter of width and height decides, so the text fits in both directions.
    float k = std::min(maxW / wTot, maxH / hTot);
    if (iter < 2 && (k < 0.985f || k > 1.015f)) {
      TTF_CloseFont(font);
      // The font is closed before going round again because the next pass opens it at the new
      // size. The size never drops below 8 points.
      pt = std::max(8, static_cast<int>(pt * k));
      continue;
    }
    if (usedPt) *usedPt = pt;
    Text t;
    t.ow = ow;
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, str, white);
    t.fill = surfaceToMask(s);
    SDL_FreeSurface(s);
    // Set only after the plain letters have been rendered. In the other order both masks would be
    // outlines and there would be no inner fill.
    TTF_SetFontOutline(font, ow);
    s = TTF_RenderUTF8_Blended(font, str, white);
    t.outline = surfaceToMask(s);
    SDL_FreeSurface(s);
    TTF_CloseFont(font);
    return t;
  }
  return {};
}

// Ink bounds of a mask (rows/columns with any coverage).
void inkBounds(const Mask& m, int& x0, int& y0, int& x1, int& y1) {
  // The bounds start inside out so that the first inked pixel sets all four. x1 and y1 are one
  // past the last inked pixel, which makes x1 - x0 the width. A mask with no ink keeps x0 = w and
  // x1 = 0, whose midpoint is still the middle of the mask.
  x0 = m.w;
  y0 = m.h;
  x1 = 0;
  y1 = 0;
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      if (m.a[static_cast<size_t>(y) * m.w + x] > 0.02f) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x + 1);
        y1 = std::max(y1, y + 1);
      }
}

// Bold outlined text with a soft shadow, a vertical fill gradient and a gloss
// on the upper half, centred on `centre`.
template <class P>
void drawText(Img& im, const Text& t, V centre, P fillPaint, C outline, C shadowCol, float shadowOff) {
  int x0, y0, x1, y1;
  // Centring uses the visible ink, not the mask's size, because the font's line box has empty
  // space above and below the letters. Ink from 10 to 110 centred on 256 puts the mask's left edge
  // at 256 - 60 = 196.
  inkBounds(t.outline, x0, y0, x1, y1);
  int ox = static_cast<int>(std::lround(centre.x - (x0 + x1) / 2.f));
  int oy = static_cast<int>(std::lround(centre.y - (y0 + y1) / 2.f));
  int blurR = std::max(1, t.ow / 2);
  // The blurred mask is given a margin of three blur radii per side so that the soft edge isn't
  // cut off. The next line moves its position back by the same margin, and the two must change
  // together.
  Mask sh = blurMask(t.outline, blurR, blurR * 3);
  fillMask(im, sh, ox - blurR * 3, oy - blurR * 3 + static_cast<int>(shadowOff), solid(shadowCol), shadowCol.a);
  fillMask(im, t.outline, ox, oy, solid(outline));
  // The shadow and outline must already be there: the fill goes on top, shifted by ow into the
  // middle of the larger outline mask.
  fillMask(im, t.fill, ox + t.ow, oy + t.ow, fillPaint);
  // gloss: the upper part of the letters gets a white sheen
  int fx0, fy0, fx1, fy1;
  inkBounds(t.fill, fx0, fy0, fx1, fy1);
  float top = oy + t.ow + fy0, bot = oy + t.ow + fy1;
  // The sheen stops 45% of the way down the letters' ink, measured on the fill so that the
  // outline's width doesn't move it.
  float mid = top + (bot - top) * 0.45f;
  Mask g = t.fill;
  for (int y = 0; y < g.h; ++y) {
    float py = oy + t.ow + y + 0.5f;
    // Strength falls from 0.45 + 0.1 = 0.55 at the top of the ink to about 0.1 at mid, then drops
    // to 0, which leaves a visible edge like a reflection. The + 1 keeps the divisor above zero
    // for very low text.
    float k = py < mid ? (0.45f * (1 - (py - top) / (mid - top + 1)) + 0.1f) : 0;
    for (int x = 0; x < g.w; ++x) g.a[static_cast<size_t>(y) * g.w + x] *= clamp01(k);
  }
  fillMask(im, g, ox + t.ow, oy + t.ow, solid(kWhite));
}

// ------------------------------------------------------------------ sprites

void spriteBall(Mood m, const char* name) {
  Img im(128, 128);
  // Origin and design centre are equal and the scale is 1, so the frame maps each point to itself
  // and the sprite is drawn exactly as designed.
  drawBall(im, {{64, 64}, 1, {64, 64}}, m);
  savePng(im, name);
}

void spritePin() {
  Img im(64, 64);
  drawPin(im, {{32, 32}, 1, {32, 32}});
  savePng(im, "pin");
}

// A peg in its usual colours (NAME) and in the colour-safe palette's (NAME_safe).
void spritePeg(const PegLook& k) {
  for (bool safe : {false, true}) {
    C left = hex(safe ? k.safe : k.colour);
    uint32_t right = safe ? k.safe2 : k.colour2;
    // A second colour of 0 means that there is none, and then both halves get the same colour.
    // Pure black therefore can't be used as a second colour.
    C other = right ? hex(right) : left;
    Img im(96, 96);
    Frame f{{48, 48}, 1, {48, 48}};
    drawGem(im, f, [left, other](V p) { return p.x < 48 ? left : other; });
    drawMark(im, f, k.mark);
    savePng(im, std::string(k.name) + (safe ? "_safe" : ""));
  }
}

void spriteGoal() {
  Img im(256, 128);
  const V c{128, 60};
  // glow behind
  fill(im, [c](V p) { return sdEllipse(p, {c.x, c.y + 16}, {86, 22}); }, solid(hex(0xffd36a, 0.9f)), {24, Blend::Add});
  fill(im, [c](V p) { return sdEllipse(p, {c.x, c.y + 12}, {70, 18}); }, solid(hex(0xff7ab8, 0.6f)), {16, Blend::Add});
  // a beam of light rising out of the nest
  auto beam = [c](V p) {
    // The beam is as wide as 172 px at the nest's opening and narrows to 128 px at the top edge of
    // the sprite.
    std::vector<V> q{{c.x - 86, c.y}, {c.x + 86, c.y}, {c.x + 64, 0}, {c.x - 64, 0}};
    return sdPoly(p, q);
  };
  // Opacity fades with height: 0.35 at the nest (y = 60), 0.175 at y = 30 and nothing at the top
  // edge, so the beam has no hard end.
  fill(im, beam, [c](V p, float) { return alpha(hex(0xfff2b0), 0.35f * clamp01(p.y / c.y)); }, {6, Blend::Add});

  // The lower half of an ellipse: c.y - p.y is negative below the centre line, and the
  // intersection keeps what is inside both shapes.
  auto bowl = [c](V p) { return opInter(sdEllipse(p, c, {100, 56}), c.y - p.y); };
  auto opening = [c](V p) { return sdEllipse(p, c, {96, 12}); };
  shadow(im, bowl, {0, 5}, 6, 0.35f);
  // The dark inside goes on before the woven body, which then hides its lower half. The upper half
  // stays visible as the far wall of the nest.
  fill(im, opening, linear({0, c.y - 12}, {0, c.y + 12}, {{0, hex(0x7a1f4a)}, {1, hex(0xb8306a)}}));
  // woven body
  fill(im, bowl, [c](V p, float d) {
    C base = mix(hex(0xff8fc4), hex(0xd94a8c), clamp01((p.y - c.y) / 56));
    float w1 = std::sin((p.x + p.y * 1.3f) * 0.28f), w2 = std::sin((p.x - p.y * 1.3f) * 0.28f);
    // Taking the larger of two crossing diagonal waves lights the strands in both directions and
    // leaves the dark spots in the gaps between them.
    float weave = (w1 > w2 ? w1 : w2);
    C col = mix(base, darken(base, 0.25f), 0.5f - 0.5f * weave);
    float side = std::fabs(p.x - c.x) / 100;
    col = mix(col, darken(base, 0.35f), side * side * 0.8f);
    return mix(col, darken(base, 0.4f), smooth(-6, 0, d) * 0.4f);
  });
  // rim
  auto rim = [opening](V p) { return opRing(opening(p), 6); };
  fill(im, rim, linear({0, c.y - 18}, {0, c.y + 18}, {{0, hex(0xffe0f0)}, {0.5f, hex(0xff9ccc)}, {1, hex(0xd0508a)}}));
  stroke(im, rim, 2, hex(0x7a1446));
  stroke(im, bowl, 2.5f, hex(0x7a1446));
  // the heart on the front
  auto heart = [c](V p) { return sdHeart(p, {c.x, c.y + 30}, 22); };
  fill(im, heart, solid(hex(0xff4a7a, 0.9f)), {10, Blend::Add});
  fill(im, heart, linear({0, c.y + 12}, {0, c.y + 50}, {{0, hex(0xff6a8e)}, {1, hex(0xd0103e)}}));
  stroke(im, heart, 3, kWhite);
  fill(im, [c](V p) { return sdEllipse(p, {c.x - 9, c.y + 20}, {6, 4}); }, solid(alpha(kWhite, 0.85f)), {1});
  // sparkles and rising hearts
  const V sp[4] = {{58, 20}, {196, 16}, {128, 10}, {222, 40}};
  const float ss[4] = {9, 8, 6, 5};
  for (int i = 0; i < 4; ++i) {
    V pc = sp[i];
    float r = ss[i];
    fill(im, [pc, r](V p) { return sdSparkle(p, pc, r); }, solid(hex(0xffffff)), {0, Blend::Add});
  }
  const V hp[2] = {{92, 30}, {164, 34}};
  for (V h : hp) {
    auto hh = [h](V p) { return sdHeart(p, h, 7); };
    fill(im, hh, solid(hex(0xff5a9a)));
    stroke(im, hh, 1.5f, kWhite);
  }
  savePng(im, "goal");
}

void spriteGround() {
  Img im(512, 64);
  constexpr int W = 512;
  // spikes of dark rock, hot at the base
  for (int i = -1; i <= 16; ++i) {
    // Spikes stand 32 px apart, so 16 fit in the strip. The loop runs from -1 to 16 to add one
    // beyond either end, whose rounded edge and outline spill into the picture there.
    float x = i * 32.f + 16;
    // The comparison counts as 1 or 0, so every third spike has its tip at y = 8 and the rest at y
    // = 5, slightly taller.
    float tip = 5 + 3 * (i % 3 == 0);
    std::vector<V> tri{{x - 15, 46}, {x, tip}, {x + 15, 46}};
    auto sdf = [tri](V p) { return sdPoly(p, tri) - 1.5f; };
    fill(im, sdf, [x](V p, float) {
      C rock = mix(hex(0x5a4458), hex(0x241a28), clamp01((p.x - x + 8) / 16));
      return mix(rock, hex(0xff5a1a), smooth(22, 44, p.y) * 0.8f);
    });
    stroke(im, sdf, 2, hex(0x1a0e16));
    fill(im, [x, tip](V p) { return sdSeg(p, {x - 2, tip + 6}, {x - 8, 34}, 1.2f); }, solid(alpha(kWhite, 0.35f)), {0.8f});
  }
  // glow over the spike bases
  fill(im, [](V p) { return 38 - p.y; }, [](V p, float) { return alpha(hex(0xff7a20), 0.6f * smooth(26, 42, p.y)); }, {0, Blend::Add});
  // lava with a wavy top that tiles every 512 px
  auto surf = [](float x) {
    // Both waves complete a whole number of cycles (8 and 19) over 512 px, which makes the height
    // and slope match at the two ends. A fractional count would show a step at the seam. The
    // surface stays between y = 36 and y = 44.
    return 40 + 2.5f * std::sin(x * 2 * kPi * 8 / W) + 1.5f * std::sin(x * 2 * kPi * 19 / W + 1.3f);
  };
  auto lava = [surf](V p) { return surf(p.x) - p.y; };
  fill(im, lava, [](V p, float d) {
    Grad g{{0, hex(0xffe25a)}, {0.25f, hex(0xff8a1e)}, {0.7f, hex(0xe8341a)}, {1, hex(0x9a0e1a)}};
    // Maps y = 36, the highest the surface gets, to 0 and the bottom edge at 64 to 1.
    C col = g.at((p.y - 36) / 28);
    // p.x / 16 runs over 32 cells across the strip, and W / 16 hands that same count to the noise
    // as its period, so the pattern joins up at the ends.
    float n = vnoise(p.x / 16, p.y / 8, 7, W / 16, 0);
    col = mix(col, hex(0xffd040), n * 0.25f * smooth(44, 60, p.y));
    return col;
  });
  // a bright crust line along the surface
  fill(im, [surf](V p) { return std::fabs(surf(p.x) + 1.5f - p.y) - 1.3f; }, solid(hex(0xfff2a0, 0.9f)), {0.8f});
  // bubbles, wrapped so the strip tiles
  Rng r(3);
  for (int i = 0; i < 14; ++i) {
    float bx = r.range(0, W), by = r.range(46, 60), br = r.range(1.5f, 4.5f);
    // Each bubble is drawn three times, 512 px apart. One centred at x = 510 with radius 4 is cut
    // at the right edge, and its copy at x = -2 supplies the missing part at the left.
    for (int k = -1; k <= 1; ++k) {
      V bc{bx + k * W, by};
      fill(im, [bc, br](V p) { return opRing(sdCircle(p, bc, br), 0.8f); }, solid(hex(0xffe27a, 0.8f)));
      fill(im, [bc, br](V p) { return sdCircle(p, {bc.x - br * 0.35f, bc.y - br * 0.35f}, br * 0.3f); }, solid(hex(0xfffbe0)));
    }
  }
  savePng(im, "ground");
}

void spriteWall() {
  Img im(64, 512);
  auto col = [](V p) { return sdBox(p, {32, 256}, {30, 254}, 14); };
  fill(im, col, [](V p, float d) {
    C base = hex(0xa6aec4);
    // cylindrical light from the left
    float u = (p.x - 2) / 60;
    // A parabola that peaks at 30% of the width. The left edge gets about 0.89 and the right edge
    // about 0.41, so the wall looks round and lit from the left.
    float light = 1.0f - 0.55f * (u - 0.3f) * (u - 0.3f) * 2.2f;
    C c = mix(darken(base, 0.45f), lighten(base, 0.25f), clamp01(light));
    // blocks, 64 px tall with staggered joints, each with a small bevel
    int row = static_cast<int>(p.y / 64);
    float yy = p.y - row * 64.f;
    // Rows alternate between a joint at x = 22 and one at x = 42, which gives two unequal blocks
    // per row and no joint running straight through.
    float jx = (row % 2) ? 22.f : 42.f;
    bool leftBlock = p.x < jx;
    float x0 = leftBlock ? 0.f : jx, x1 = leftBlock ? jx : 64.f;
    // Distances to the left and top sides are kept apart from those to the right and bottom.
    // Whichever is smaller tells below whether the bevel here is lightened or darkened.
    float nearLit = std::min(p.x - x0, yy), nearDark = std::min(x1 - p.x, 64 - yy);
    float edge = std::min(nearLit, nearDark);
    // The hash depends on the row and side alone, so a whole block shares one tone, and that tone
    // is the same on every run.
    c = lighten(c, (hashf(row, leftBlock, 5) - 0.5f) * 0.16f);
    float n = vnoise(p.x / 7, p.y / 7, 11) * 0.5f + vnoise(p.x / 3, p.y / 3, 12) * 0.5f;
    c = mix(c, darken(c, 0.3f), n * 0.35f);
    float bevel = 1 - smooth(1.5f, 5, edge);
    c = nearLit < nearDark ? lighten(c, bevel * 0.3f) : darken(c, bevel * 0.25f);
    // The last 0.6 px before a block's edge becomes plain mortar colour and fades out by 1.8 px.
    // It comes after the bevel, or the bevel would tint the joints.
    c = mix(c, hex(0x555c72), 1 - smooth(0.6f, 1.8f, edge));
    return mix(c, hex(0x4a5066), smooth(-5, 0, d) * 0.35f);
  });
  stroke(im, col, 2.5f, hex(0x41465a));
  savePng(im, "wall");
}

void drawHouse(Img& im, bool love) {
  // ground shadow and little bushes
  fill(im, [](V p) { return sdEllipse(p, {96, 176}, {76, 10}); }, solid(hex(0x000000, 0.25f)), {5});
  // chimney (behind the roof)
  auto chim = [](V p) { return sdBox(p, {136, 52}, {10, 20}, 3); };
  fill(im, chim, linear({126, 0}, {146, 0}, {{0, hex(0xd8664a)}, {1, hex(0xa43e2e)}}));
  stroke(im, chim, 3, hex(0x6a2a22));
  // walls
  auto wall = [](V p) { return sdBox(p, {96, 126}, {56, 48}, 8); };
  fill(im, wall, linear({0, 80}, {0, 174}, {{0, hex(0xfff6e4)}, {1, hex(0xf2d4a8)}}));
  // little wooden planks
  for (int i = 0; i < 5; ++i) {
    float y = 96 + i * 17.f;
    // On its own the line is endless sideways; intersecting it with the wall shrunk by 2 px ends
    // it just inside the outline.
    fill(im, [y, wall](V p) { return opInter(std::fabs(p.y - y) - 0.7f, wall(p) + 2); }, solid(hex(0xd8b488, 0.6f)));
  }
  stroke(im, wall, 3.5f, hex(0x7a4a30));
  // roof
  std::vector<V> roofTri{{22, 94}, {96, 26}, {170, 94}};
  auto roof = [roofTri](V p) { return sdPoly(p, roofTri) - 7; };
  C r0 = love ? hex(0xff8cc0) : hex(0xff7a6a), r1 = love ? hex(0xd8488e) : hex(0xd0404e);
  shadow(im, roof, {0, 5}, 4, 0.3f);
  fill(im, roof, [r0, r1](V p, float d) {
    C col = mix(r0, r1, clamp01((p.y - 20) / 80));
    // Position within a 14 px row of roof tiles. The last few pixels, from 10 on, are darkened, so
    // each row appears to cast a shadow on the next.
    float band = std::fmod(p.y + 200, 14.f);
    col = mix(col, darken(col, 0.18f), smooth(10, 13, band));
    // The light edge is limited to the part above y = 70, so that it lies along the upper slopes
    // and not under the eaves.
    return mix(col, lighten(r0, 0.35f), smooth(-3, 0, d) * (p.y < 70 ? 0.5f : 0.f));
  });
  stroke(im, roof, 3.5f, love ? hex(0x7a1f4e) : hex(0x7a2430));
  // attic window (a heart when in love)
  if (love) {
    auto h = [](V p) { return sdHeart(p, {96, 66}, 11); };
    fill(im, h, solid(hex(0xffd86a, 0.9f)), {12, Blend::Add});
    fill(im, h, radial({96, 64}, 14, {{0, hex(0xfffbe0)}, {1, hex(0xffc23a)}}));
    stroke(im, h, 2.5f, hex(0x7a1f4e));
  } else {
    auto w = [](V p) { return sdCircle(p, {96, 66}, 10); };
    fill(im, w, linear({0, 56}, {0, 76}, {{0, hex(0xbdeaff)}, {1, hex(0x5fb0e8)}}));
    stroke(im, w, 3, hex(0x7a4a30));
  }
  // windows
  const V wins[2] = {{62, 118}, {130, 118}};
  for (V wc : wins) {
    auto w = [wc](V p) { return sdBox(p, wc, {14, 14}, 4); };
    if (love) {
      fill(im, w, solid(hex(0xffcf5a, 0.9f)), {14, Blend::Add});
      fill(im, w, radial(wc, 20, {{0, hex(0xfff8d0)}, {1, hex(0xffb83a)}}));
    } else {
      fill(im, w, linear({0, wc.y - 14}, {0, wc.y + 14}, {{0, hex(0xcff0ff)}, {1, hex(0x5aa8e0)}}));
      fill(im, [wc](V p) { return sdSeg(p, {wc.x - 8, wc.y + 4}, {wc.x + 2, wc.y - 8}, 2); }, solid(alpha(kWhite, 0.7f)));
    }
    fill(im, [wc](V p) { return std::min(sdBox(p, wc, {1.5f, 13}, 0), sdBox(p, wc, {13, 1.5f}, 0)); }, solid(hex(0xfff6e4)));
    stroke(im, w, 3, hex(0x7a4a30));
    // flower box
    auto fb = [wc](V p) { return sdBox(p, {wc.x, wc.y + 18}, {17, 4}, 2); };
    fill(im, fb, solid(hex(0xb8703e)));
    stroke(im, fb, 2, hex(0x6a3a20));
    for (int i = -1; i <= 1; ++i) {
      V fc{wc.x + i * 10.f, wc.y + 12};
      fill(im, [fc](V p) { return sdCircle(p, fc, 3.5f); }, solid(love ? hex(0xff5a9a) : hex(0xff7a5a)));
      fill(im, [fc](V p) { return sdCircle(p, fc, 1.3f); }, solid(hex(0xffe27a)));
    }
  }
  // door
  auto door = [](V p) { return std::min(sdBox(p, {96, 156}, {15, 18}, 0), sdCircle(p, {96, 140}, 15)); };
  // The door shape is a box joined to a circle of the same half-width, 15, at its top, which gives
  // a round arch without a step at the sides.
  fill(im, door, linear({80, 0}, {112, 0}, {{0, hex(0xc07a48)}, {1, hex(0x8a4e2a)}}));
  // The gap between the two door leaves is an endless vertical line, so the explicit box is what
  // confines it to the door's height.
  fill(im, [](V p) { return std::fabs(p.x - 96) - 0.8f; }, solid(hex(0x6a3a20, 0.6f)), {0, Blend::Over, {80, 126, 112, 174}});
  stroke(im, door, 3, hex(0x5a301a));
  fill(im, [](V p) { return sdCircle(p, {104, 156}, 2.5f); }, solid(hex(0xffd24a)));
  // bushes
  const V bushes[2] = {{36, 166}, {158, 166}};
  for (V b : bushes) {
    auto sh = [b](V p) {
      return std::min(std::min(sdCircle(p, b, 12), sdCircle(p, {b.x - 11, b.y + 4}, 9)), sdCircle(p, {b.x + 11, b.y + 4}, 9));
    };
    fill(im, sh, linear({0, b.y - 12}, {0, b.y + 12}, {{0, hex(0x8ee06a)}, {1, hex(0x3a9a4a)}}));
    stroke(im, sh, 2.5f, hex(0x24603a));
  }
  if (love) {
    const V hs[3] = {{142, 24}, {156, 12}, {128, 10}};
    const float sz[3] = {6, 8, 5};
    for (int i = 0; i < 3; ++i) {
      V hc = hs[i];
      float s = sz[i];
      auto hh = [hc, s](V p) { return sdHeart(p, hc, s); };
      fill(im, hh, solid(hex(0xff3a7a)));
      stroke(im, hh, 1.5f, kWhite);
    }
  } else {
    // a puff of smoke
    const V puffs[3] = {{140, 24}, {148, 14}, {158, 8}};
    const float pr[3] = {5, 6, 4.5f};
    for (int i = 0; i < 3; ++i) {
      V pc = puffs[i];
      float r = pr[i];
      fill(im, [pc, r](V p) { return sdCircle(p, pc, r); }, solid(hex(0xffffff, 0.8f)), {1});
    }
  }
}

void spriteHouse(bool love) {
  Img im(192, 192);
  drawHouse(im, love);
  savePng(im, love ? "house_love" : "house");
}

// Capsule bar with a pivot bolt.
void spriteBar() {
  Img im(512, 48);
  auto bar = [](V p) { return sdSeg(p, {26, 23}, {486, 23}, 18); };
  shadow(im, bar, {0, 3}, 3, 0.4f);
  fill(im, bar, [](V p, float d) {
    Grad g{{0, hex(0xffd27a)}, {0.45f, hex(0xffa23a)}, {1, hex(0xc8601e)}};
    // The capsule's centre is at y = 23 with radius 18, so it spans y = 5 to 41 and this runs from
    // 0 to 1 over exactly that. Moving or resizing the bar means changing both numbers.
    C col = g.at((p.y - 5) / 36);
    return mix(col, hex(0x8a3a12), smooth(-4, 0, d) * 0.4f);
  });
  fill(im, [](V p) { return sdSeg(p, {34, 15}, {478, 15}, 5); }, linear({0, 10}, {0, 20}, {{0, alpha(kWhite, 0.8f)}, {1, alpha(kWhite, 0.15f)}}), {1});
  stroke(im, bar, 2.5f, hex(0x7a3010));
  // bolt in the middle, where it turns
  auto bolt = [](V p) { return sdCircle(p, {256, 23}, 10); };
  fill(im, bolt, linear({248, 14}, {264, 32}, {{0, hex(0xffffff)}, {0.5f, hex(0xb8c2d0)}, {1, hex(0x5a6677)}}));
  stroke(im, bolt, 2, hex(0x2e3644));
  fill(im, [](V p) { return sdSeg(p, {250, 29}, {262, 17}, 1.6f); }, solid(hex(0x3a4454)));
  savePng(im, "bar");
}

void spritePaddle() {
  Img im(384, 64);
  auto pad = [](V p) { return sdSeg(p, {34, 30}, {350, 30}, 24); };
  shadow(im, pad, {0, 4}, 4, 0.4f);
  fill(im, pad, [](V p, float d) {
    Grad g{{0, hex(0x9aeaff)}, {0.4f, hex(0x3ab4f0)}, {1, hex(0x1a5cb0)}};
    // The same relation as for the bar: centre 30 and radius 24 give a span from y = 6 to 54, 48
    // px in all.
    C col = g.at((p.y - 6) / 48);
    return mix(col, hex(0x0e3a80), smooth(-5, 0, d) * 0.4f);
  });
  fill(im, [](V p) { return sdSeg(p, {42, 18}, {342, 18}, 8); }, linear({0, 10}, {0, 26}, {{0, alpha(kWhite, 0.85f)}, {1, alpha(kWhite, 0.1f)}}), {1.2f});
  // grip dimples
  for (int i = -2; i <= 2; ++i) {
    float x = 192 + i * 14.f;
    fill(im, [x](V p) { return sdSeg(p, {x, 32}, {x, 42}, 2.5f); }, solid(hex(0x0e3a80, 0.45f)));
  }
  stroke(im, pad, 2.5f, hex(0x0a2e66));
  savePng(im, "paddle");
}

void spriteStar(bool full) {
  Img im(128, 128);
  const V c{64, 68};
  std::vector<V> pts = starPoints(c, 52, 24);
  auto star = [pts](V p) { return sdPoly(p, pts) - 6; };
  if (full) {
    shadow(im, star, {0, 4}, 5, 0.4f);
    fill(im, star, [c](V p, float d) {
      Grad g{{0, hex(0xfff6b0)}, {0.5f, hex(0xffcc2a)}, {1, hex(0xf28a00)}};
      C col = g.at(len(p - V{c.x - 8, c.y - 14}) / 64);
      // facets: each arm has a lit and a shaded half
      float a = std::atan2(p.y - c.y, p.x - c.x) + kPi / 2;
      // remainder folds the angle into plus or minus 36 degrees around the nearest arm; the
      // quarter turn added above puts the upper arm at zero. An angle of 80 degrees gives 8, on
      // the shaded side, and 64 gives -8, on the lit side.
      float sector = std::remainder(a, 2 * kPi / 5);
      float lit = sector < 0 ? 0.18f : -0.12f;
      // The shading fades in between 4 and 20 px from the centre, so the ten facets don't meet in
      // a harsh point.
      col = lit > 0 ? lighten(col, lit * smooth(4, 20, len(p - c))) : darken(col, -lit * smooth(4, 20, len(p - c)));
      return mix(col, hex(0xc86a00), smooth(-5, 0, d) * 0.4f);
    });
    stroke(im, star, 3.5f, hex(0xa04e00));
    fill(im, [c](V p) { return sdEllipse(rot(p - V{c.x - 14, c.y - 18}, -0.6f), {0, 0}, {10, 5}); }, solid(alpha(kWhite, 0.85f)), {1.2f});
    fill(im, [](V p) { return sdSparkle(p, {98, 30}, 9); }, solid(kWhite));
  } else {
    fill(im, star, solid(hex(0x1a1a2a, 0.28f)));
    stroke(im, star, 6, hex(0xb8bcc8));
    // Two thin lines along the inner and outer edges of the 6 px grey band, 3 px either side of
    // the star's edge, keep the empty star visible on light and dark backgrounds.
    stroke(im, [star](V p) { return star(p) + 3; }, 1.2f, hex(0x6a6e7a, 0.8f));
    stroke(im, [star](V p) { return star(p) - 3; }, 1.2f, hex(0x6a6e7a, 0.8f));
  }
  savePng(im, full ? "star" : "star_empty");
}

// 512x512 panel: the body is inset 20 px left/right, 16 px top and 28 px
// bottom (room for the shadow), corner radius 44.
void spritePanel(bool dark) {
  Img im(512, 512);
  auto body = [](V p) { return sdBox(p, {256, 250}, {236, 234}, 44); };
  shadow(im, body, {0, 8}, 14, dark ? 0.5f : 0.35f);
  if (dark) {
    // Opaque: panels sit over the field, and nothing of it may show through their text.
    fill(im, body, linear({0, 16}, {0, 484}, {{0, hex(0x2a2a4e)}, {0.15f, hex(0x1a1a34)}, {1, hex(0x12122a)}}));
    stroke(im, [body](V p) { return body(p) + 2; }, 2, alpha(kWhite, 0.22f));
  } else {
    // Moving the sample point up by 6 moves the shape down by 6. The lip is filled before the
    // body, so just its lowest strip shows and gives the panel some thickness.
    auto lip = [body](V p) { return body(p - V{0, 6}); };
    fill(im, lip, solid(hex(0xd6dae6)));
    fill(im, body, [](V p, float d) {
      C col = mix(hex(0xffffff), hex(0xf0f2f8), smooth(16, 140, p.y));
      return mix(col, hex(0xe4e8f2), smooth(-6, 0, d) * 0.5f);
    });
    stroke(im, [body](V p) { return body(p) + 5; }, 2, alpha(kWhite, 0.9f));
  }
  savePng(im, dark ? "panel_dark" : "panel");
}

// Tintable glossy control: white-ish body over a darker lip.
template <class S>
void glossyControl(Img& im, S shape, float lipH, float top, float bottom) {
  // Same method as the light panel's lip, with the depth chosen by the caller. The shadow is cast
  // from the lip and not from the body, because the lip is the lowest edge.
  auto lip = [shape, lipH](V p) { return shape(p - V{0, lipH}); };
  shadow(im, lip, {0, 3}, 5, 0.4f);
  fill(im, lip, solid(hex(0xb8bdcc)));
  fill(im, shape, [top, bottom](V p, float d) {
    C col = mix(hex(0xffffff), hex(0xe6e9f2), clamp01((p.y - top) / (bottom - top)));
    return mix(col, hex(0xd0d5e2), smooth(-5, 0, d) * 0.5f);
  });
  // The outline follows the union of body and lip, so there is one line around the whole control
  // and none across the step between them.
  stroke(im, [shape, lipH](V p) { return opUnion(shape(p), shape(p - V{0, lipH})); }, 2, hex(0x8a90a4, 0.7f));
}

void spriteButton() {
  Img im(384, 128);
  auto pill = [](V p) { return sdBox(p, {192, 56}, {178, 46}, 46); };
  // The last two arguments are the pill's own top and bottom, 56 - 46 and 56 + 46, between which
  // the shading runs. They aren't derived from the shape, so keep them in step with it.
  glossyControl(im, pill, 9, 10, 102);
  fill(im, [pill](V p) { return opInter(sdBox(p, {192, 34}, {158, 20}, 20), pill(p) + 6); },
       linear({0, 14}, {0, 56}, {{0, alpha(kWhite, 0.95f)}, {1, alpha(kWhite, 0.2f)}}), {1.5f});
  savePng(im, "button");
}

void spriteButtonRound() {
  Img im(128, 128);
  auto disc = [](V p) { return sdCircle(p, {64, 58}, 52); };
  glossyControl(im, disc, 7, 6, 110);
  fill(im, [](V p) { return sdEllipse(p, {64, 34}, {34, 18}); }, linear({0, 16}, {0, 52}, {{0, alpha(kWhite, 0.95f)}, {1, alpha(kWhite, 0.15f)}}), {1.5f});
  savePng(im, "button_round");
}

// Shared by the level button and the lock so that both have the same outline and can stand in for
// each other in a grid.
auto tileShape() {
  return [](V p) { return sdBox(p, {64, 58}, {54, 52}, 22); };
}

void spriteLevelButton() {
  Img im(128, 128);
  auto tile = tileShape();
  glossyControl(im, tile, 8, 6, 110);
  fill(im, [tile](V p) { return opInter(sdBox(p, {64, 30}, {44, 18}, 16), tile(p) + 5); },
       linear({0, 10}, {0, 50}, {{0, alpha(kWhite, 0.9f)}, {1, alpha(kWhite, 0.1f)}}), {1.5f});
  savePng(im, "level_button");
}

void spriteLock() {
  Img im(128, 128);
  auto tile = tileShape();
  auto lip = [tile](V p) { return tile(p - V{0, 8}); };
  shadow(im, lip, {0, 3}, 5, 0.4f);
  fill(im, lip, solid(hex(0x14142a, 0.95f)));
  fill(im, tile, linear({0, 6}, {0, 110}, {{0, hex(0x4a4a72, 0.95f)}, {1, hex(0x26264a, 0.95f)}}));
  stroke(im, [tile](V p) { return tile(p) + 2; }, 1.5f, alpha(kWhite, 0.18f));
  // padlock, in the upper part of the tile: the level's number goes under it
  const V up{0, 14};
  auto shackle = [up](V p) {
    // Adding to the sample point moves the drawing up by 14 px, so the padlock can stay described
    // by its centred coordinates.
    p = p + up;
    // The angles pi to 2 pi give the upper half of the ring. Its ends are at x = 64 - 15 = 49 and
    // 64 + 15 = 79, where the two straight legs start.
    float d = sdArc(p, {64, 48}, 15, 5, kPi, 2 * kPi);
    d = std::min(d, sdSeg(p, {49, 48}, {49, 62}, 5));
    d = std::min(d, sdSeg(p, {79, 48}, {79, 62}, 5));
    return d;
  };
  fill(im, shackle, linear({48, 16}, {80, 48}, {{0, hex(0xf4f8fc)}, {0.5f, hex(0xa8b2c0)}, {1, hex(0x5a6677)}}));
  stroke(im, shackle, 2, hex(0x1e2230));
  auto body = [up](V p) { return sdBox(p + up, {64, 76}, {25, 20}, 6); };
  shadow(im, body, {0, 3}, 3, 0.4f);
  // Drawn after the shackle, so the lock's body covers the ends of the legs. The gradient limits
  // 42 and 82 already include the 14 px shift: 76 - 14 = 62, plus and minus 20.
  fill(im, body, linear({0, 42}, {0, 82}, {{0, hex(0xffe27a)}, {0.5f, hex(0xffb82a)}, {1, hex(0xd8801a)}}));
  fill(im, [up](V p) { return sdBox(p + up, {64, 62}, {21, 4}, 3); }, solid(alpha(kWhite, 0.55f)), {1});
  auto hole = [up](V p) { p = p + up; return std::min(sdCircle(p, {64, 72}, 5), sdBox(p, {64, 80}, {2.5f, 7}, 1.5f)); };
  fill(im, hole, solid(hex(0x5a3010)));
  stroke(im, body, 2.5f, hex(0x7a4210));
  savePng(im, "lock");
}

// ------------------------------------------------------------------ icons

template <class S>
void icon(const char* name, S glyph) {
  Img im(128, 128);
  // A faint shadow from the glyph itself, 3 px lower and shrunk by 1 px before blurring, so the
  // white glyph drawn over it keeps a soft edge on pale backgrounds.
  fill(im, [glyph](V p) { return glyph(p - V{0, 3}) + 1; }, solid(hex(0x000000)), {3, Blend::Over, {}, 0.28f});
  fill(im, glyph, solid(kWhite));
  savePng(im, std::string("icon_") + name);
}

float noteGlyph(V p) {
  float d = sdEllipse(rot(p - V{44, 90}, -0.35f), {0, 0}, {14, 10.5f});
  d = std::min(d, sdEllipse(rot(p - V{84, 80}, -0.35f), {0, 0}, {14, 10.5f}));
  d = std::min(d, sdBox(p, {54.5f, 60}, {4, 30}, 1));
  d = std::min(d, sdBox(p, {94.5f, 50}, {4, 30}, 1));
  std::vector<V> beam{{50.5f, 26}, {98.5f, 14}, {98.5f, 28}, {50.5f, 40}};
  d = std::min(d, sdPoly(p, beam) - 1);
  return d;
}

void icons() {
  icon("pause", [](V p) { return std::min(sdBox(p, {46, 64}, {11, 34}, 6), sdBox(p, {82, 64}, {11, 34}, 6)); });
  icon("play", [](V p) { return sdPoly(p, {{46, 36}, {46, 92}, {92, 64}}) - 7; });
  icon("music_on", [](V p) { return noteGlyph(p); });
  icon("music_off", [](V p) {
    float slash = sdSeg(p, {22, 22}, {106, 106}, 5.5f);
    // The note is cut by a slash 4 px wider on each side before the real slash is added. The gap
    // this leaves keeps the two white shapes from merging.
    return std::min(opSub(noteGlyph(p), slash - 4), slash);
  });
  // A speaker with two waves: the sound effects switch.
  auto speaker = [](V p) {
    float body = std::min(sdBox(p, {34, 64}, {10, 14}, 3), sdPoly(p, {{36, 50}, {64, 28}, {64, 100}, {36, 78}}) - 3);
    float wave1 = sdArc(p, {62, 64}, 20, 4.5f, -0.9f, 0.9f);
    float wave2 = sdArc(p, {62, 64}, 36, 4.5f, -0.8f, 0.8f);
    return std::min(body, std::min(wave1, wave2));
  };
  icon("sound_on", speaker);
  icon("sound_off", [](V p) {
    float body = std::min(sdBox(p, {34, 64}, {10, 14}, 3), sdPoly(p, {{36, 50}, {64, 28}, {64, 100}, {36, 78}}) - 3);
    float cross = std::min(sdSeg(p, {78, 48}, {106, 80}, 5), sdSeg(p, {106, 48}, {78, 80}, 5));
    return std::min(body, cross);
  });
  icon("home", [](V p) {
    float roof = sdPoly(p, {{22, 66}, {64, 26}, {106, 66}}) - 4;
    float body = sdBox(p, {64, 84}, {30, 26}, 4);
    float d = std::min(roof, body);
    d = opSub(d, sdBox(p, {64, 98}, {9, 14}, 3));
    return d;
  });
  icon("restart", [](V p) {
    const V c{64, 66};
    const float r = 32, a1 = 4.1f;
    // The arc runs clockwise on screen from -1 to 4.1 radians and leaves a gap at the top for the
    // arrowhead.
    float d = sdArc(p, c, r, 7, -1.0f, a1);
    V e{c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
    V tng{-std::sin(a1), std::cos(a1)}, nrm{std::cos(a1), std::sin(a1)};
    // The head sits on the arc's end e: tng points onwards along the circle and nrm outwards. The
    // tip is 22 px ahead, and the base corners are 19 px to either side and 3 px back, so that the
    // head overlaps the arc.
    V tip = e + tng * 22;
    V b0 = e + nrm * 19 - tng * 3, b1 = e - nrm * 19 - tng * 3;
    return std::min(d, sdPoly(p, {tip, b0, b1}) - 2);
  });
  icon("next", [](V p) { return std::min(sdPoly(p, {{36, 36}, {36, 92}, {78, 64}}) - 6, sdBox(p, {90, 64}, {8, 32}, 4)); });
  icon("back", [](V p) {
    float d = sdSeg(p, {36, 64}, {98, 64}, 8);
    d = std::min(d, sdSeg(p, {34, 64}, {62, 36}, 8));
    return std::min(d, sdSeg(p, {34, 64}, {62, 92}, 8));
  });
  icon("trash", [](V p) {
    float lid = sdSeg(p, {28, 36}, {100, 36}, 6);
    float handle = opRing(sdBox(p, {64, 28}, {14, 8}, 4), 3.5f);
    handle = opInter(handle, 34 - p.y);
    float body = sdPoly(p, {{36, 50}, {92, 50}, {86, 106}, {42, 106}}) - 4;
    for (float x : {52.f, 64.f, 76.f}) body = opSub(body, sdSeg(p, {x, 62}, {x, 94}, 3.2f));
    return std::min(std::min(lid, handle), body);
  });
  icon("gift", [](V p) {
    float box = sdBox(p, {64, 84}, {34, 24}, 4);
    float lid = sdBox(p, {64, 54}, {42, 10}, 4);
    float d = std::min(box, lid);
    // Cuts a thin gap between lid and box, around y = 66.5. The next line cuts two vertical gaps
    // at x = 55.5 and 72.5, and the strip left between them reads as the ribbon.
    d = opSub(d, std::fabs(p.y - 66.5f) - 1.8f);
    d = opSub(d, std::min(std::fabs(p.x - 55.5f), std::fabs(p.x - 72.5f)) - 1.6f);
    float bow = opRing(sdEllipse(rot(p - V{49, 34}, 0.45f), {0, 0}, {14, 8}), 4);
    bow = std::min(bow, opRing(sdEllipse(rot(p - V{79, 34}, -0.45f), {0, 0}, {14, 8}), 4));
    bow = std::min(bow, sdCircle(p, {64, 40}, 6));
    // Keeps the part of the bow above y = 43.5, just short of the lid's top edge at 44.
    return std::min(d, opSub(bow, 43.5f - p.y));
  });
  icon("clock", [](V p) {
    float d = opRing(sdCircle(p, {64, 66}, 38), 6.5f);
    d = std::min(d, sdSeg(p, {64, 66}, {64, 42}, 5));
    d = std::min(d, sdSeg(p, {64, 66}, {82, 76}, 5));
    d = std::min(d, sdBox(p, {64, 20}, {10, 4}, 2));
    return d;
  });
  icon("link", [](V p) {
    V a = rot(p - V{45, 83}, kPi / 4), b = rot(p - V{83, 45}, kPi / 4);
    float l1 = opRing(sdBox(a, {0, 0}, {29, 15}, 15), 6);
    float l2 = opRing(sdBox(b, {0, 0}, {29, 15}, 15), 6);
    // interlock: the first link is cut where the second passes over it
    float cut = opInter(opRing(sdBox(b, {0, 0}, {29, 15}, 15), 11), (128 - p.x - p.y) * 0.7071f);
    // The cut is limited to one side of the line x + y = 128, which passes through both links'
    // centres. They cross once on either side, so one crossing shows a gap and at the other they
    // simply join.
    l1 = opSub(l1, cut);
    return std::min(l1, l2);
  });
  icon("star", [](V p) { return sdPoly(p, starPoints({64, 68}, 50, 23)) - 5; });
  icon("check", [](V p) { return std::min(sdSeg(p, {28, 66}, {52, 92}, 10), sdSeg(p, {52, 92}, {100, 38}, 10)); });
  icon("close", [](V p) { return std::min(sdSeg(p, {34, 34}, {94, 94}, 10), sdSeg(p, {94, 34}, {34, 94}, 10)); });
  icon("left", [](V p) { return std::min(sdSeg(p, {76, 28}, {44, 64}, 10), sdSeg(p, {44, 64}, {76, 100}, 10)); });
  icon("right", [](V p) { return std::min(sdSeg(p, {52, 28}, {84, 64}, 10), sdSeg(p, {84, 64}, {52, 100}, 10)); });
}

// ------------------------------------------------------------------ backgrounds

struct BgLook {
  C top, mid, bottom, bokeh;
  bool stars = false, hills = false;
  // Fixes the random stars and discs, so a background looks the same on every run.
  uint32_t seed;
};

void spriteBg(const BgLook& L, const char* name) {
  Img im(360, 640);
  Grad g{{0, L.top}, {0.5f, L.mid}, {1, L.bottom}};
  // A constant distance of -1 counts as inside everywhere, so the paint covers the whole image.
  // The vignette and the small white and dot sprites use the same device.
  fill(im, [](V) { return -1.f; }, [g](V p, float) { return g.at(p.y / 640); });
  // a soft light from above
  fill(im, [](V p) { return sdCircle(p, {180, -40}, 150); }, solid(alpha(kWhite, 0.2f)), {140, Blend::Add});
  Rng r(L.seed);
  // The stars draw from the same random sequence as the discs below and come first. Switching them
  // on, or changing how many numbers a star uses, therefore moves all the discs too.
  if (L.stars) {
    for (int i = 0; i < 70; ++i) {
      V c{r.range(0, 360), r.range(0, 420)};
      float rad = r.range(0.6f, 1.6f), a = r.range(0.4f, 1.f);
      // The small box restricts the work to a few pixels around the star instead of scanning
      // 360x640 for each of the 70.
      fill(im, [c, rad](V p) { return sdCircle(p, c, rad); }, solid(alpha(kWhite, a)), {0.8f, Blend::Over, around(c, 4)});
      if (rad > 1.4f) fill(im, [c](V p) { return sdSparkle(p, c, 6); }, solid(alpha(kWhite, 0.7f)), {0, Blend::Over, around(c, 8)});
    }
  }
  for (int i = 0; i < 26; ++i) {
    V c{r.range(-20, 380), r.range(-20, 660)};
    float rad = r.range(8, 46), a = r.range(0.05f, 0.2f), soft = r.range(1.5f, 6);
    // The box has to hold the radius and the soft edge, with 2 px to spare, or large discs would
    // show straight sides. The random strength goes in as the style's opacity, while the paint
    // shapes the disc.
    Style st{soft, Blend::Over, around(c, rad + soft + 2), a};
    C col = mix(L.bokeh, kWhite, r.uni() * 0.6f);
    fill(im, [c, rad](V p) { return sdCircle(p, c, rad); }, [c, rad, col](V p, float) {
      // bokeh discs are brighter towards their rim
      return alpha(col, 0.6f + 0.4f * smooth(rad * 0.5f, rad, len(p - c)));
    }, st);
  }
  if (L.hills) {
    auto far = [](V p) { return (560 + 18 * std::sin(p.x * 0.018f + 0.5f) + 10 * std::sin(p.x * 0.041f)) - p.y; };
    fill(im, far, linear({0, 530}, {0, 640}, {{0, hex(0xa8e6b0)}, {1, hex(0x6cc48a)}}));
    auto near = [](V p) { return (600 + 14 * std::sin(p.x * 0.024f + 2.1f) + 6 * std::sin(p.x * 0.06f)) - p.y; };
    // The near hills are painted after the far ones and lie about 40 px lower, so they overlap
    // their feet.
    fill(im, near, linear({0, 580}, {0, 640}, {{0, hex(0x7ed68a)}, {1, hex(0x3e9e62)}}));
  }
  // gentle vignette at the bottom
  fill(im, [](V) { return -1.f; }, [](V p, float) { return alpha(hex(0x000000), 0.18f * smooth(440, 640, p.y)); });
  savePng(im, name);
}

void backgrounds() {
  spriteBg({hex(0x8fe0ff), hex(0x4cc4dc), hex(0x1f8f98), hex(0xd8fbff), false, false, 1}, "bg1");
  spriteBg({hex(0xffc078), hex(0xff8a8a), hex(0xc8508e), hex(0xfff0c8), false, false, 2}, "bg2");
  spriteBg({hex(0x3a2378), hex(0x2a1a60), hex(0x0e0a26), hex(0xc8a8ff), true, false, 3}, "bg3");
  spriteBg({hex(0x9ad8ff), hex(0xc4bcff), hex(0xffcfe0), hex(0xffffff), false, true, 4}, "bg_hub");
}

// ------------------------------------------------------------------ logo, pops and small bits

void spriteLogo() {
  Img im(512, 256);
  // pins and pegs above the title, the ball dropping through them
  // soft glow behind everything
  fill(im, [](V p) { return sdEllipse(p, {256, 150}, {200, 60}); }, solid(hex(0xfff0a0, 0.5f)), {50, Blend::Add});
  const V pins[] = {{128, 34}, {200, 22}, {368, 22}, {440, 34}, {92, 88}, {236, 80}, {430, 96}};
  // The third member must be the centre of the design being placed: 32,32 for a pin, 48,48 for a
  // gem, 64,64 for the ball. That point ends up at the first member.
  for (V pc : pins) drawPin(im, {pc, 0.6f, {32, 32}});
  drawGem(im, {{164, 76}, 0.42f, {48, 48}}, gemColour(0x2f7cf0));
  drawGem(im, {{376, 86}, 0.42f, {48, 48}}, gemColour(0x36c44a));
  drawGem(im, {{474, 72}, 0.36f, {48, 48}}, gemColour(0xf0343e));
  drawGem(im, {{44, 66}, 0.36f, {48, 48}}, gemColour(0xffc21e));
  // motion trail
  for (int i = 0; i < 5; ++i) {
    // Going up the trail, the discs shrink from radius 20 to 7.2 and fade from 0.4 to 0.12. The
    // ball is drawn afterwards and hides the lower end.
    V tc{300 - i * 3.f, 44 - i * 10.f};
    float r = 20 - i * 3.2f;
    fill(im, [tc, r](V p) { return sdCircle(p, tc, r); }, solid(alpha(kWhite, 0.4f - i * 0.07f)), {3});
  }
  drawBall(im, {{300, 62}, 0.72f, {64, 64}}, Mood::Normal);
  Text t = renderText("PINFALL", 484, 120, 0.07f);
  drawText(im, t, {256, 188},
           linear({0, 130}, {0, 236}, {{0, hex(0xfff47a)}, {0.5f, hex(0xffb21e)}, {1, hex(0xff6a1a)}}),
           hex(0x3a1a5e), hex(0x1a0a30, 0.5f), 6);
  savePng(im, "logo");
}

// The game's icon (menus, the window), designed on 256x256 and drawn at each size the desktop
// asks for: the fish ball falling between pins and pegs on a rounded sky tile. `full`: the sky
// fills the whole square and the picture keeps to its middle 80% (a web app's maskable icon,
// which the phone cuts to its own shape; and the apple-touch-icon, which may not be transparent).
void appIcon(int px, const std::string& name, bool full, const std::string& dir) {
  Img im(px, px);
  // Factor from the 256-unit design to pixels. With full at 512 px it is 2 * 0.8 = 1.6, and with
  // the 51.2 px offset the design's middle lands at 51.2 + 128 * 1.6 = 256, the middle of the
  // image.
  const float k = px / 256.0f * (full ? 0.8f : 1.0f);
  const V off = full ? V{px * 0.1f, px * 0.1f} : V{0, 0};
  // Positions go through this function, but lengths such as radii and blurs are multiplied by k
  // alone, as the offset must not be added to them.
  auto at = [k, off](V v) { return off + v * k; };
  auto tile = [k, at](V p) { return sdBox(p, at({128, 128}), V{112, 112} * k, 50 * k); };
  auto sky = [](V from, V to) {
    return linear(from, to, {{0, hex(0x8fe0ff)}, {0.55f, hex(0xc4bcff)}, {1, hex(0xffb0d0)}});
  };
  if (full) {
    const float n = float(px);
    // The box is 1 px larger than the image on each side, so its softened edge falls outside and
    // the border pixels stay fully opaque.
    fill(im, [n](V p) { return sdBox(p, {n / 2, n / 2}, {n / 2 + 1, n / 2 + 1}, 0); }, sky({0, 0}, {0, n}));
  } else {
    shadow(im, tile, V{0, 5} * k, 7 * k, 0.45f);
    fill(im, tile, sky(at({0, 16}), at({0, 240})));
  }
  fill(im, [k, at](V p) { return sdCircle(p, at({128, -30}), 120 * k); }, solid(alpha(kWhite, 0.25f)), {60 * k, Blend::Add});
  const V pins[] = {{58, 150}, {128, 176}, {198, 150}, {92, 214}, {164, 214}};
  for (V pc : pins) drawPin(im, {at(pc), 0.8f * k, {32, 32}});
  drawGem(im, {at({60, 206}), 0.52f * k, {48, 48}}, gemColour(0x2f7cf0));
  drawGem(im, {at({196, 206}), 0.52f * k, {48, 48}}, gemColour(0xf0343e));
  for (int i = 0; i < 4; ++i) {
    V tc = at({136 + i * 2.f, 58 - i * 12.f});
    float r = (26 - i * 5.f) * k;
    fill(im, [tc, r](V p) { return sdCircle(p, tc, r); }, solid(alpha(kWhite, 0.45f - i * 0.1f)), {3 * k});
  }
  drawBall(im, {at({128, 96}), 1.25f * k, {64, 64}}, Mood::Normal);
  // Left out for the full version, which has no tile edge for the line to follow.
  if (!full) stroke(im, [tile](V p) { return tile(p) + 1.5f; }, 2 * k, alpha(kWhite, 0.6f));
  savePng(im, name, dir);
}
void appIcon(int px) { appIcon(px, "appicon_" + std::to_string(px), false, g_out); }

// The web page's icons: the manifest's 192 and 512 px and its maskable 512, the apple-touch-icon
// (180) and the tab's icon (32).
void pageIcons(const std::string& dir) {
  appIcon(192, "icon-192", false, dir);
  appIcon(512, "icon-512", false, dir);
  appIcon(512, "icon-maskable-512", true, dir);
  appIcon(180, "apple-touch-icon", true, dir);
  appIcon(32, "favicon-32", false, dir);
}

void spritePop(const char* text, const char* name, C base, C base2, int pt) {
  Img im(256, 96);
  Text t = renderText(text, 244, 84, 0.09f, pt);
  drawText(im, t, {128, 48}, [base, base2](V p, float) {
    // For +100, which has two colours, the change happens between x = 110 and 146, around the
    // middle of the 256 px sprite. For the others both colours are equal and the mix has no
    // effect.
    C b = mix(base, base2, smooth(110, 146, p.x));
    return mix(lighten(b, 0.45f), darken(b, 0.1f), clamp01((p.y - 14) / 66));
  }, darken(mix(base, base2, 0.5f), 0.62f), hex(0x000000, 0.45f), 3);
  savePng(im, name);
}

void pops() {
  struct P {
    const char *text, *name;
    uint32_t a, b;
  };
  // each pop-up wears the colour of the peg that scores it
  const P ps[] = {
      {"+50", "pop_50", 0xffc81e, 0xffc81e},          {"+100", "pop_100", 0x3f8cff, 0xff4040},
      {"+150", "pop_150", 0xa35cff, 0xa35cff},        {"+5000", "pop_5000", 0x3f8cff, 0x3f8cff},
      {"+10000", "pop_10000", 0xff4040, 0xff4040},    {"+15000", "pop_15000", 0x3cc84a, 0x3cc84a},
      {"+20000", "pop_20000", 0xff5fb0, 0xff5fb0},
  };
  // all pops share one type size: the one that fits the longest number
  int pt = 0;
  // Only the point size is wanted here and the rendered text is dropped. The box and the outline
  // fraction must equal those in spritePop, or the size found wouldn't fit there. 244x84 leaves 6
  // px free on each side of the 256x96 sprite.
  renderText("+20000", 244, 84, 0.09f, 0, &pt);
  for (const P& p : ps) spritePop(p.text, p.name, hex(p.a), hex(p.b), pt);
}

void smallBits() {
  Img white(8, 8);
  fill(white, [](V) { return -1.f; }, solid(kWhite));
  savePng(white, "white");

  Img dot(32, 32);
  fill(dot, [](V) { return -1.f; }, [](V p, float) {
    float r = len(p - V{16, 16});
    // Fully white up to 3 px from the centre and gone at 15.5, just before the edge at 16, so the
    // dot never shows its square.
    return alpha(kWhite, 1 - smooth(3, 15.5f, r));
  });
  savePng(dot, "dot");

  Img heart(128, 128);
  auto h = [](V p) { return sdHeart(p, {64, 64}, 60); };
  shadow(heart, h, {0, 4}, 5, 0.4f);
  fill(heart, h, [](V p, float d) {
    Grad g{{0, hex(0xff9ab8)}, {0.45f, hex(0xff3a6a)}, {1, hex(0xc00a38)}};
    C col = g.at(len(p - V{46, 40}) / 90);
    return mix(col, hex(0x8a0a2a), smooth(-6, 0, d) * 0.35f);
  });
  stroke(heart, h, 3.5f, hex(0x7a0624));
  fill(heart, [](V p) { return sdEllipse(rot(p - V{40, 40}, -0.6f), {0, 0}, {13, 7}); }, solid(alpha(kWhite, 0.85f)), {1.5f});
  fill(heart, [](V p) { return sdCircle(p, {88, 38}, 4); }, solid(alpha(kWhite, 0.7f)), {1});
  savePng(heart, "heart");
}

// ------------------------------------------------------------------ sounds

void soundPin() {
  Sound s(0.08);
  Tone t;
  t.freq = midi(100);  // E7
  t.gain = 0.5;
  t.fmRatio = 3.5;
  t.fmIndex = 1.2;
  t.fmDecay = 0.012;
  t.env = {0.001, 0, 0.018, 0.08, 0.02};
  play(s, 0, t);
  // The same Tone is reused, so ratio, modulation decay and the other envelope values carry over.
  // This second, softer note is seven semitones higher and dies away faster.
  t.freq = midi(107);
  t.gain = 0.2;
  t.fmIndex = 0.4;
  t.env.decay = 0.012;
  play(s, 0, t);
  noise(s, 0, 0.01, 0.25, 9000, 3000, 0.002, 5);
  // Comes after all layers are mixed, so the gains above set the balance between the layers and
  // this call sets the overall level.
  normalise(s, 0.7f);
  if (!writeWav(g_out + "/pin.wav", s)) fail("pin.wav");
}

void soundPoints() {
  Sound s(0.25);
  const double notes[2] = {midi(84), midi(91)};  // C6, G6
  for (int i = 0; i < 2; ++i) {
    Tone t;
    t.freq = notes[i];
    t.gain = 0.45;
    t.fmRatio = 2;
    t.fmIndex = 1.5;
    t.fmDecay = 0.05;
    // The fourth value is the note's length. The second note starts at 0.09 and lasts 0.16, so it
    // ends exactly with the 0.25 s sound.
    t.env = {0.003, 0, 0.07, i == 0 ? 0.15 : 0.16, 0.04};
    play(s, i * 0.09, t);
  }
  normalise(s, 0.7f);
  if (!writeWav(g_out + "/points.wav", s)) fail("points.wav");
}

void soundSinging() {
  Sound s(1.2);
  const double mel[] = {76, 79, 81, 79, 84, 81};  // E5 G5 A5 G5 C6 A5
  const double dur[] = {0.18, 0.18, 0.22, 0.18, 0.22, 0.22};
  double at = 0;
  for (int i = 0; i < 6; ++i) {
    Tone t;
    t.freq = midi(mel[i]);
    t.gain = 0.3;
    t.vibRate = 5.5;
    t.vibDepth = 0.25;
    t.harm2 = 0.15;
    // Each note runs 0.12 s into the next for a sung, connected line. The last starts at 0.98,
    // where 0.34 s would overrun the 1.2 s sound, so the minimum shortens it to 0.22.
    t.env = {0.03, 0.05, 0.25, std::min(dur[i] + 0.12, 1.2 - at), 0.06};
    play(s, at, t);
    // a bubble pop under every other note
    if (i % 2 == 0) {
      Tone b;
      b.freq = midi(mel[i] - 12);
      b.glide = 2.2;
      b.gain = 0.15;
      b.env = {0.002, 0, 0.03, 0.06, 0.02};
      play(s, at + 0.02, b);
    }
    at += dur[i];
  }
  normalise(s, 0.45f);
  if (!writeWav(g_out + "/singing.wav", s)) fail("singing.wav");
}

void soundButton() {
  Sound s(0.06);
  Tone t;
  t.freq = 1400;
  t.glide = 0.55;
  t.gain = 0.5;
  t.env = {0.001, 0, 0.012, 0.06, 0.015};
  play(s, 0, t);
  noise(s, 0, 0.008, 0.2, 7000, 1500, 0.0015, 9);
  normalise(s, 0.6f);
  if (!writeWav(g_out + "/button.wav", s)) fail("button.wav");
}

void soundWin() {
  Sound s(1.0);
  const double notes[] = {72, 76, 79, 84, 88};  // C5 E5 G5 C6 E6
  for (int i = 0; i < 5; ++i) {
    Tone t;
    t.freq = midi(notes[i]);
    t.gain = 0.32;
    t.fmRatio = 2;
    t.fmIndex = 1.0;
    t.fmDecay = 0.08;
    double start = i * 0.1;
    // Later notes are shorter so that all five end together at 1.0 s, and the last one also fades
    // more slowly, as the note the tune rests on.
    t.env = {0.004, 0, i == 4 ? 0.25 : 0.12, 1.0 - start, 0.08};
    play(s, start, t);
  }
  // a warm chord under the last notes
  for (double n : {60.0, 64.0, 67.0}) {
    Tone t;
    t.freq = midi(n);
    t.gain = 0.12;
    t.harm2 = 0.2;
    t.env = {0.05, 0.1, 0.3, 0.6, 0.1};
    play(s, 0.4, t);
  }
  normalise(s, 0.7f);
  if (!writeWav(g_out + "/win.wav", s)) fail("win.wav");
}

void soundLose() {
  Sound s(0.8);
  const double notes[] = {67, 66, 65};  // G4 F#4 F4, then a sagging E4
  for (int i = 0; i < 3; ++i) {
    Tone t;
    t.freq = midi(notes[i]);
    t.gain = 0.3;
    t.harm2 = 0.3;
    t.harm3 = 0.12;
    t.env = {0.01, 0.08, 0.1, 0.2, 0.05};
    // Notes start every 0.18 s and last 0.2 s, so they overlap slightly. The final one starts at
    // 0.54 and lasts 0.26, which fills the 0.8 s.
    play(s, i * 0.18, t);
  }
  Tone t;
  t.freq = midi(64);
  // A factor below 1 lets the pitch fall; 0.94 is roughly one semitone.
  t.glide = 0.94;
  t.gain = 0.3;
  t.harm2 = 0.3;
  t.harm3 = 0.12;
  t.vibRate = 6;
  t.vibDepth = 0.35;
  t.env = {0.01, 0.1, 0.15, 0.26, 0.08};
  play(s, 0.54, t);
  normalise(s, 0.65f);
  if (!writeWav(g_out + "/lose.wav", s)) fail("lose.wav");
}

// 12 s loop at 80 bpm: C - Am - F - G, four beats each. Notes ringing past
// the end wrap to the start, so the loop point is seamless.
void soundMusic() {
  const double beat = 0.75;
  // 16 beats of 0.75 s make the 12 s. The second argument turns on the wrapping that the loop
  // depends on.
  Sound s(16 * beat, true);
  const double chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  const double bass[4] = {36, 33, 29, 31};
  for (int ch = 0; ch < 4; ++ch) {
    double t0 = ch * 4 * beat;
    // soft pad
    for (double n : chords[ch]) {
      Tone t;
      t.freq = midi(n);
      t.gain = 0.06;
      t.harm2 = 0.1;
      // The vibrato speed depends on the note (0.9 for note 60, 0.97 for 67), so the voices of a
      // chord drift against each other instead of wobbling in step.
      t.vibRate = 0.3 + n * 0.01;
      t.vibDepth = 0.05;
      // A chord lasts 4 beats, 3 s, but sounds for 4.2 s, so it fades out under the next one. The
      // last chord's tail falls on the beginning of the loop.
      t.env = {0.6, 2.2, 1.0, 4 * beat + 1.2, 1.0};
      play(s, t0, t);
    }
    // bass on beats 1 and 3
    for (int b = 0; b < 4; b += 2) {
      Tone t;
      t.freq = midi(bass[ch] + 12);
      t.gain = 0.18;
      t.harm2 = 0.25;
      t.env = {0.01, 0.05, 0.4, 1.4, 0.2};
      play(s, t0 + b * beat, t);
    }
    // plucked arpeggio in eighths
    const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int e = 0; e < 8; ++e) {
      Tone t;
      // The pattern holds positions within the chord, not notes, so the same figure follows each
      // harmony, one octave up.
      t.freq = midi(chords[ch][pattern[e]] + 12);
      t.gain = 0.1 * (e % 2 == 0 ? 1.0 : 0.75);
      t.fmRatio = 1;
      t.fmIndex = 0.8;
      t.fmDecay = 0.06;
      t.env = {0.004, 0, 0.22, 0.9, 0.2};
      play(s, t0 + e * beat / 2, t);
    }
    // a little bell melody on top every other bar
    if (ch % 2 == 1) {
      // Third, middle and lowest chord note, the last raised two octaves so that the phrase ends
      // high: over the second chord that is 76, 72, 81. They fall on the second, third and fourth
      // beats.
      const double mel[3] = {chords[ch][2] + 12, chords[ch][1] + 12, chords[ch][0] + 24};
      for (int m = 0; m < 3; ++m) {
        Tone t;
        t.freq = midi(mel[m]);
        t.gain = 0.07;
        t.fmRatio = 3.5;
        t.fmIndex = 0.7;
        t.fmDecay = 0.1;
        t.env = {0.003, 0, 0.4, 1.6, 0.3};
        play(s, t0 + (1 + m) * beat, t);
      }
    }
    // shaker on the off-beats
    for (int b = 0; b < 4; ++b) noise(s, t0 + b * beat + beat / 2, 0.07, 0.05, 9000, 4000, 0.02, 100 + ch * 4 + b);
  }
  normalise(s, 0.6f);
  if (!writeWav(g_out + "/music.wav", s)) fail("music.wav");
}

std::string findFont() {
  // The variable takes precedence and its path isn't checked here; if it can't be opened,
  // renderText reports it and ends the program.
  if (const char* env = std::getenv("PINFALL_FONT")) return env;
  const char* candidates[] = {
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
      "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
      "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
      "/usr/local/share/fonts/DejaVuSans-Bold.ttf",
  };
  for (const char* c : candidates)
    if (std::filesystem::exists(c)) return c;
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  // OUTDIR [--page-icons DIR]: the web page's icons go to DIR as well.
  std::string page_icons;
  // Both the count and the flag must match. Four arguments with another flag leave page_icons
  // empty, and the test below then prints the usage and returns 2; failures further on return 1.
  if (argc == 4 && std::string(argv[2]) == "--page-icons") page_icons = argv[3];
  if (argc != 2 && page_icons.empty()) {
    std::fprintf(stderr, "usage: %s OUTDIR [--page-icons DIR]\n", argv[0]);
    return 2;
  }
  g_out = argv[1];
  for (const std::string& dir : {g_out, page_icons}) {
    std::error_code ec;
    // An empty page_icons means the option wasn't given and is skipped. A directory that already
    // exists is not an error.
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    if (ec) {
      std::fprintf(stderr, "assetgen: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
      return 1;
    }
  }
  g_font_path = findFont();
  // Checked before any work, since the font is needed only at the very end and a missing one would
  // otherwise surface after everything else had been drawn.
  if (g_font_path.empty()) {
    std::fprintf(stderr,
                 "assetgen: DejaVu Sans Bold not found (looked in /usr/share/fonts/truetype/dejavu/ and the like);\n"
                 "          install it (Debian: fonts-dejavu-core) or point PINFALL_FONT at the .ttf\n");
    return 1;
  }
  IMG_Init(IMG_INIT_PNG);
  if (TTF_Init() != 0) {
    std::fprintf(stderr, "assetgen: TTF_Init failed: %s\n", TTF_GetError());
    return 1;
  }

  // Independent jobs; each writes its own files, so they can run side by side.
  std::vector<std::function<void()>> jobs = {
      [] { spriteBall(Mood::Normal, "ball"); },
      [] { spriteBall(Mood::Hit, "ball_hit"); },
      [] { spriteBall(Mood::Love, "ball_love"); },
      [] {
        spritePin();
        for (const PegLook& k : kPegLooks) spritePeg(k);
      },
      [] { spriteGoal(); },
      [] { spriteGround(); },
      [] { spriteWall(); },
      [] {
        spriteHouse(false);
        spriteHouse(true);
      },
      [] {
        spriteBar();
        spritePaddle();
      },
      [] {
        spriteStar(true);
        spriteStar(false);
      },
      [] { spritePanel(false); },
      [] { spritePanel(true); },
      [] {
        spriteButton();
        spriteButtonRound();
        spriteLock();
        spriteLevelButton();
      },
      [] { icons(); },
      [] {
        appIcon(48);
        appIcon(128);
        appIcon(256);
      },
      [&page_icons] {
        // page_icons is captured by reference, which holds because main joins the threads before
        // it returns. Without the option this job does nothing.
        if (!page_icons.empty()) pageIcons(page_icons);
      },
      [] { backgrounds(); },
      [] { smallBits(); },
      [] {
        soundPin();
        soundPoints();
        soundSinging();
        soundButton();
        soundWin();
        soundLose();
      },
      [] { soundMusic(); },
  };
  // Text goes through FreeType, which is not shared across threads here:
  // the logo and the pops run on the main thread after the pool.
  std::vector<std::thread> pool;
  // hardware_concurrency may return 0 when the count is unknown; the outer max still gives one
  // thread. More than 8 are never started.
  unsigned n = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  std::atomic<size_t> next{0};
  for (unsigned i = 0; i < n; ++i)
    pool.emplace_back([&] {
      // fetch_add hands out each index once, so no job runs twice and a thread that finishes early
      // simply takes the next. A thread stops when its index reaches the number of jobs.
      for (size_t j; (j = next.fetch_add(1)) < jobs.size();) jobs[j]();
    });
  // All jobs must be finished here: the threads use jobs and next by reference, the text drawing
  // below has to run alone, and the failure count is read afterwards.
  for (auto& t : pool) t.join();
  spriteLogo();
  pops();

  TTF_Quit();
  IMG_Quit();
  // Files that were written stay in place even when others failed; the exit status is what tells a
  // build that the set is incomplete.
  if (g_failures > 0) return 1;
  std::printf("assetgen: wrote sprites and sounds to %s\n", g_out.c_str());
  return 0;
}
