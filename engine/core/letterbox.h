// The portrait reference screen (720 x 1280) fitted into a window of any size: scaled uniformly as
// large as it fits and centred, with bars on the two other sides. Reference pixels have their
// origin at the bottom-left; window pixels at the top-left.
#pragma once
#include <algorithm>

#include "engine/core/math.h"

namespace pf {

constexpr int kRefW = 720;
constexpr int kRefH = 1280;

struct Letterbox {
  int win_w = kRefW, win_h = kRefH;
  float scale = 1;     // window pixels per reference pixel
  float off_x = 0;     // window pixels left of the reference screen
  float off_y = 0;     // window pixels above it

  static Letterbox fit(int w, int h) {
    Letterbox lb;
    lb.win_w = std::max(w, 1);
    lb.win_h = std::max(h, 1);
    lb.scale = std::min(float(lb.win_w) / kRefW, float(lb.win_h) / kRefH);
    lb.off_x = (float(lb.win_w) - kRefW * lb.scale) * 0.5f;
    lb.off_y = (float(lb.win_h) - kRefH * lb.scale) * 0.5f;
    return lb;
  }
  // Window pixel (origin top-left) -> reference pixel (origin bottom-left). Points on the bars map
  // outside 0..720 x 0..1280.
  Vec2 to_reference(float wx, float wy) const {
    return {(wx - off_x) / scale, kRefH - (wy - off_y) / scale};
  }
  Vec2 to_window(Vec2 ref) const { return {off_x + ref.x * scale, off_y + (kRefH - ref.y) * scale}; }
  bool inside(Vec2 ref) const { return ref.x >= 0 && ref.x <= kRefW && ref.y >= 0 && ref.y <= kRefH; }
};

}  // namespace pf
