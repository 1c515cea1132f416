// The advert service's placeholders as the renderer draws them: the banner, a box with "Advert",
// and the full-screen interstitial with its close box, as plain rectangles over everything.
#pragma once
#include "engine/render/render.h"
#include "engine/services/services.h"

namespace pf {

inline Overlay advert_overlay(const AdDisplay& ads) {
  Overlay o;
  auto rect = [](const AdDisplay::Rect& r, Color fill, Color edge, const char* label, float px, Color label_color) {
    OverlayRect x;
    x.x = r.x;
    x.y = r.y;
    x.w = r.w;
    x.h = r.h;
    x.fill = fill;
    x.edge = edge;
    x.label = label;
    x.label_px = px;
    x.label_color = label_color;
    return x;
  };
  constexpr Color kNoEdge{0, 0, 0, 0};
  if (ads.banner_visible)
    o.add(rect(AdDisplay::banner_rect, {0.93f, 0.93f, 0.9f, 1}, {0.45f, 0.45f, 0.45f, 1}, "Advert", 40,
               {0.3f, 0.3f, 0.3f, 1}));
  if (ads.interstitial_visible) {
    o.add(rect(AdDisplay::interstitial_rect, {0.08f, 0.08f, 0.1f, 0.96f}, kNoEdge, "Advert", 96, {0.9f, 0.9f, 0.9f, 1}));
    o.add(rect(AdDisplay::close_rect, {0.25f, 0.25f, 0.28f, 1}, {0.8f, 0.8f, 0.8f, 1}, "X", 52, {1, 1, 1, 1}));
  }
  return o;
}

}  // namespace pf
