// Writes the hub scene, scenes/main_level.json: the level board on three chapter pages, the
// chapter buttons, the refill dialog and the refill panels of levels 9 to 52, the gift, the music
// switch, the erase tool and the "More" view. Usage: pinfall_gen_hub [OUTPUT] (default: stdout).
//
// Screen: 720 x 1280 reference pixels, origin bottom-left; an object's pos is its centre, relative
// to its parent. Bands, top to bottom:
//   1140..1280  header: erase tool, refill timer, logo, gift, music switch
//   1086..1124  the banked score
//   1007..1081  the refill dialog (hidden until a refill panel or the timer opens it)
//    200..1005  content: the chapter buttons, or one level page (its title row with the back
//               button, then seven rows of five tiles)
//    110..190   the navigation bar ("More")
//      0..100   left free for the advert banner
// Dialogs (erase, the gift's help, the all-levels-complete moment) open over a full-screen shade.
// Nothing overlaps but a widget and what it carries; tests/layout_test.cpp checks every view.
// Each section of the hub is built by one function below; the scene's component wiring is in
// hub_components().
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/settings_view.h"
#include "tools/text_pads.h"

using json = nlohmann::ordered_json;

namespace {

constexpr int kLevels = 105;
constexpr int kPerPage = 35;
constexpr int kFirstGated = 9, kLastGated = 52;

// Deep enough that white words on them read at 4.5:1 or better.
const char* kChapterColor[3] = {"#1F6FA8", "#B4532A", "#6A44B0"};

std::string num(int n) { return std::to_string(n); }
int page_of(int level) { return (level - 1) / kPerPage + 1; }
std::string page_path(int page) { return "Canvas/Main/Page" + num(page); }
std::string tile_path(int level) { return page_path(page_of(level)) + "/Level" + num(level); }
std::string refill_path(int level) { return tile_path(level) + "/Lock/Refill" + num(level); }
std::string unlock_path(int level) { return tile_path(level) + "/Lock/Unlock" + num(level); }

// Centre of level's tile on its page: 5 columns, 7 rows, level 1 at the top left.
constexpr int kTile = 96;
std::pair<int, int> tile_pos(int level) {
  int k = (level - 1) % kPerPage;
  return {120 + (k % 5) * 120, 884 - (k / 5) * 104};
}

json comp(const char* type, json fields);

json obj(const std::string& name, int x, int y) {
  json o;
  o["name"] = name;
  o["pos"] = {x, y};
  return o;
}
json sprite(const std::string& name, int x, int y, int w, int h, const std::string& spr) {
  json o = obj(name, x, y);
  o["size"] = {w, h};
  o["sprite"] = spr;
  return o;
}
json text(const std::string& name, int x, int y, int w, int h, const std::string& s, int size,
          const std::string& align = "center") {
  json o = obj(name, x, y);
  o["size"] = {w, h};
  o["text"] = {{"text", s}, {"size", size}};
  if (align != "center") o["text"]["align"] = align;
  return o;
}
json button(json o, std::initializer_list<std::pair<const char*, const char*>> ops) {
  json list = json::array();
  for (auto& [type, op] : ops) list.push_back(json::array({type, op}));
  o["button"] = {{"ops", list}};
  return o;
}
json round_button(const std::string& name, int x, int y, const std::string& tint, const std::string& icon,
                  std::initializer_list<std::pair<const char*, const char*>> ops) {
  json b = sprite(name, x, y, 84, 84, "button_round");
  b["color"] = tint;
  b["children"] = json::array({sprite("Icon", 0, 4, 60, 60, icon)});
  return button(b, ops);
}
json pill(const std::string& name, int x, int y, int w, int h, const std::string& tint, const std::string& label,
          int size, std::initializer_list<std::pair<const char*, const char*>> ops) {
  json b = sprite(name, x, y, w, h, "button");
  b["color"] = tint;
  b["text"] = {{"text", label}, {"size", size}};
  return button(b, ops);
}
json inactive(json o) {
  o["active"] = false;
  return o;
}
// A number a component writes: one line, drawn smaller when a long value does not fit.
json number(json o) {
  o["text"]["one_line"] = true;
  return o;
}
json plain(json o, const std::string& color = "#DDE6F5") {
  o["text"]["bold"] = false;
  o["text"]["color"] = color;
  return o;
}
// The shade behind a dialog: it covers the screen, so that a press beside the dialog reaches no
// button under it.
json shade() {
  json o = sprite("Shade", 360, 640, 720, 1280, "white");
  o["color"] = "#0A1020B0";
  return o;
}

// ---------------------------------------------------------------- header

// The gift view: the locked view (press to take the gift; it costs 400000 banked points) with its
// "?" for the help, and the unlocked view with the gift star.
// A word under a header button, dark on the pale sky.
json header_label(const std::string& name, const std::string& words, int w) {
  json t = text(name, 0, -60, w, 30, words, 22);
  t["text"]["color"] = "#1B2A4A";
  t["text"]["bold"] = false;  // the narrower face: longer words still fit under a button
  return t;
}

json gift_view() {
  json g = obj("Gift", 566, 1215);
  json locked = round_button("Locked", 0, 0, "#F2B632", "icon_gift", {{"refill_gift", "openbtn"}});
  // The "?" sits on the gift's picture, as a badge.
  json info = pill("Info", 30, 26, 44, 44, "#FFFFFF", "?", 22, {{"refill_gift2", "open"}});
  info["sprite"] = "dot";  // a plain disc: the "?" has all of it
  info["text"]["color"] = "#1B2A4A";
  locked["children"][0]["children"] = json::array({info});
  locked["children"].push_back(number(header_label("Price", "400k", 96)));  // the "?" says what it costs
  json taken = sprite("Taken", 0, 0, 84, 84, "button_round");
  taken["color"] = "#287A3A";
  json check = sprite("Icon", 0, 4, 60, 60, "icon_check");
  check["children"] = json::array({inactive(sprite("Season3", 34, 26, 34, 34, "star"))});
  taken["children"] = {check, header_label("Label", "taken", 100)};
  g["children"] = {locked, inactive(taken)};
  return g;
}

json header() {
  json h = obj("Header", 0, 0);
  json erase = round_button("Erase", 54, 1215, "#B83A32", "icon_trash", {{"menu", "pause"}});
  erase["children"].push_back(header_label("Label", "erase", 96));
  json timer = round_button("Timer", 152, 1215, "#2F67C0", "icon_clock", {{"openclosesd", "open"}});
  timer["children"].push_back(header_label("Label", "refill", 96));
  // The music button is the picture the switch swaps, on a round backing.
  json music_back = sprite("MusicBack", 664, 1215, 84, 84, "button_round");
  music_back["color"] = "#5B3FB8";
  // json::array: a braced list of one JSON value is that value to clang, a list of it to gcc.
  music_back["children"] = json::array({button(sprite("Music", 0, 4, 60, 60, "icon_music_on"), {{"Uimanagertolvistar", "musicbtnon1"}}),
                                        header_label("Label", "music", 96)});
  h["children"] = {erase, timer, sprite("Logo", 360, 1210, 250, 125, "logo"), gift_view(), music_back};
  return h;
}

// The banked score, what the gift is paid with.
json banked() {
  json b = sprite("Banked", 360, 1105, 420, 38, "white");
  b["color"] = "#1B2A4AE0";
  b["children"] = {plain(text("Label", -105, 0, 190, 34, "Banked score", 22)),
                   number(text("Value", 105, 0, 190, 34, "0", 26))};
  return b;
}

// ---------------------------------------------------------------- level board

// The refill panel on a gated level's cover: a strip on the tile's top that opens the refill
// (showing "20 min" with a clock while waiting, a check and "ready" once the time is up), and the
// level's unlock request. Both go when the refill completes, and with the cover when the level is
// open, so a tile says it waits for the countdown only while its refill panel is there.
json refill_panel(int level) {
  json p = sprite("Refill" + num(level), 0, 33, 92, 28, "white");
  p["color"] = "#1B2A4ACC";
  std::string type = "refillsd" + num(level);
  // One press opens the refill and asks for the level as soon as the time is up.
  p = button(p, {{type.c_str(), "open"}, {type.c_str(), "backrefil"}});
  json waiting = obj("Waiting", 0, 0);
  waiting["children"] = json::array({number(text("Label", 0, 0, 88, 28, "20 min", 22))});
  json ready = obj("Ready", 0, 0);
  ready["children"] = json::array({number(text("Label", 0, 0, 88, 28, "ready", 22))});
  p["children"] = {waiting, inactive(ready)};
  std::string self = refill_path(level);
  json fields;
  if (level == 17) {
    fields["z"] = self + "/Ready";
    fields["z_9"] = self + "/Waiting";
  } else {
    fields["z_" + num(level)] = self + "/Ready";
    fields["z_1"] = self + "/Waiting";
  }
  fields["N"] = unlock_path(level);
  fields["main"] = "Canvas/Refill";
  p["components"] = {{{"type", type}, {"fields", fields}}};
  return p;
}

// The unlock request of a gated level: the strip's one press already asks for it, so it has no
// look of its own (a pill under the padlock would hide the level's number).
json unlock_button(int level) {
  json u = obj("Unlock" + num(level), 0, -29);
  u["size"] = {0, 0};
  return button(u, {{("refillsd" + num(level)).c_str(), "backrefil"}});
}

// A level's tile: its number, the stars won on it (hidden until it is won), and the lock cover
// with the number under the padlock. The cover of a gated level also carries its refill panel.
json level_tile(int level) {
  auto [x, y] = tile_pos(level);
  json t = sprite("Level" + num(level), x, y, kTile, kTile, "level_button");
  t["color"] = kChapterColor[page_of(level) - 1];
  t["text"] = {{"text", num(level)}, {"size", 34}, {"one_line", true}};
  t["button"] = {{"ops", json::array()}};
  // A page's first level is where the keyboard's and the gamepad's focus starts (when it is open).
  if ((level - 1) % kPerPage == 0) t["button"]["primary"] = true;
  json stars = inactive(obj("Stars", 0, -27));
  stars["children"] = {sprite("s1", -22, 0, 20, 20, "star_empty"), sprite("s2", 0, 0, 20, 20, "star_empty"),
                       sprite("s3", 22, 0, 20, 20, "star_empty")};
  json lock = sprite("Lock", 0, 0, kTile, kTile, "lock");
  // The number takes the cover's width under the padlock, down to its lip: room to grow.
  lock["children"] = json::array({plain(number(text("Number", 0, -28, 80, 34, num(level), 22)), "#E4E7F2")});
  // A tap on the cover says what opens the level.
  lock = button(lock, {{"lockednote", "tap"}});
  lock["components"] = json::array({comp("lockednote", {{"level", level}, {"note", "Canvas/Note"}})});
  if (level >= kFirstGated && level <= kLastGated) {
    lock["children"].push_back(refill_panel(level));
    lock["children"].push_back(unlock_button(level));
  }
  t["children"] = json::array({stars, lock});
  return t;
}

json level_page(int page) {
  int first = (page - 1) * kPerPage + 1, last = page * kPerPage;
  json p = obj("Page" + num(page), 0, 0);
  p["active"] = false;
  json kids = json::array();
  // The title line; while a tile has the focus ring or is held it says that level's records.
  json title = number(text("Title", 400, 970, 580, 50, "Chapter " + num(page) + ": levels " + num(first) + " to " + num(last), 30));
  title["text"]["color"] = "#1B2A4A";  // dark on the pale sky
  kids.push_back(title);
  for (int n = first; n <= last; ++n) kids.push_back(level_tile(n));
  p["children"] = kids;
  return p;
}

json chapter_button(int chapter) {
  int first = (chapter - 1) * kPerPage + 1, last = chapter * kPerPage;
  std::string op = chapter == 1 ? "level1" : "level" + num(chapter);
  // As wide as the screen lets it be, so that a larger text size has room to grow the words.
  json b = sprite("Chapter" + num(chapter), 360, 820 - (chapter - 1) * 180, 660, 150, "button");
  b["color"] = kChapterColor[chapter - 1];
  b["text"] = {{"text", "Chapter " + num(chapter) + "   " + num(first) + "-" + num(last)}, {"size", 40}};
  json made = button(b, {{"menu_mainlevel", op.c_str()}});
  if (chapter == 1) made["button"]["primary"] = true;  // the keyboard's and the gamepad's focus starts here
  return made;
}

// The bar shown with an open page: the back button to the chapter buttons.
json page_bar() {
  json bar = inactive(obj("PageBar", 0, 0));
  json back = round_button("Back", 56, 970, "#2F67C0", "icon_back", {{"menu_mainlevel", "bazgashts"}});
  back["button"]["back"] = true;  // Escape goes back to the chapter buttons
  back["size"] = {72, 72};
  back["children"][0]["size"] = {52, 52};
  bar["children"] = json::array({back});
  return bar;
}

// The chapter 1 view: the chapter buttons, the three level pages and the page bar.
json main_view() {
  json m = obj("Main", 0, 0);
  json kids = json::array();
  for (int c = 1; c <= 3; ++c) kids.push_back(chapter_button(c));
  for (int p = 1; p <= 3; ++p) kids.push_back(level_page(p));
  kids.push_back(page_bar());
  m["children"] = kids;
  return m;
}

// ---------------------------------------------------------------- other views and dialogs

json nav_bar() {
  json bar = obj("NavBar", 0, 0);
  bar["children"] = json::array({pill("More", 125, 150, 226, 80, "#FFFFFF", "More", 34, {{"main_menu_asli", "chapter2s"}}),
                                 pill("SettingsButton", 360, 150, 226, 80, "#5B3FB8", "Settings", 28, {{"settingsview", "open"}}),
                                 pill("Records", 595, 150, 226, 80, "#FFD54A", "Records", 32, {{"recordsview", "open"}})});
  bar["children"][0]["text"]["color"] = "#1B2A4A";
  bar["children"][2]["text"]["color"] = "#1B2A4A";
  return bar;
}

// The chapter 2 view: a panel holding its title, the level guide strip and its dots (added with
// the links below), room ("Links") for the links menu, and the back button.
json more_view() {
  json v = inactive(obj("More", 0, 0));
  json panel = sprite("Panel", 360, 590, 660, 780, "panel_dark");
  json back = pill("Back", -150, -280, 280, 56, "#2F67C0", "Back", 28, {{"main_menu_asli", "chapter1s"}});
  back["button"]["back"] = true;  // Escape goes back to the main view
  // Where problems are reported (web's report_link, the build's bug tracker), and what to send.
  json report = pill("Report", 150, -280, 280, 56, "#4A5570", "Report a problem", 22, {{"web", "reports"}});
  report["text"]["bold"] = false;  // the narrower face: the longer words of some languages still fit
  json attach = plain(text("ReportHint", 0, -330, 600, 30, "Attach the crash log and pinfall --version", 22));
  panel["children"] = {text("Title", 0, 300, 500, 70, "More", 48), obj("Links", 0, 20), back, report, attach};
  v["children"] = json::array({panel});
  return v;
}

// The gift's help: what the gift costs and gives, over a shade. While it shows it takes every
// press; OK, a tap beside it or Escape closes it.
json gift_info() {
  json d = inactive(obj("GiftInfo", 0, 0));
  d["modal"] = true;
  json sh = button(shade(), {{"closepanel", "close"}});
  json panel = sprite("Panel", 360, 640, 600, 300, "panel_dark");
  json ok = pill("OK", 0, -92, 200, 70, "#287A3A", "OK", 32, {{"closepanel", "close"}});
  ok["button"]["back"] = true;
  panel["children"] = {text("Title", 0, 92, 500, 50, "The gift", 34),
                       text("Text", 0, 12, 520, 100,
                            "Pay 400000 points of your banked score for the gift star. It can be taken once.", 24),
                       ok};
  d["children"] = {sh, panel};
  d["components"] = {{{"type", "closepanel"}}};
  return d;
}

// The refill dialog: the live countdown and its close button (a close stops the countdown).
json refill_dialog() {
  // A band, not a dialog: the hub stays live under it, so the player can go on, tap more levels'
  // strips (they share the one countdown) or open a view; the close button (or Escape) ends the
  // refill. The header's refill button shows it too, with no level yet: a strip tapped once the
  // time is up opens its level at once, hence the hint's plural.
  json d = inactive(sprite("Refill", 360, 1044, 700, 74, "panel_dark"));
  json close = round_button("Close", 290, 0, "#B83A32", "icon_close", {{"openclosesd", "close"}});
  close["button"]["back"] = true;
  close["size"] = {56, 56};
  close["children"][0]["size"] = {40, 40};
  d["children"] = {sprite("Clock", -292, 0, 48, 48, "icon_clock"), number(text("Countdown", -190, 0, 150, 60, "20:00", 40)),
                   text("Hint", 78, 0, 356, 66, "Tapped levels open\nwhen the time is up", 22), close};
  return d;
}

// Asks before the erase tool empties the store; erasing reloads the hub fresh.
json erase_dialog() {
  json d = inactive(obj("EraseDialog", 0, 0));
  d["modal"] = true;  // takes every press while it asks
  d["components"] = {{{"type", "mainorrestlevel"}, {"fields", {{"thislevel", "main_level"}}}}};
  json panel = sprite("Panel", 360, 640, 620, 440, "panel");
  json keep = pill("Cancel", 140, -115, 240, 90, "#287A3A", "Keep", 30, {{"menu", "play"}});
  keep["button"]["back"] = true;  // Escape keeps the progress
  panel["children"] = {text("Title", 0, 128, 560, 60, "Erase all progress?", 40),
                       text("Text", 0, 36, 560, 100, "Open levels, scores, stars, refills and the gift are forgotten.", 24),
                       pill("Confirm", -140, -115, 240, 90, "#B83A32", "Erase", 30,
                            {{"menutools", "menu2"}, {"mainorrestlevel", "mainnnlevel2"}}),
                       keep};
  panel["children"][0]["text"]["color"] = "#1B2A4A";
  panel["children"][1]["text"]["color"] = "#1B2A4A";
  d["children"] = {shade(), panel};
  return d;
}

// What the records of every level add up to, and the run kept last to watch; over a shade, closed
// by Close, a tap beside it or Escape.
json records_view() {
  json d = inactive(obj("Records", 0, 0));
  d["modal"] = true;
  json sh = button(shade(), {{"closepanel", "close"}});
  json panel = sprite("Panel", 360, 640, 620, 620, "panel_dark");
  json kids = json::array({text("Title", 0, 240, 500, 64, "Records", 46)});
  const char* rows[4][2] = {{"Won", "Levels won"}, {"Stars", "Stars"}, {"Best", "Best points, all levels"}, {"Played", "Time played"}};
  for (int k = 0; k < 4; ++k) {
    int y = 150 - 72 * k;
    kids.push_back(plain(text(std::string(rows[k][0]) + "Label", -130, y, 300, 40, rows[k][1], 26, "left")));
    kids.push_back(number(text(std::string(rows[k][0]) + "Value", 150, y, 220, 44, "0", 32, "right")));
  }
  kids.push_back(plain(text("Latest", 0, -150, 540, 36, "", 24), "#FFD54A"));
  json watch = pill("Watch", -130, -220, 220, 80, "#5B3FB8", "Watch", 32, {{"recordsview", "watchrun"}});
  watch["active"] = false;
  json close = pill("Close", 130, -220, 220, 80, "#2F67C0", "Close", 32, {{"closepanel", "close"}});
  close["button"]["back"] = true;
  close["button"]["primary"] = true;
  kids.push_back(watch);
  kids.push_back(close);
  panel["children"] = kids;
  d["children"] = {sh, panel};
  d["components"] = {{{"type", "closepanel"}}};
  return d;
}

// The moment after the last level is won, shown once (allcomplete); a tap or Escape closes it.
json finale() {
  json d = inactive(obj("Finale", 0, 0));
  d["modal"] = true;
  json sh = button(shade(), {{"closepanel", "close"}});
  sh["button"]["back"] = true;
  json panel = sprite("Panel", 360, 660, 620, 400, "panel_dark");
  panel["children"] = {sprite("s1", -120, 90, 90, 90, "star"), sprite("s2", 0, 110, 120, 120, "star"),
                       sprite("s3", 120, 90, 90, 90, "star"), text("Title", 0, -20, 540, 60, "All levels complete!", 40),
                       text("Text", 0, -100, 540, 70, "Every one of the 105 levels is won. Thank you for playing!", 24)};
  d["children"] = {sh, panel};
  d["components"] = {{{"type", "closepanel"}}};
  return d;
}

// What a tap on a locked level's cover (lockednote) or on the gift (refill_gift) says, for a
// moment, in the refill dialog's band. It is no button: a tap goes through it.
json note() {
  json n = inactive(sprite("Note", 360, 1044, 700, 74, "white"));
  n["color"] = "#1B2A4AE6";
  n["text"] = {{"text", "Win level 1 first"}, {"size", 26}};
  return n;
}

json canvas() {
  json c;
  c["name"] = "Canvas";
  c["ui"] = true;
  c["children"] = {sprite("Background", 360, 640, 720, 1280, "bg_hub"), header(), banked(), main_view(), nav_bar(),
                   more_view(), refill_dialog(), note(), gift_info(), erase_dialog(), records_view(), finale(),
                   pf::settings_ui::settings_view()};
  return c;
}

// ---------------------------------------------------------------- components

json comp(const char* type, json fields) { return {{"type", type}, {"fields", std::move(fields)}}; }

json hub_components() {
  json board;
  for (int n = 1; n <= kLevels; ++n) board["levels" + num(n)] = tile_path(n);
  for (int n = 1; n <= kLevels; ++n) board["lo" + num(n)] = tile_path(n) + "/Lock";
  json pages = {{"levels1", page_path(1)}, {"levels2", page_path(2)}, {"levels3", page_path(3)},
                {"btn1", "Canvas/Main/Chapter1"}, {"btn2", "Canvas/Main/Chapter2"}, {"btn3", "Canvas/Main/Chapter3"},
                {"panel", "Canvas/Main/PageBar"}};
  json shop;
  for (int n = 16; n <= kLastGated; ++n) {
    shop["LEV" + num(n)] = refill_path(n);
    shop["REFILBTTN" + num(n)] = unlock_path(n);
  }
  json stars = json::array(), tiles = json::array(), titles = json::array();
  for (int n = 1; n <= kLevels; ++n) stars.push_back(tile_path(n) + "/Stars");
  for (int n = 1; n <= kLevels; ++n) tiles.push_back(tile_path(n));
  for (int p = 1; p <= 3; ++p) titles.push_back(page_path(p) + "/Title");
  json hub;
  hub["name"] = "Hub";
  hub["components"] = {
      comp("levels_menu", board),
      comp("menu_mainlevel", pages),
      comp("chapterreturn", {{"per_page", kPerPage}, {"pages", 3}}),
      comp("main_menu_asli", {{"chapter1", "Canvas/Main"}, {"chapter2", "Canvas/More"}, {"panel", "Canvas/NavBar"},
                              {"main_chapter", "Canvas/Main"}}),
      comp("menutools", json::object()),
      comp("menu", {{"pausebtn", "Canvas/Header/Erase"}, {"Playbtn", "Canvas/EraseDialog/Panel/Cancel"},
                    {"panel", "Canvas/EraseDialog"}}),
      comp("Uimanagertolvistar",
           {{"musicbtn1", "Canvas/Header/MusicBack/Music"}, {"music1", "icon_music_on"}, {"music2", "icon_music_off"}}),
      comp("effectsswitch", json::object()),
      comp("Timer15", {{"timerText", "Canvas/Refill/Countdown"}}),
      comp("openclosesd", {{"main", "Canvas/Refill"}}),
      comp("shopping", shop),
      comp("refill_gift", {{"loc", "Canvas/Header/Gift/Locked"}, {"unloc", "Canvas/Header/Gift/Taken"},
                           {"season3", "Canvas/Header/Gift/Taken/Icon/Season3"}, {"note", "Canvas/Note"}}),
      comp("refill_gift2", {{"N", "Canvas/GiftInfo"}}),
      comp("bankedscore", {{"text", "Canvas/Banked/Value"}}),
      comp("boardstars", {{"tiles", stars}, {"earned", "star"}, {"missed", "star_empty"}}),
      comp("allcomplete", {{"moment", "Canvas/Finale"}, {"seconds", 6}}),
      comp("recordsview", {{"panel", "Canvas/Records"}, {"won", "Canvas/Records/Panel/WonValue"},
                           {"stars", "Canvas/Records/Panel/StarsValue"}, {"best", "Canvas/Records/Panel/BestValue"},
                           {"played", "Canvas/Records/Panel/PlayedValue"}, {"latest", "Canvas/Records/Panel/Latest"},
                           {"watch", "Canvas/Records/Panel/Watch"}}),
      comp("tilerecords", {{"tiles", tiles}, {"titles", titles}, {"per_page", kPerPage}}),
  };
  return hub;
}

// ---------------------------------------------------------------- links, page strip, effects, adverts
// These hang under the views above through "parent" (top-level objects), so the views keep their
// own layout: the links menu and the level guide strip go into the "More" view, the welcome toast
// onto the canvas.

// A scene object by path in the scene being built ("Canvas/Header/Logo").
json& at(json& scene, const std::string& path) {
  json* list = &scene["objects"];
  json* found = nullptr;
  size_t from = 0;
  while (from <= path.size()) {
    size_t slash = path.find('/', from);
    std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    found = nullptr;
    for (json& o : *list)
      if (o["name"] == name) found = &o;
    if (!found) throw std::runtime_error("gen_hub: no object " + path);
    if (slash == std::string::npos) break;
    list = &(*found)["children"];
    from = slash + 1;
  }
  return *found;
}

void add_component(json& o, json c) {
  if (!o.contains("components")) o["components"] = json::array();
  o["components"].push_back(std::move(c));
}

json label_button(const std::string& name, int x, int y, const std::string& tint, const std::string& label,
                  const std::string& caption, const char* op) {
  json b = sprite(name, x, y, 84, 84, "button_round");
  b["color"] = tint;
  b["text"] = {{"text", label}, {"size", 28}};
  // Nearly as wide as the buttons' spacing (a gap keeps neighbouring words apart) and as tall as
  // the room down to the pills, for a larger text.
  b["children"] = json::array({text("Caption", 0, -61, 138, 38, caption, 22)});
  return button(b, {{"web", op}});
}
// The web site's button shows the link picture: "www" does not fit a round button.
json web_button() {
  json b = label_button("Web", 225, 8, "#2F67C0", "", "web site", "infos");
  b.erase("text");
  b["children"].push_back(sprite("Icon", 0, 4, 52, 52, "icon_link"));
  return b;
}

// The links menu inside Canvas/More/Panel/Links (at 360, 610): the studio's pages, the sibling games,
// the app launcher, back to the hub and quit. The buttons raise web's requests (the launcher acts
// at once); web itself sits on the always-active "Outside" object.
json links_menu() {
  json m = obj("LinkButtons", 0, 0);
  m["parent"] = "Canvas/More/Panel/Links";
  json rate = pill("Rate", 150, -100, 280, 56, "#FF00FF", "Rate us", 26, {{"web", "Rates"}});
  rate["components"] = json::array({comp("colorimage", {{"duration", 5}})});  // magenta that slowly whitens
  rate["text"]["color"] = "#0A0F1C";  // dark words read on magenta and on white
  m["children"] = {
      label_button("Facebook", -225, 8, "#3B5998", "f", "our page", "faceboos"),
      label_button("Twitter", -75, 8, "#0E6FAF", "t", "news", "twitters"),
      label_button("Instagram", 75, 8, "#A02A6E", "ig", "photos", "instas"),
      web_button(),
      pill("OtherGame", -150, -100, 280, 56, "#287A3A", "Our other game", 22, {{"web", "This_Game01"}}),
      rate,
      pill("PageApp", -150, -165, 280, 56, "#3B5998", "Open in app", 24, {{"web", "LaunchApp"}}),
      pill("Store", 150, -165, 280, 56, "#A0560C", "Store", 24, {{"web", "LaunchApp2"}}),
      pill("Hub", -150, -230, 280, 56, "#2F67C0", "Reload hub", 24, {{"web", "main_levelss"}}),
      pill("Quit", 150, -230, 280, 56, "#B83A32", "Quit", 24, {{"web", "Exits"}}),
  };
  return m;
}

// The level guide at the top of the More view: seven cards on a strip, and seven dots under it,
// the current one lit. Dot k asks for card k; a tap on the card in view asks for the next one
// (the last for the first); the strip slides to it, back or forth (pagestrip). The strip starts at
// x 240 so that card 1 is centred; cards are 400 apart. Only the card in the middle shows: the
// others fade out (stripfade), so that none spills past the panel's edges. The first six cards
// are the chapters in halves, each in its chapter's colour; the last is every level, with the
// way to our other game.
constexpr int kGuideCards = 7;
json level_guide() {
  struct Range {
    int first, last;
    const char* color;
  } ranges[kGuideCards] = {{1, 17, kChapterColor[0]},  {18, 35, kChapterColor[0]},  {36, 52, kChapterColor[1]},
                           {53, 70, kChapterColor[1]}, {71, 87, kChapterColor[2]},  {88, 105, kChapterColor[2]},
                           {1, 105, "#2F67C0"}};
  json strip = obj("PageStrip", -120, 210);
  strip["parent"] = "Canvas/More/Panel";
  json cards = json::array();
  for (int k = 1; k <= kGuideCards; ++k) {
    const Range& r = ranges[k - 1];
    // Wider than its words need at 100%, within the panel, so that they grow with the text size.
    json card = sprite("Card" + num(k), 120 + (k - 1) * 400, 0, 460, 100, "button");
    card["color"] = r.color;
    card["text"] = {{"text", "Levels " + num(r.first) + " to " + num(r.last)}, {"size", 30}};
    std::string next = "page" + num(k % kGuideCards + 1);
    card = button(card, {{"pagestrip", next.c_str()}});
    if (k == kGuideCards) {
      card["children"] = json::array({pill("Sibling", 0, -80, 420, 50, "#287A3A", "Try our other game", 22,
                               {{"web", "This_Game02"}})});
    }
    cards.push_back(card);
  }
  strip["children"] = cards;
  json dots_on = json::array();
  for (int k = 1; k <= kGuideCards; ++k) dots_on.push_back("Canvas/More/Panel/PageDots/Dot" + num(k) + "/On");
  strip["components"] = json::array({comp("pagestrip", {{"width", 400}, {"speed", 1000}, {"dots", dots_on}}),
                                     comp("stripfade", {{"centre", 360}, {"near", 40}, {"far", 200}})});

  json dots = obj("PageDots", -360, 90);
  dots["parent"] = "Canvas/More/Panel";
  json list = json::array();
  for (int k = 1; k <= kGuideCards; ++k) {
    json d = sprite("Dot" + num(k), 360 + (k - 4) * 40, 0, 28, 28, "dot");
    d["color"] = "#FFFFFF55";
    json on = sprite("On", 0, 0, 28, 28, "dot");
    if (k > 1) on["active"] = false;
    d["children"] = json::array({on});
    d = button(d, {{"pagestrip", ("page" + num(k)).c_str()}});
    list.push_back(d);
  }
  dots["children"] = list;
  return json::array({strip, dots});
}

// A welcome toast above the chapter buttons that fades and goes 5 seconds after the hub opens.
json welcome_toast() {
  // Hung on the first chapter button (above it), so that it goes away with the chapter buttons
  // when a level page or the More view opens.
  json t = sprite("Welcome", 0, 125, 620, 48, "panel_dark");
  t["parent"] = "Canvas/Main/Chapter1";
  t["text"] = {{"text", "Welcome! Pick a chapter to play"}, {"size", 26}};
  t["components"] = json::array({comp("mahv", json::object()), comp("welcomeonce", json::object())});
  return t;
}

// The outside services: web (the links menu's component; its fields are the studio's account
// values) and the banner advert, on an object active from the start.
json outside_object() {
  json o;
  o["name"] = "Outside";
  o["components"] = {
      comp("web", {{"page_id", "104729000000001"},
                   {"user_id", "7919000000001"},
                   {"web_site", "https://pinfall.example/"},
                   {"account_name", "pinfall.game"},
                   {"page_web_address", "https://social.example/pinfall.game"},
                   {"web_address2", "https://play.google.com/store"},
                   {"quit_button", "Canvas/More/Panel/Links/LinkButtons/Quit"},
                   {"hub_button", "Canvas/More/Panel/Links/LinkButtons/Hub"},
                   {"report_hint", "Canvas/More/Panel/ReportHint"}}),
      comp("AdManager", json::object()),
  };
  return o;
}

// Colour cycling on the logo and on the More button.
void add_colour_effects(json& scene) {
  add_component(at(scene, "Canvas/Header/Logo"),
                comp("sidecolor", {{"m_colors", {"#FFFFFF", "#FFE08A", "#9FE3FF"}}, {"speed", 2}}));
  add_component(at(scene, "Canvas/NavBar/More"),
                comp("sidecolor", {{"m_colors", {"#FFFFFF", "#FFF2B0"}}, {"speed", 1.5}}));
}

void add_outside_sections(json& scene) {
  json& objects = scene["objects"];
  objects.push_back(outside_object());
  objects.push_back(links_menu());
  for (json& o : level_guide()) objects.push_back(o);
  objects.push_back(welcome_toast());
  add_colour_effects(scene);
}

json hub_scene() {
  json s;
  s["scene"] = "main_level";
  s["music"] = "music";
  s["click_sound"] = "button";
  s["walk_buttons"] = true;  // a menu: the arrows and the d-pad walk its buttons
  json cam;
  cam["name"] = "Main Camera";
  cam["pos"] = {0, 0, -10};
  cam["camera"] = {{"size", 16}, {"background", "#1B2A4A"}};
  s["objects"] = {cam, hub_components(), canvas()};
  add_outside_sections(s);
  pf::text_pads::pad_button_texts(s);
  return s;
}

// ---------------------------------------------------------------- writing

// Pretty JSON that keeps short values on one line, so the scene stays readable and diffs small.
void write(std::ostream& out, const json& v, int indent) {
  std::string flat = v.dump();
  bool nested_list = v.is_object() && (v.contains("children") || v.contains("components") || v.contains("objects"));
  if (!v.is_structured() || (flat.size() + size_t(indent) <= 110 && !nested_list)) {
    out << flat;
    return;
  }
  std::string pad(size_t(indent + 2), ' ');
  if (v.is_array()) {
    out << "[\n";
    for (size_t i = 0; i < v.size(); ++i) {
      out << pad;
      write(out, v[i], indent + 2);
      out << (i + 1 < v.size() ? ",\n" : "\n");
    }
    out << std::string(size_t(indent), ' ') << "]";
    return;
  }
  out << "{\n";
  size_t i = 0;
  for (auto it = v.begin(); it != v.end(); ++it, ++i) {
    out << pad << json(it.key()).dump() << ": ";
    write(out, it.value(), indent + 2);
    out << (i + 1 < v.size() ? ",\n" : "\n");
  }
  out << std::string(size_t(indent), ' ') << "}";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: pinfall_gen_hub [OUTPUT]\n");
    return 2;
  }
  std::ostringstream text;
  write(text, hub_scene(), 0);
  text << "\n";
  if (argc == 1) {
    std::cout << text.str();
    return 0;
  }
  std::ofstream f(argv[1], std::ios::binary);
  f << text.str();
  if (!f.flush()) {
    std::fprintf(stderr, "pinfall_gen_hub: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
