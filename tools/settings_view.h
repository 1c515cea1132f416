// The settings view as the hub and every level carry it: a holder "Settings" on the canvas with
// the settingsview component, and under it the view itself (hidden until opened; a shade over the
// screen and the panel of seven rows, each a label and a button showing the value). Scene paths
// below assume the holder sits directly under "Canvas".
#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace pf::settings_ui {

using ojson = nlohmann::ordered_json;

inline ojson at(const char* name, double x, double y, double w, double h) {
  return ojson{{"name", name}, {"pos", {x, y}}, {"size", {w, h}}};
}

inline ojson words(const char* name, double x, double y, double w, double h, const std::string& text, int size,
                   const char* align = "center") {
  ojson t = at(name, x, y, w, h);
  t["text"] = ojson{{"text", text}, {"size", size}};
  if (std::string(align) != "center") t["text"]["align"] = align;
  return t;
}

inline ojson pill(const char* name, double x, double y, double w, double h, const char* tint, const std::string& text,
                  int size, const char* type, const char* op) {
  ojson b = words(name, x, y, w, h, text, size);
  b["sprite"] = "button";
  b["color"] = tint;
  b["button"] = ojson{{"ops", ojson::array({ojson::array({type, op})})}};
  return b;
}

struct Row {
  const char* name;
  const char* label;
  const char* type;  // the component whose operation the value button runs
  const char* op;
};
inline const Row kRows[] = {
    {"Language", "Language", "settingsview", "language"}, {"Palette", "Colours", "settingsview", "palette"},
    {"TextSize", "Text size", "settingsview", "textsize"}, {"Motion", "Motion", "settingsview", "motion"},
    {"Guide", "Aiming guide", "settingsview", "guide"},
    {"Music", "Music", "Uimanagertolvistar", "musicbtnon1"}, {"Effects", "Sound effects", "effectsswitch", "toggle"},
};

inline ojson settings_view() {
  // Nearly the screen's width: the room lets a larger text size grow the labels and the values.
  ojson panel = at("Panel", 360, 640, 700, 900);
  panel["sprite"] = "panel_dark";
  ojson kids = ojson::array({words("Title", 0, 365, 520, 70, "Settings", 46)});
  double y = 272;
  ojson fields = ojson::object();
  fields["panel"] = "Canvas/Settings/View";
  const char* field_of[] = {"language_text", "palette_text", "size_text", "motion_text", "guide_text", "music_text", "effects_text"};
  int k = 0;
  for (const Row& r : kRows) {
    ojson label = words((std::string(r.name) + "Label").c_str(), -165, y, 300, 70, r.label, 30, "left");
    label["text"]["color"] = "#DDE6F5";
    kids.push_back(label);
    // Its value is written by settingsview; the text here is only what shows before.
    ojson value = pill(r.name, 160, y, 320, 84, "#2F67C0", "", 28, r.type, r.op);
    value["text"]["one_line"] = true;
    if (k == 0) value["button"]["primary"] = true;  // the focus ring starts on the first row
    kids.push_back(value);
    fields[field_of[k++]] = std::string("Canvas/Settings/View/Panel/") + r.name;
    y -= 88;
  }
  ojson done = pill("Done", 0, -358, 280, 84, "#287A3A", "Done", 34, "settingsview", "close");
  done["button"]["back"] = true;  // Escape closes the view
  kids.push_back(done);
  panel["children"] = kids;

  ojson shade = at("Shade", 360, 640, 720, 1280);
  shade["sprite"] = "white";
  shade["color"] = "#0A1020C8";
  ojson view{{"name", "View"}, {"active", false}, {"modal", true}, {"children", ojson::array({shade, panel})}};
  return ojson{{"name", "Settings"},
               {"components", ojson::array({ojson{{"type", "settingsview"}, {"fields", fields}}})},
               {"children", ojson::array({view})}};
}

}  // namespace pf::settings_ui
