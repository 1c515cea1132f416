// The progress store's notice for the player (where progress goes: another run holds the file,
// saving fails, ...) as a dark strip over the top of the screen, one or two lines. The lines live
// here, so that the overlay's labels outlive the picture; the renderer draws the strip again only
// when its text changes.
#pragma once
#include <string>

#include "engine/render/render.h"

namespace pf {

class NoticeOverlay {
 public:
  // Adds the strip for `notice` (lines split at '\n'; "" adds nothing) to `o`.
  void add_to(Overlay& o, const std::string& notice) {
    if (notice.empty()) return;
    if (notice != text_) {
      text_ = notice;
      const size_t nl = notice.find('\n');
      lines_[0] = notice.substr(0, nl);
      lines_[1] = nl == std::string::npos ? std::string() : notice.substr(nl + 1);
    }
    const float line = 40, top = float(kRefH) - 8;
    const bool two = !lines_[1].empty();
    OverlayRect strip;
    strip.x = 0;
    strip.w = float(kRefW);
    strip.h = line * (two ? 2 : 1) + 16;
    strip.y = top - strip.h;
    strip.fill = {0.35f, 0.08f, 0.06f, 0.92f};
    OverlayRect first;
    first.x = 24;
    first.w = float(kRefW) - 48;
    first.h = line;
    first.y = top - 8 - line;
    first.fill = {0, 0, 0, 0};
    first.label = lines_[0].c_str();
    first.label_px = 26;
    first.label_color = {1, 0.95f, 0.85f, 1};
    // The first line's label goes on the strip itself; the second on a clear box below it.
    strip.label = nullptr;
    o.add(strip);
    o.add(first);
    if (two) {
      OverlayRect second = first;
      second.y = top - 8 - 2 * line;
      second.label = lines_[1].c_str();
      second.label_px = 24;
      o.add(second);
    }
  }

 private:
  std::string text_;
  std::string lines_[2];
};

}  // namespace pf
