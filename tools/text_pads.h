// Words on a button keep to the button's body: every object of a scene that shows text on one of
// the generator's button pictures gets the text "pad" of that picture (its round ends, its lip),
// so that the game lays the words inside the body and shrinks them there, whatever language they
// are in. The fractions are those of tools/assetgen.cpp's shapes (tests/layout_check.h holds the
// same table to check against).
#pragma once
#include <nlohmann/json.hpp>

namespace pf::text_pads {

struct Pad {
  const char* sprite;
  double l, r, t, b;
};
inline const Pad kPads[] = {
    // A panel's rounded corners and its lip: words that grow with the text size stop short of them.
    {"panel", 20 / 512.0, 20 / 512.0, 16 / 512.0, 28 / 512.0},
    {"panel_dark", 20 / 512.0, 20 / 512.0, 16 / 512.0, 28 / 512.0},
    {"button", 40 / 384.0, 40 / 384.0, 10 / 128.0, 27 / 128.0},
    {"button_round", 27 / 128.0, 27 / 128.0, 21 / 128.0, 33 / 128.0},
    {"level_button", 10 / 128.0, 10 / 128.0, 6 / 128.0, 14 / 128.0},
};

inline void pad_button_texts(nlohmann::ordered_json& v) {
  if (v.is_object()) {
    auto sprite = v.find("sprite");
    auto text = v.find("text");
    if (sprite != v.end() && sprite->is_string() && text != v.end())
      for (const Pad& p : kPads)
        if (*sprite == p.sprite) {
          if (text->is_string()) *text = nlohmann::ordered_json{{"text", *text}};
          (*text)["pad"] = {p.l, p.r, p.t, p.b};
        }
    for (auto& [k, x] : v.items())
      if (k != "text") pad_button_texts(x);
  } else if (v.is_array()) {
    for (auto& x : v) pad_button_texts(x);
  }
}

}  // namespace pf::text_pads
