// Builds the scene of one level from its catalogue row: the field its layout family and props
// lay out (tools/level_layouts.h, tools/level_props.h), the ball and its carrier, the goal, ground
// and walls, the scoreboard, the HUD and the end-of-level panels, the sound cues and the pop-up
// templates.
//
// Screen (720 x 1280 reference pixels): the camera (kCameraSize, centred at kCameraY) shows the
// field from the ball resting in the basin under the goal up to the swimming ball, between two
// bands that hold the canvas and nothing of the field:
//   1146..1280  the HUD: lives, score, best score, pause; the level's name
//      0..86    the Launch button (launcher levels) or the start hint (drop and paddle levels)
// The end panels and the pause panel open over the middle of the screen.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tools/level_catalogue.h"
#include "tools/level_field.h"
#include "tools/level_json.h"
#include "tools/level_layouts.h"
#include "tools/level_props.h"
#include "tools/settings_view.h"
#include "tools/text_pads.h"

namespace pf::levels {

// The points of the peg tags, in the ball's table order.
struct PegKind {
  char letter;
  const char* tag;
  const char* popup;
  const char* color;
};
inline const PegKind kPegKinds[] = {
    {'r', "red", "p10000", "#E53935"},   {'g', "green", "p15000", "#43A047"},  {'b', "blue", "p5000", "#1E88E5"},
    {'y', "yellow", "p50", "#FDD835"},   {'x', "bluered", "p100", "#8E24AA"},  {'s', "soorati", "p20000", "#F06292"},
    {'v', "banafsh", "p150", "#7E57C2"},
};
inline const PegKind* peg_kind(char c) {
  for (const auto& k : kPegKinds)
    if (k.letter == c) return &k;
  return nullptr;
}

struct Theme {
  const char* background;  // camera background
  const char* wall;
  const char* floor;
};
inline Theme theme_of(int chapter) {
  switch (chapter) {
    case 1: return {"#16324F", "#5C7C99", "#3E6B48"};
    case 2: return {"#3A1F4D", "#8A6AA8", "#6B4E3E"};
    default: return {"#4A1E1E", "#A86A5C", "#3E4A6B"};
  }
}

// Bumpers and the boards that take the bounce look what they do.
constexpr const char* kBumperColor = "#FF6F61";
constexpr const char* kDeadColor = "#A3A3AD";

using PegList = std::vector<std::pair<Pin, const PegKind*>>;

// Pegs: some of the field's loose pins become pegs of the row's mix.
inline PegList choose_pegs(const LevelRow& row, Field& f, Rng& rng) {
  PegList pegs;
  if (row.pegs != "-" && !row.pegs.empty()) {
    size_t colon = row.pegs.find(':');
    std::string mix = row.pegs.substr(0, colon);
    int count = colon == std::string::npos ? int(mix.size()) : std::atoi(row.pegs.c_str() + colon + 1);
    for (int i = 0; i < count; ++i) {
      std::vector<size_t> loose;
      for (size_t k = 0; k < f.pins.size(); ++k)
        if (f.pins[k].group.empty()) loose.push_back(k);
      if (loose.empty()) break;
      size_t k = loose[size_t(rng.below(int(loose.size())))];
      const PegKind* kind = peg_kind(mix[size_t(i) % mix.size()]);
      if (!kind) continue;
      pegs.emplace_back(f.pins[k], kind);
      f.pins.erase(f.pins.begin() + long(k));
    }
  }
  return pegs;
}

// The scene's own settings: its name, music, gravity and materials, and the object templates.
inline ojson scene_settings(const LevelRow& row, const Field& f) {
  const bool launcher = row.kind == "launcher";
  ojson scene = ojson::object();
  scene["scene"] = level_key(row.level);
  scene["music"] = "music";
  scene["click_sound"] = "button";
  if (f.fall != 1) scene["gravity"] = xy(0, -9.81 * f.fall);
  scene["materials"] = ojson{{"ball", {{"bounciness", 0.5}, {"friction", 0.2}}},
                             {"pin", {{"bounciness", f.springy ? 0.6 : 0.3}, {"friction", 0.1}}},
                             {"wall", {{"bounciness", 0.2}, {"friction", 0.1}}}};
  // The materials of the bumpers and of the boards that take the ball's bounce, where there are any.
  bool bouncy = false, dead = false;
  for (const Pin& p : f.pins) bouncy = bouncy || p.material == "bouncy";
  for (const Board& b : f.boards) dead = dead || b.material == "dead";
  if (bouncy) scene["materials"]["bouncy"] = ojson{{"bounciness", 0.95}, {"friction", 0.05}};
  if (dead) scene["materials"]["dead"] = ojson{{"bounciness", 0.0}, {"friction", 0.05}};

  // --- templates ---
  ojson tpl = ojson::object();
  tpl["pin"] = ojson{{"name", "pin"}, {"tag", "pin"}, {"sprite", "pin"}, {"color", row.tint},
                     {"collider", {{"shape", "circle"}, {"radius", r3(row.pin_r)}, {"material", "pin"}}}};
  for (const auto& k : kPegKinds) {
    if (!launcher) break;
    std::string name = k.popup;
    // A pop-up pops in, rises and fades (popup), under the HUD band; destroy3 removes it later.
    tpl[name] = ojson{{"name", name},
                      {"sprite", "pop_" + name.substr(1)},
                      {"size", xy(3.0, 1.2)},
                      {"layer", 5},
                      {"components", ojson::array({component("destroy3"), component("popup", {{"ceiling", kHudBottom}})})}};
  }
  // Sound objects that remove themselves when their sound is over.
  tpl["snd_pin"] = ojson{{"name", "pin"}, {"sound", "pin"}, {"components", ojson::array({component("soundclip", {{"length", 0.5}})})}};
  tpl["snd_points"] =
      ojson{{"name", "points"}, {"sound", "points"}, {"components", ojson::array({component("soundclip", {{"length", 1}})})}};
  scene["templates"] = tpl;
  return scene;
}

// The camera, the chapter's background, and the walls: the carrier's turn points and the sides.
inline void add_camera_and_walls(const LevelRow& row, const Theme& th, ojson& objects) {
  // --- camera and background ---
  // The whole field fits in the view, so the camera holds still: it follows a fixed mark at the
  // middle of the view. Following the ball itself would centre the view on the swimming
  // ball, which sits in the upper half, and hide the goal from the player while aiming.
  objects.push_back(ojson{{"name", "Main Camera"},
                          {"pos", xyz(0, kCameraY, -10)},
                          {"camera", {{"size", kCameraSize}, {"background", th.background}}},
                          {"components", ojson::array({component("CameraMovement", {{"player", "CameraMark"}})})}});
  objects.push_back(ojson{{"name", "CameraMark"}, {"pos", xy(0, kCameraY)}});
  objects.push_back(ojson{{"name", "Background"},
                          {"pos", xy(0, 6)},
                          {"sprite", row.bg},
                          {"size", xy(20, 48)},
                          {"layer", -10}});

  // --- walls: the carrier's turn points and the solid sides ---
  objects.push_back(ojson{
      {"name", "Walls"},
      {"children",
       ojson::array({
           ojson{{"name", "Left"}, {"tag", "divarechap"}, {"pos", xy(-kTurnX, kSwimY + 0.4)}, {"collider", box(0.3, 1.2, true, nullptr)}},
           ojson{{"name", "Right"}, {"tag", "divarerast"}, {"pos", xy(kTurnX, kSwimY + 0.4)}, {"collider", box(0.3, 1.2, true, nullptr)}},
           ojson{{"name", "SideL"}, {"pos", xy(-kHalfField - 0.25, 2)}, {"sprite", "wall"}, {"color", th.wall},
                 {"size", xy(0.5, 36)}, {"collider", box(0.5, 36, false, "wall")}},
           ojson{{"name", "SideR"}, {"pos", xy(kHalfField + 0.25, 2)}, {"sprite", "wall"}, {"color", th.wall},
                 {"size", xy(0.5, 36)}, {"collider", box(0.5, 36, false, "wall")}},
           ojson{{"name", "OuterL"}, {"pos", xy(-kHalfField - 3.25, 2)}, {"collider", box(0.5, 36, false, "wall")}},
           ojson{{"name", "OuterR"}, {"pos", xy(kHalfField + 3.25, 2)}, {"collider", box(0.5, 36, false, "wall")}},
           ojson{{"name", "Roof"}, {"pos", xy(0, kSwimY + 4.5)}, {"sprite", "wall"}, {"color", th.wall},
                 {"size", xy(2 * kHalfField + 1, 0.5)}, {"collider", box(2 * kHalfField + 1, 0.5, false, "wall")}},
       })}});
}

inline void add_sound_cues(ojson& objects) {
  // --- sound cues ---
  // Before the ball, so that the cues' frame step comes first: a waiting ball clears the pin cue
  // in its own step, and a pin hit in the last physics step (or a wind press) is heard only if
  // the cues read it before that. Each copy of the waiting cue goes when its sound is over; the
  // placed one stays for the next copies.
  objects.push_back(ojson{{"name", "Sound"},
                          {"components", ojson::array({component("audiobutton", {{"au", "snd_pin"},
                                                                                 {"emtiaz", "snd_points"},
                                                                                 {"singing", "Sound/singing"},
                                                                                 {"women", 1.5}})})},
                          {"children", ojson::array({ojson{{"name", "singing"}, {"sound", "singing"},
                                                           {"components", ojson::array({component("soundclip", {{"length", 1.2}, {"copies", true}})})}}})}});
}

constexpr int kGuideDots = 24;

// The aiming guide's dots (aimguide places and shows them): small, pale, no body.
inline ojson guide_object() {
  ojson dots = ojson::array();
  for (int k = 1; k <= kGuideDots; ++k)
    dots.push_back(ojson{{"name", "d" + std::to_string(k)}, {"active", false}, {"size", xy(0.34, 0.34)}, {"sprite", "dot"},
                         {"color", "#FFF6B0"}, {"layer", 4}});
  return ojson{{"name", "Guide"}, {"children", dots}};
}

inline ojson ball_object(const LevelRow& row, const Field& f, Rng& rng) {
  const bool launcher = row.kind == "launcher";
  const bool paddle = row.kind == "paddle";
  // --- the ball ---
  double start_x = rng.range(-3, 3);
  ojson ball_fields{{"ss", "Ball"}, {"women", "women"}, {"sec", r3(row.sec)}, {"pins", "ball_hit"}, {"lover", "ball_love"}};
  ojson ball_components = ojson::array();
  if (launcher) {
    ball_fields["zz7"] = 2;
    for (const auto& k : kPegKinds) ball_fields[k.popup] = k.popup;
    ball_components.push_back(component("bounciess22", ball_fields));
  } else {
    ball_components.push_back(component("bounciess2", ball_fields));
  }
  ball_components.push_back(component("movingfish", {{"z", r3(row.z)}}));
  // The moment at the goal, for the eyes only.
  ball_components.push_back(component("goalfinale", {{"ball", "Ball"}, {"goal", "Goal"}, {"flourish", "Flourish"}}));
  // Where the ball would fall if launched now: in the settings, and taught on the catalogue's
  // first three launcher levels (1, 4 and 7) whatever they say.
  if (launcher) {
    ojson dots = ojson::array();
    for (int k = 1; k <= kGuideDots; ++k) dots.push_back("Guide/d" + std::to_string(k));
    ball_components.push_back(component("aimguide", {{"ball", "Ball"}, {"dots", dots}, {"hint", row.level <= 7}}));
  }
  // R plays again at once; in the goal, a tap skips the rest of the wait.
  ball_components.push_back(component("quickend", {{"thislevel", level_key(row.level)}, {"skip", "Canvas/Skip"}, {"sec", r3(row.sec)}}));
  // A ball that comes to balance on a pin top hops off it; in the goal it is left alone.
  ball_components.push_back(component("nudge", {{"below", r3(kGoalTop)}}));
  double facing = row.z > 0 ? -kBallScale : kBallScale;
  ojson ball{{"name", "Ball"},
             {"pos", xy(start_x, kSwimY)},
             {"scale", xyz(facing, kBallScale, 0)},
             {"sprite", "ball"},
             {"size", xy(2 * kBallR / kBallBody / kBallScale, 2 * kBallR / kBallBody / kBallScale)},
             {"layer", 3},
             {"body", {{"type", "kinematic"}, {"bullet", true}, {"sleep", false}}},
             {"collider", {{"shape", "circle"}, {"radius", r3(kBallR)}, {"material", "ball"}}},
             {"components", ball_components}};
  // Where houses stand, the ball carries the love that changes a house's picture when it bumps
  // into one (a house answers collisions, and the goal is a trigger).
  if (!f.houses.empty()) ball["tag"] = "love";
  if (paddle) {
    // The paddle's target: a small trigger under the ball, so that only a paddle below it catches.
    // The ball does not roll here: a rolling ball would carry its target round to its top and lie
    // on the paddle uncaught.
    ball["body"]["fixed_rotation"] = true;
    ball["children"] = ojson::array({ojson{{"name", "Catch"}, {"tag", "sa7"},
                                            {"collider", {{"shape", "circle"}, {"radius", 0.2}, {"offset", xy(0, -0.5)}, {"trigger", true}}}}});
  }
  return ball;
}

// The pins, boards and moving clusters, the pegs, and the props (rotating bars and houses).
inline void add_field_objects(const LevelRow& row, const Field& f, const PegList& pegs, ojson& objects) {
  // --- pins and pegs ---
  ojson pins = ojson::array();
  int n = 0;
  for (const Pin& p : f.pins)
    if (p.group.empty()) {
      ojson o{{"template", "pin"}, {"name", "p" + std::to_string(++n)}, {"pos", xy(p.x, p.y)}, {"size", xy(2 * p.r / kPinBody, 2 * p.r / kPinBody)}};
      if (std::fabs(p.r - row.pin_r) > 1e-6 || !p.material.empty())
        o["collider"] = ojson{{"shape", "circle"}, {"radius", r3(p.r)}, {"material", p.material.empty() ? "pin" : p.material}};
      if (p.material == "bouncy") o["color"] = kBumperColor;
      pins.push_back(o);
    }
  int bn = 0;
  for (const Board& b : f.boards)
    pins.push_back(ojson{{"name", "board" + std::to_string(++bn)}, {"tag", "pin"}, {"pos", xy(b.x, b.y)}, {"rot", r3(b.angle)},
                         {"sprite", "bar"}, {"color", b.material == "dead" ? kDeadColor : row.tint}, {"size", xy(b.len, b.thick)},
                         {"collider", box(b.len, b.thick, false, b.material.empty() ? "pin" : b.material.c_str())}});
  for (const Cluster& c : f.clusters) {
    ojson kids = ojson::array();
    int k = 0;
    for (const Pin& p : f.pins)
      if (p.group == c.name)
        kids.push_back(ojson{{"template", "pin"}, {"name", "p" + std::to_string(++k)}, {"pos", xy(p.x, p.y)},
                             {"size", xy(2 * p.r / kPinBody, 2 * p.r / kPinBody)}});
    ojson comps = ojson::array();
    if (c.wheel) comps.push_back(component("rotaratecs", {{"turn", r3(c.turn)}}));
    else comps.push_back(component("larzesh"));
    // A shaking cluster is tilted, so that its shake also lifts: nothing can sit still on it.
    ojson cluster{{"name", c.name}, {"pos", xy(c.x, c.y)}};
    if (!c.wheel) cluster["rot"] = c.x < 0 ? 35 : -35;
    cluster["body"] = ojson{{"type", "kinematic"}};
    cluster["components"] = comps;
    cluster["children"] = kids;
    pins.push_back(cluster);
  }
  objects.push_back(ojson{{"name", "Pins"}, {"children", pins}});
  if (!pegs.empty()) {
    ojson list = ojson::array();
    int k = 0;
    for (auto& [p, kind] : pegs)
      list.push_back(ojson{{"name", std::string(kind->tag) + std::to_string(++k)}, {"tag", kind->tag}, {"pos", xy(p.x, p.y)},
                           {"sprite", std::string("peg_") + kind->tag}, {"size", xy((2 * p.r + 0.1) / kPegBody, (2 * p.r + 0.1) / kPegBody)},
                           {"collider", {{"shape", "circle"}, {"radius", r3(p.r + 0.05)}, {"material", "pin"}}},
                           {"components", ojson::array({component("pegflash")})}});
    objects.push_back(ojson{{"name", "Pegs"}, {"children", list}});
  }

  // --- props: rotating bars and houses ---
  if (!f.spinners.empty() || !f.houses.empty()) {
    ojson props = ojson::array();
    int k = 0;
    for (const Spinner& s : f.spinners)
      props.push_back(ojson{{"name", "bar" + std::to_string(++k)}, {"tag", "pin"}, {"pos", xy(s.x, s.y)}, {"sprite", "bar"},
                            {"color", row.tint}, {"size", xy(s.len, 0.3)}, {"body", {{"type", "kinematic"}}},
                            {"collider", box(s.len, 0.3, false, "pin")},
                            {"components", ojson::array({component("rotaratecs", {{"turn", r3(s.turn)}})})}});
    k = 0;
    for (const House& h : f.houses) {
      std::string name = "house" + std::to_string(++k);
      props.push_back(ojson{{"name", name}, {"tag", "pin"}, {"pos", xy(h.x, h.y)}, {"sprite", "house"}, {"size", xy(2.0, 1.6)},
                            {"collider", {{"shape", "circle"}, {"radius", 0.8}, {"material", "wall"}}},
                            {"components", ojson::array({component("house", {{"ss", "Props/" + name}, {"lover", "house_love"}})})}});
    }
    objects.push_back(ojson{{"name", "Props"}, {"children", props}});
  }
}

inline void add_floor_and_goal(const LevelRow& row, const Field& f, const Theme& th, ojson& objects) {
  const double gx = row.goal_x, gw = row.goal_w;
  // --- the floor with the goal's mouth, the ground on both sides of it, the goal and its basin ---
  double left_end = gx - gw / 2, right_end = gx + gw / 2;
  ojson floor_parts = ojson::array();
  ojson ground_colliders = ojson::array();
  auto strip = [&](const char* name, double x0, double x1) {
    if (x1 - x0 < 0.05) return;
    floor_parts.push_back(ojson{{"name", name}, {"pos", xy((x0 + x1) / 2, kFloorY - 0.25)}, {"size", xy(x1 - x0, 0.5)},
                                {"sprite", "ground"}, {"color", th.floor}, {"collider", box(x1 - x0, 0.5, false, "wall")}});
    ojson c = box(x1 - x0, 0.3, true, nullptr);
    c["offset"] = xy((x0 + x1) / 2, 0);
    ground_colliders.push_back(c);
  };
  // The floor and the ground reach under the outer walls: a ball squeezed out of the field (a
  // paddle can push it through a side wall) lands on the ground too.
  strip("L", -kHalfField - 3, left_end);
  strip("R", right_end, kHalfField + 3);
  objects.push_back(ojson{{"name", "Floor"}, {"children", floor_parts}});
  objects.push_back(ojson{{"name", "Ground"}, {"tag", "zamin"}, {"pos", xy(0, kFloorY + 0.15)}, {"colliders", ground_colliders}});
  ojson goal{{"name", "Goal"}, {"tag", "love"}, {"pos", xy(gx, kGoalTop - 0.5)}, {"size", xy(gw, 1)}, {"sprite", "goal"},
             {"collider", box(gw + 1.0, 1, true, nullptr)}};
  if (f.goal_shakes) goal["components"] = ojson::array({component("larzesh")});
  objects.push_back(goal);
  // The burst of stars the ball's arrival sets off (goalfinale): shown only, no body.
  ojson stars = ojson::array();
  for (int k = 0; k < 6; ++k) {
    double a = k * 3.14159265358979 / 3;
    stars.push_back(ojson{{"name", "s" + std::to_string(k + 1)}, {"pos", xy(r3(1.1 * std::cos(a)), r3(1.1 * std::sin(a)))},
                          {"size", xy(0.7, 0.7)}, {"sprite", "star"}, {"layer", 6}});
  }
  objects.push_back(ojson{{"name", "Flourish"}, {"active", false}, {"pos", xy(gx, kGoalTop - 0.5)}, {"sound", "points"},
                          {"children", stars}});
  // A launched ball becomes dynamic again after the goal: the basin under the goal holds it.
  double bw = gw + 1.6;
  objects.push_back(ojson{{"name", "Basin"}, {"pos", xy(gx, kFloorY - 2.6)},
                          {"children", ojson::array({ojson{{"name", "Bottom"}, {"collider", box(bw, 0.3, false, "wall")}},
                                                     ojson{{"name", "L"}, {"pos", xy(-bw / 2, 0.9)}, {"collider", box(0.2, 2, false, "wall")}},
                                                     ojson{{"name", "R"}, {"pos", xy(bw / 2, 0.9)}, {"collider", box(0.2, 2, false, "wall")}}})}});
  // Rims at the mouth's edges, so that a ball that grazes an edge bounces off it.
  ojson rims = ojson::array();
  if (left_end > -kHalfField + 0.2)
    rims.push_back(ojson{{"template", "pin"}, {"name", "rimL"}, {"pos", xy(left_end, kFloorY + 0.05)}, {"size", xy(0.3, 0.3)},
                         {"collider", {{"shape", "circle"}, {"radius", 0.15}, {"material", "pin"}}}});
  if (right_end < kHalfField - 0.2)
    rims.push_back(ojson{{"template", "pin"}, {"name", "rimR"}, {"pos", xy(right_end, kFloorY + 0.05)}, {"size", xy(0.3, 0.3)},
                         {"collider", {{"shape", "circle"}, {"radius", 0.15}, {"material", "pin"}}}});
  if (f.goal_shakes)
    for (auto& rim : rims) rim["components"] = ojson::array({component("larzesh")});
  if (!rims.empty()) objects.push_back(ojson{{"name", "Rims"}, {"children", rims}});
  double women_x = right_end + 0.9 < kHalfField - 0.5 ? right_end + 0.9 : left_end - 0.9;
  objects.push_back(ojson{{"name", "women"}, {"pos", xy(women_x, kFloorY + 0.8)}, {"size", xy(0.8, 0.8)}, {"sprite", "heart"},
                          {"layer", 2}});
}

// The paddle: a bar; the ball that lands on it anywhere is caught.
inline ojson paddle_object(const LevelRow& row) {
  double w = row.paddle_w;
  return ojson{
      {"name", "Paddle"},
      {"pos", xy(0, kPaddleY)},
      {"size", xy(w, 0.4)},
      {"sprite", "paddle"},
      {"color", row.tint},
      {"layer", 2},
      {"body", {{"type", "kinematic"}}},
      {"collider", box(w, 2 * kPaddleTop, false, "wall")},
      // The paddle's ends stop short of the walls by the ball's passage, so that it never
      // squeezes the ball against a wall: a ball there falls by.
      {"components", ojson::array({component("DragFingerMove", {{"moveSpeed", r3(row.gain)},
                                                                {"z", r3(row.wobble)},
                                                                {"left", r3(-kHalfField + kPaddleWallGap + w / 2)},
                                                                {"right", r3(kHalfField - kPaddleWallGap - w / 2)},
                                                                {"ball", "Ball"}})})}};
}

// A button of the canvas whose press asks `type` for `op`.
inline ojson ui_button(const char* name, double x, double y, double w, double h, const char* sprite, const char* color,
                       const char* type, const char* op) {
  return ojson{{"name", name}, {"pos", xy(x, y)}, {"size", xy(w, h)}, {"sprite", sprite}, {"color", color},
               {"button", {{"ops", ojson::array({ojson::array({type, op})})}}}};
}
// A number the scoreboard writes: one line, drawn smaller when a long value does not fit.
inline ojson number_text(const char* name, double x, double y, double w, double h, double size, const char* align = nullptr) {
  ojson t = text_obj(name, x, y, w, h, "0", size, align);
  t["text"]["one_line"] = true;
  return t;
}
inline ojson caption_text(const char* name, double x, double y, double w, double h, const char* words, double size) {
  ojson t = text_obj(name, x, y, w, h, words, size);
  t["text"]["bold"] = false;
  t["text"]["color"] = "#DDE6F5";
  return t;
}

// The HUD band: lives | score | best | pause, the level's name under the score.
inline void add_hud(const LevelRow& row, ojson& canvas) {
  // The scoreboard's lives stay out of sight: a level is one ball, lost or won, and the figure
  // (1, and 0 only after a negative score) told the player nothing.
  ojson lives = caption_text("LivesLabel", 75, 1258, 120, 28, "Lives", 20);
  ojson heart = number_text("heart", 75, 1220, 120, 46, 36);
  lives["active"] = false;
  heart["active"] = false;
  canvas.push_back(lives);
  canvas.push_back(heart);
  // Each HUD text sits on a dark plate of its own, so that it reads on any water.
  auto plated = [](ojson t) {
    t["sprite"] = "white";
    t["color"] = "#10203AC8";
    return t;
  };
  // The plates fill the band from the level's name up to the screen's top, and the best's as far
  // as the pause button, so that the numbers have room to grow with the text size.
  canvas.push_back(plated(number_text("score", 270, 1226, 300, 84, 48)));
  canvas.push_back(plated(caption_text("BestLabel", 520, 1255, 190, 34, "Best", 22)));
  canvas.push_back(plated(number_text("best", 520, 1212, 190, 52, 30)));
  // While a kept run plays back, the caption that says so takes the level's row, over its name,
  // from the left edge to the pause button's, on a plate that lets presses through: a played-back run's
  // touches must reach what they reached when it was played.
  ojson level = plated(text_obj("level", 270, 1165, 300, 38, "Level " + std::to_string(row.level), 26));
  ojson watching = caption_text("Watching", 42.5, 0, 605, 38, "Replay: tap or Escape to leave", 24);
  watching["active"] = false;
  watching["sprite"] = "white";
  watching["color"] = "#10203A";  // solid: the level's name under it does not show through
  watching["passthrough"] = true;
  watching["text"]["color"] = "#FFD54A";
  level["children"] = ojson::array({watching});
  canvas.push_back(level);
  // The pause button: Escape presses it, and so does the window when it loses focus.
  ojson pause = ui_button("Pause", 660, 1215, 84, 84, "button_round", "#2F67C0", "menu", "pause");
  pause["button"]["pause"] = true;
  pause["children"] = ojson::array({ojson{{"name", "Icon"}, {"pos", xy(0, 4)}, {"size", xy(60, 60)}, {"sprite", "icon_pause"}}});
  canvas.push_back(pause);
}

// The pause panel: resume, back to the levels, the settings, music and sounds.
inline ojson pause_panel(const LevelRow& row) {
  const std::string here = level_key(row.level);
  ojson resume = ui_button("Resume", 0, 70, 360, 100, "button", "#287A3A", "menu", "play");
  resume["text"] = ojson{{"text", "Resume"}, {"size", 40}};
  resume["button"]["back"] = true;     // Escape resumes
  resume["button"]["primary"] = true;  // the focus ring starts on it
  // Back to the hub, the way the end panels' hub button goes.
  ojson levels = ui_button("Levels", -118, -45, 228, 90, "button", "#2F67C0", "mainorrestlevel", "mainnnlevel2");
  levels["text"] = ojson{{"text", "Levels"}, {"size", 34}};
  // Beside it the settings view (over the pause panel; the game stays paused under it).
  ojson settings = ui_button("SettingsButton", 118, -45, 228, 90, "button", "#5B3FB8", "settingsview", "open");
  settings["text"] = ojson{{"text", "Settings"}, {"size", 28}};
  // The music button is the picture the switch swaps, on a round backing.
  ojson music{{"name", "Music"}, {"pos", xy(0, 4)}, {"size", xy(68, 68)}, {"sprite", "icon_music_on"},
              {"button", {{"ops", ojson::array({ojson::array({"Uimanagertolvistar", "musicbtnon1"})})}}}};
  ojson music_back{{"name", "MusicBack"}, {"pos", xy(-80, -160)}, {"size", xy(96, 96)}, {"sprite", "button_round"}, {"color", "#5B3FB8"},
                   {"children", ojson::array({music})}};
  // Beside it the sound effects switch (effectsswitch swaps its picture).
  ojson effects{{"name", "Effects"}, {"pos", xy(0, 4)}, {"size", xy(68, 68)}, {"sprite", "icon_sound_on"},
                {"button", {{"ops", ojson::array({ojson::array({"effectsswitch", "toggle"})})}}}};
  ojson effects_back{{"name", "EffectsBack"}, {"pos", xy(80, -160)}, {"size", xy(96, 96)}, {"sprite", "button_round"}, {"color", "#2A7A74"},
                     {"children", ojson::array({effects})}};
  // Hidden until paused (its mainorrestlevel would freeze the level if it started at load); while
  // shown it takes every press, so nothing under it is pressed for when play resumes.
  return ojson{{"name", "PausePanel"}, {"active", false}, {"modal", true}, {"pos", xy(360, 640)},
                         {"size", xy(520, 560)}, {"sprite", "panel_dark"},
                         {"components", ojson::array({component("mainorrestlevel", {{"thislevel", here}})})},
                         {"children", ojson::array({text_obj("Title", 0, 190, 400, 80, "Paused", 48), resume, levels, settings, music_back,
                                                    caption_text("MusicLabel", -80, -227, 150, 38, "Music", 22), effects_back,
                                                    caption_text("EffectsLabel", 80, -227, 150, 38, "Sounds", 22)})}};
}

// The Launch button (launcher levels) or, in its place, what to do (drop and paddle levels).
inline ojson start_control(const LevelRow& row) {
  const bool paddle = row.kind == "paddle";
  if (row.kind == "launcher") {
    ojson launch = ui_button("Launch", 360, 42, 300, 72, "button", "#A0560C", "bounciess22", "shooti");
    launch["text"] = ojson{{"text", "Launch"}, {"size", 36}};
    launch["button"]["primary"] = true;  // Space, Enter and the gamepad's A launch
    return launch;
  } else {
    // What to do, in the Launch button's place; it fades at the first touch.
    ojson hint = caption_text("Hint", 360, 44, 680, 50, paddle ? "Drop the ball, then steer the paddle under it" : "Touch to stop the ball, lift to drop it", 26);
    hint["text"]["color"] = "#FFFFFF";
    // Worded for the device the player last pressed with (the text above is the touch wording).
    ojson words = paddle ? ojson{{"touch", "Drop the ball, then steer the paddle under it"},
                                 {"mouse", "Click to drop the ball, then drag to steer the paddle"},
                                 {"keyboard", "Space drops the ball, the arrow keys steer the paddle"},
                                 {"gamepad", "A drops the ball, the stick steers the paddle"}}
                         : ojson{{"touch", "Touch to stop the ball, lift to drop it"},
                                 {"mouse", "Click to stop the ball, release to drop it"},
                                 {"keyboard", "Hold Space to stop the ball, release to drop it"},
                                 {"gamepad", "Hold A to stop the ball, release to drop it"}};
    hint["components"] = ojson::array({component("starthint"), component("devicehint", words)});
    return hint;
  }
}

// An end-of-level panel, hidden at the start; shown, it freezes the level and offers the way
// out. The win panel holds the stars above the two numbers; the game-over panel only the numbers.
inline ojson end_panel(const LevelRow& row, int level_count, const char* name, const char* title, bool won) {
  const std::string here = level_key(row.level);
  // Tall enough that the captions and numbers grow with the text size without touching.
  double half = won ? 350 : 260;  // half the panel's height
  double y = won ? 0 : 46;        // the score's line; the rest hangs from it
  ojson kids = ojson::array();
  kids.push_back(text_obj("title", 0, half - 68, 480, 64, title, 46));
  if (won) {
    // Each star sits on an empty slot, so that a one-star win shows what was missed.
    auto slot = [](int k, double x, double y, double size) {
      std::string n = std::to_string(k);
      return ojson{{"name", "slot" + n}, {"pos", xy(x, y)}, {"size", xy(size, size)}, {"sprite", "star_empty"},
                   {"children", ojson::array({ojson{{"name", "star" + n}, {"active", false}, {"size", xy(size, size)}, {"sprite", "star"}}})}};
    };
    kids.push_back(slot(1, -150, 158, 100));
    kids.push_back(slot(2, 0, 170, 120));
    kids.push_back(slot(3, 150, 158, 100));
    ojson best = text_obj("NewBest", 0, 86, 360, 36, "New best!", 26);
    best["active"] = false;
    best["text"]["color"] = "#FFD54A";
    kids.push_back(best);
  }
  if (!won) kids.push_back(caption_text("reason", 0, half - 122, 480, 44, "The ball hit the spikes", 24));  // what happened
  kids.push_back(caption_text("scoreLabel", 0, y + 50, 300, 36, "Score", 22));
  kids.push_back(number_text("score", 0, y, 400, 64, 44));
  kids.push_back(caption_text("bestLabel", 0, y - 50, 300, 36, "Best", 22));
  kids.push_back(number_text("best", 0, y - 96, 400, 52, 32));
  // The scoreboard's summary of the best ("20.25k") is kept out of sight: the panel's best is
  // the plain number (bestline), in the form of the score above it and of the HUD.
  ojson summary = number_text("bestSummary", 0, y - 96, 400, 52, 32);
  summary["active"] = false;
  kids.push_back(summary);
  double by = -half + 88;
  // A won level also offers the level that the win opened (after the last level: the hub),
  // and the run behind its record to watch; the record that fell is said above the buttons.
  // The won panel is nearly as wide as the screen, so that its four buttons have room for their
  // words to grow with the text size.
  double bw = won ? 140 : 220, bx = won ? 225 : 130, inner = 75;
  double label = won ? 23 : 34;
  if (won) {
    ojson record = caption_text("Record", 0, -160, 560, 48, "", 26);
    record["text"]["color"] = "#FFD54A";
    kids.push_back(record);
  }
  ojson home = ui_button("Home", -bx, by, bw, 90, "button", "#2F67C0", "mainorrestlevel", "mainnnlevel2");
  home["text"] = ojson{{"text", "Levels"}, {"size", label}};
  home["button"]["back"] = true;  // Escape, B and Back go back to the levels, as elsewhere
  ojson again = ui_button("Again", won ? -inner : bx, by, bw, 90, "button", "#287A3A", "mainorrestlevel", "resetlevel_1_100000");
  again["text"] = ojson{{"text", "Again"}, {"size", label}};
  if (!won) again["button"]["primary"] = true;  // the focus ring starts on the way on
  kids.push_back(home);
  kids.push_back(again);
  if (won) {
    ojson watch = ui_button("Watch", inner, by, bw, 90, "button", "#5B3FB8", "levelrecords", "watchrun");
    watch["text"] = ojson{{"text", "Watch"}, {"size", label}};
    watch["active"] = false;
    kids.push_back(watch);
    ojson next_button = ui_button("Next", bx, by, bw, 90, "button", "#A0560C", "mainorrestlevel", "nextlevel2");
    next_button["text"] = ojson{{"text", "Next"}, {"size", label}};
    next_button["button"]["primary"] = true;
    kids.push_back(next_button);
  }
  // Sound objects: each plays when its panel shows.
  kids.push_back(ojson{{"name", won ? "Fanfare" : "Sigh"}, {"sound", won ? "win" : "lose"}});
  if (!won) kids.push_back(ojson{{"name", "advert"}, {"components", ojson::array({component("AdS2")})}});
  ojson way_out{{"thislevel", here}};
  if (won) way_out["nextlevel"] = row.level < level_count ? level_key(row.level + 1) : "main_level";
  return ojson{{"name", name},
               {"active", false},
               {"modal", true},
               {"pos", xy(360, 640)},
               {"size", xy(won ? 680 : 560, 2 * half)},
               {"sprite", "panel_dark"},
               {"components", ojson::array({component("mainorrestlevel", way_out),
                                            component("bestline", {{"text", std::string("Canvas/") + name + "/best"}})})},
               {"children", kids}};
  }

// The first look at the first level: a label with a pointer over the goal and over each stretch of
// spikes, placed by firstlook over the objects it finds by their tags (the positions here are only
// where they start). Shown on a first attempt only.
inline ojson first_look(const LevelRow& row) {
  auto label = [](const char* name, const char* words) {
    ojson t = text_obj(name, 360, 300, 190, 46, words, 26);
    t["sprite"] = "white";
    t["color"] = "#10203AE6";
    // The pointer: the back arrow turned to point down.
    t["children"] = ojson::array({ojson{{"name", "Pointer"}, {"pos", xy(0, -45)}, {"size", xy(44, 44)}, {"rot", 90},
                                        {"sprite", "icon_left"}, {"color", "#FFE27A"}}});
    return t;
  };
  return ojson{{"name", "FirstLook"},
               {"components", ojson::array({component("firstlook", {{"level", row.level},
                                                                    {"ball", "Ball"},
                                                                    {"goal", "Canvas/FirstLook/Goal"},
                                                                    {"spikes", ojson::array({"Canvas/FirstLook/Spikes1",
                                                                                             "Canvas/FirstLook/Spikes2"})}})})},
               {"children", ojson::array({label("Goal", "Goal"), label("Spikes1", "Spikes"), label("Spikes2", "Spikes")})}};
}

// The canvas: HUD, pause button and panel, launch button, end-of-level panels.
inline ojson level_canvas(const LevelRow& row, int level_count) {
  ojson canvas = ojson::array();
  add_hud(row, canvas);
  if (row.level == 1) canvas.push_back(first_look(row));
  canvas.push_back(pause_panel(row));
  canvas.push_back(start_control(row));
  // Shown while the ball waits in the goal: a tap anywhere, or the first press of Space, Enter or
  // A (the panel is its own button), skips the rest of the wait.
  ojson skip_hint = caption_text("Hint", 0, -420, 400, 34, "Tap to skip", 24);
  skip_hint["components"] = ojson::array({component("devicehint", {{"touch", "Tap to skip"},
                                                                  {"mouse", "Click to skip"},
                                                                  {"keyboard", "Press Space to skip"},
                                                                  {"gamepad", "Press A to skip"}})});
  canvas.push_back(ojson{{"name", "Skip"}, {"active", false}, {"modal", true}, {"pos", xy(360, 640)}, {"size", xy(720, 1280)},
                         {"button", {{"ops", ojson::array({ojson::array({"quickend", "skipwait"})})}}},
                         {"children", ojson::array({skip_hint})}});
  canvas.push_back(end_panel(row, level_count, "winner", "Level complete!", true));
  canvas.push_back(end_panel(row, level_count, "gameover", "Game over", false));
  canvas.push_back(settings_ui::settings_view());  // last: over every panel
  return ojson{{"name", "Canvas"}, {"ui", true}, {"children", canvas}};
}

// The scoreboard, the completion key, pause and music.
inline ojson game_manager(const LevelRow& row, int level_count) {
  const bool launcher = row.kind == "launcher";
  const std::string here = level_key(row.level);
  int next = row.level < level_count ? row.level + 1 : row.level;
  return ojson{
      {"name", "GameManager"},
      {"components",
       ojson::array({component("UIManager", {{"heart_text", "Canvas/heart"},
                                             {"score_text", "Canvas/score"},
                                             {"score_text2", "Canvas/winner/score"},
                                             {"score_text_over", "Canvas/gameover/score"},
                                             {"Highscore_text", "Canvas/best"},
                                             {"Highscore_text_7", "Canvas/winner/bestSummary"},
                                             {"Highscore_over", "Canvas/gameover/bestSummary"},
                                             {"gameover", "Canvas/gameover"},
                                             {"winner", "Canvas/winner"},
                                             {"star1", "Canvas/winner/slot1/star1"},
                                             {"star2", "Canvas/winner/slot2/star2"},
                                             {"star3", "Canvas/winner/slot3/star3"},
                                             {"nextlevel", level_key(next)},
                                             {"thislevel", here}}),
                     component("levels_controller", {{"nextlevel", level_key(next)}}),
                     component("menu", {{"pausebtn", "Canvas/Pause"}, {"Playbtn", "Canvas/PausePanel/Resume"}, {"panel", "Canvas/PausePanel"}}),
                     component("endpause", {{"pausebtn", "Canvas/Pause"}, {"winner", "Canvas/winner"}, {"gameover", "Canvas/gameover"}}),
                     component("Uimanagertolvistar",
                               {{"musicbtn1", "Canvas/PausePanel/MusicBack/Music"}, {"music1", "icon_music_on"}, {"music2", "icon_music_off"}}),
                     component("effectsswitch",
                               {{"button", "Canvas/PausePanel/EffectsBack/Effects"}, {"on", "icon_sound_on"}, {"off", "icon_sound_off"}}),
                     component("levelrecords", {{"level", row.level},
                                                {"scores", launcher},
                                                {"ball", "Ball"},
                                                {"record", "Canvas/winner/Record"},
                                                {"watch", "Canvas/winner/Watch"},
                                                {"watching", "Canvas/level/Watching"}}),
                     component("levelstars", {{"level", row.level},
                                              {"winner", "Canvas/winner"},
                                              {"star1", "Canvas/winner/slot1/star1"},
                                              {"star2", "Canvas/winner/slot2/star2"},
                                              {"star3", "Canvas/winner/slot3/star3"},
                                              {"newbest", "Canvas/winner/NewBest"}})})}};
}

inline ojson level_scene(const LevelRow& row, int level_count) {
  Rng rng(uint64_t(row.level) * 1000003ull + 17);
  Field f;
  if (row.kind == "paddle") f.lowest = kPaddleY + kPaddleTop + kPassage;
  build_layout(row, f, rng);
  build_props(row, f, rng);
  const PegList pegs = choose_pegs(row, f, rng);
  const Theme th = theme_of(row.chapter);
  ojson scene = scene_settings(row, f);
  ojson objects = ojson::array();
  add_camera_and_walls(row, th, objects);
  add_sound_cues(objects);
  objects.push_back(ball_object(row, f, rng));
  if (row.kind == "launcher") objects.push_back(guide_object());
  add_field_objects(row, f, pegs, objects);
  add_floor_and_goal(row, f, th, objects);
  if (row.kind == "paddle") objects.push_back(paddle_object(row));
  objects.push_back(level_canvas(row, level_count));
  objects.push_back(game_manager(row, level_count));
  scene["objects"] = objects;
  text_pads::pad_button_texts(scene);
  return scene;
}

}  // namespace pf::levels
