// How a text widget's words are laid out in its box. The renderer draws by these rules, and the
// layout checks measure by them, so that what a check passes is what the player sees.
//
// A text is broken at '\n' and, unless it keeps to one line, between words at the box's width; a
// word is never broken inside (a word wider than the box makes the block wider). The block drawn
// is then shrunk (never grown) until it fits the box's width and height. A one-line text (numbers,
// the countdown) is never broken: a longer number is drawn smaller.
#pragma once
#include <string>

namespace pf {

// Pixels of a string as SDL_ttf renders it in the game's font.
struct TextBlock {
  int w = 0, h = 0;
  int lines = 0;
};

// Measures `text` in the bold or regular font at `px` pixels, broken at '\n' and at `wrap`
// pixels (0: at '\n' only). An empty block when there is no font or no text.
TextBlock measure_text(const std::string& text, bool bold, int px, int wrap);

// The width a text is broken at in a box `box_w` pixels wide (0: no breaking but at '\n').
int wrap_width(float box_w, bool one_line);

// The drawn size of a block in a box of box_w x box_h pixels, and the shrink that gives it
// (1: drawn as rendered). A box side under 1 pixel does not limit.
struct TextPlace {
  float w = 0, h = 0;
  float fit = 1;
};
TextPlace place_text(const TextBlock& b, float box_w, float box_h);

// How much the player's text size (engine/core/settings.h) grows a widget's words: labels,
// hints and the words on buttons and plates alike, each as far as its box has room (grown_px).
float text_growth();

// The size in pixels a text is drawn at: `base_px` grown by `grow`, but only as far as the text
// still fits its box on no more lines than it takes at `base_px` (measured as measure_text and
// place_text do); never below `base_px`.
int grown_px(const std::string& text, bool bold, int base_px, float grow, float box_w, float box_h, bool one_line);

}  // namespace pf
