/*
 * Runs the console's command language against the engine. Console::run takes one line,
 * Console::command splits it into words and picks the row of console_commands() whose name is the
 * first word, and that row's handler does the work and gives the answer. Handlers refuse by
 * calling fail(), whose exception Console::run turns into an "error: " answer while it sets
 * failed_, the flag behind run_all's exit code. get, set and a dotted click share resolve_ref,
 * which turns a typed reference into a Slot naming the place to read or write. Typed values go
 * through parse_value, so JSON and bare words are both accepted.
 */
#include "engine/console/console.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/core/log.h"
#include "engine/core/numparse.h"
#include "engine/core/numtext.h"
#include "engine/core/random.h"
#include "engine/core/i18n.h"
#include "engine/core/settings.h"
#include "engine/scene/registry.h"
#include "engine/core/stop_signals.h"
#include "engine/scene/value.h"

namespace pf {
using nlohmann::json;

namespace {

// Ends a command from any depth. The message is the bare reason, since Console::run puts "error: "
// in front of it.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// As it never returns, a function that owes a value can end in fail(), as number() and store_get()
// do. Checks that call it must stand before the change they guard, because nothing is rolled back
// when it throws.
[[noreturn]] void fail(const std::string& why) { throw Failure(why); }

std::vector<std::string> words(const std::string& line) {
  // Split at ASCII white space only, whatever the process locale counts as space.
  auto space = [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
  // Runs of space count as one separator and there is no quoting: "  get   A.b " gives {"get",
  // "A.b"}. A value that may hold spaces has to be taken from the line itself with rest_after.
  std::vector<std::string> w;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && space(line[i])) ++i;
    size_t start = i;
    while (i < line.size() && !space(line[i])) ++i;
    // Space at the end of the line leaves i == start, and without this test it would add an empty
    // word and upset the handlers' word counts.
    if (i > start) w.push_back(line.substr(start, i - start));
  }
  return w;
}

// The text after the first n words (for values that may hold spaces).
std::string rest_after(const std::string& line, int n) {
  size_t i = 0;
  // Each round steps over the space before a word and then over the word. For "set A.b  x  y " and
  // n = 2, i stops after "A.b" and the result is "x  y", with its inner spaces kept.
  for (int k = 0; k < n; ++k) {
    while (i < line.size() && std::isspace((unsigned char)line[i])) ++i;
    while (i < line.size() && !std::isspace((unsigned char)line[i])) ++i;
  }
  while (i < line.size() && std::isspace((unsigned char)line[i])) ++i;
  // The end is trimmed no further back than i, so a line with nothing after its first n words
  // gives "" and not a wrapped length.
  size_t j = line.size();
  while (j > i && std::isspace((unsigned char)line[j - 1])) --j;
  return line.substr(i, j - i);
}

// Numbers as typed: strict, and read the same in every locale.
float number(const std::string& s, const char* what) {
  float v = 0;
  double d = 0;
  if (parse_float32(s, v)) return v;
  // Asked only once the float parse has failed, to tell a number that does not fit from text that
  // is no number at all.
  if (parse_decimal(s, d)) fail(std::string(what) + " is outside the 32-bit float range");
  fail(std::string(what) + " must be a number, not " + quote_input(s));
}

// A whole number in [lo, hi]; `out_of_range` is the answer for one outside (huge ones included:
// nothing wraps).
long long integer(const std::string& s, const char* what, long long lo, long long hi, const std::string& out_of_range) {
  long long v = 0;
  if (parse_whole(s, lo, hi, v)) return v;
  // The digits start at 1 only when exactly one sign leads: "-5" gives 1, while "5" and "--5" give
  // 0. "--5" then fails the digit test below and is reported as not a whole number, whereas
  // "99999999999999999999" passes it and gets the out_of_range answer.
  size_t digits = s.find_first_not_of("+-") == 1 ? 1 : 0;
  bool whole = s.size() > digits && s.find_first_not_of("0123456789", digits) == std::string::npos;
  if (whole) fail(out_of_range);
  fail(std::string(what) + " must be a whole number, not " + quote_input(s));
}

// A typed place the console can read and write.
struct Slot {
  // Set for a field or a class-wide variable. It stays null for `.enabled` and `.self`, which is
  // how cmd_get and cmd_set tell those apart.
  void* addr = nullptr;
  // The kind of the place before any property is applied: it stays Object for TYPE.NAME.pos.
  Kind kind = Kind::Int;
  Object* obj = nullptr;    // for object properties
  std::string prop;         // active, exists, text, sprite, pos, scale, color, name, tag
  Component* comp = nullptr;  // for .enabled
};

// Takes TYPE or TYPE#INDEX, with the index counted from 0 and 0 when left out: "Ball#2" asks for
// index 2 of Ball. An unknown type fails here, but the result can still be null, so callers check
// it: cmd_call and cmd_contact fail, while resolve_ref goes on to class-wide variables.
Component* component_of(Scene& s, const std::string& which) {
  std::string type = which;
  int index = 0;
  size_t hash = which.find('#');
  if (hash != std::string::npos) {
    type = which.substr(0, hash);
    // The upper bound also keeps the cast to int lossless.
    index = int(integer(which.substr(hash + 1), "the index after #", 0, 1000000, "index out of range in '" + which + "'"));
  }
  if (!Registry::get().find(type)) fail("unknown component type '" + type + "'");
  return s.first_component(type, index);
}

// The names resolve_ref accepts after the second dot. A new one also needs a branch in
// object_prop_text, and one in set_object_prop if it can be written.
const char* kObjectProps[] = {"active", "exists", "text", "sprite", "pos", "scale", "color", "name", "tag"};

bool is_prop(const std::string& p) {
  for (const char* k : kObjectProps)
    if (p == k) return true;
  return false;
}

// Reads TYPE[#INDEX].NAME[.PROP]: "Ball#1.target.pos" gives which "Ball#1", name "target" and prop
// "pos". With a component at hand the order is `enabled`, `self`, its fields, then class-wide
// variables, so a field hides a class-wide variable of the same name. Class-wide variables need no
// component and resolve even when no scene is loaded.
Slot resolve_ref(Engine& e, const std::string& ref) {
  Scene* s = e.scene();
  size_t dot = ref.find('.');
  if (dot == std::string::npos) fail("a reference is TYPE.NAME, not '" + ref + "'");
  std::string which = ref.substr(0, dot);
  std::string rest = ref.substr(dot + 1);
  std::string name = rest, prop;
  // Only the first two dots split the reference. A third stays inside prop, where is_prop refuses
  // it.
  size_t dot2 = rest.find('.');
  if (dot2 != std::string::npos) {
    name = rest.substr(0, dot2);
    prop = rest.substr(dot2 + 1);
  }
  // Looked up here as well as in component_of, which is not called when there is no scene. Without
  // a '#', find gives npos and the whole word is the type.
  std::string type = which.substr(0, which.find('#'));
  const TypeInfo* t = Registry::get().find(type);
  if (!t) fail("unknown component type '" + type + "'");
  // Null in two cases, no scene or no such component in it, and the rest treats both alike.
  Component* c = s ? component_of(*s, which) : nullptr;
  Slot slot;
  if (c && name == "enabled" && prop.empty()) {
    slot.comp = c;
    slot.kind = Kind::Bool;
    slot.prop = "enabled";
    return slot;
  }
  // The component's own object. No address is set, so `get TYPE.self` answers its path and `set
  // TYPE.self` is refused, while TYPE.self.pos can be both read and set.
  if (c && name == "self") {
    slot.obj = &c->object();
    slot.kind = Kind::Object;
  } else if (const FieldInfo* f = c ? t->field(name) : nullptr) {
    slot.addr = f->addr(*c);
    slot.kind = f->kind;
  } else if (const StaticInfo* g = t->global(name)) {
    slot.addr = g->addr;
    slot.kind = g->kind;
  } else if (!c && (t->field(name) || name == "self" || name == "enabled")) {
    // The type does have this name, but it belongs to a component, so the answer names the missing
    // component and not an unknown field.
    fail("no " + which + " in the scene");
  } else {
    fail(type + " has no field or class-wide variable '" + name + "'");
  }
  // The field holds a pointer to an object. It is read now, so a property acts on the object the
  // field points to at this moment. It may be null, which the property functions check.
  if (slot.addr && slot.kind == Kind::Object) slot.obj = *static_cast<Object**>(slot.addr);
  if (!prop.empty()) {
    if (slot.kind != Kind::Object) fail("'" + name + "' does not hold an object, so it has no '." + prop + "'");
    if (!is_prop(prop)) fail("unknown object property '" + prop + "'");
    slot.prop = prop;
  }
  return slot;
}

std::string object_prop_text(Object* o, const std::string& p) {
  // Asked before the null check, so a field that holds no object answers false. The other
  // properties fail in that case.
  if (p == "exists") return o && o->exists() ? "true" : "false";
  if (!o) fail("the field holds no object");
  if (p == "active") return o->active_self() ? "true" : "false";
  if (p == "text") {
    if (!o->text) fail("object '" + o->path() + "' has no text");
    return json_quote(o->text->text);
  }
  if (p == "sprite") return json_quote(o->sprite.name);
  if (p == "pos") return vec3_text(o->position());
  if (p == "scale") return vec3_text(o->local_scale());
  if (p == "color") {
    // An object with text and no sprite answers the text's colour, and any other object its own.
    // set_object_prop writes both, so a colour that was set reads back the same either way.
    Color c = o->text && o->sprite.name.empty() ? o->text->color : o->color;
    return slot_text(&c, Kind::Color);
  }
  if (p == "name") return json_quote(o->name);
  if (p == "tag") return json_quote(o->tag);
  // resolve_ref has checked the name against kObjectProps, and each name there has a branch above.
  fail("unknown property");
}

// The whole text has to be JSON to count as such: `true` is a boolean, `12` a number, `"a b"` the
// string a b, while `a b` does not parse and becomes a string as it stands. Callers that want text
// must therefore allow for a bare 12 arriving as a number.
json parse_value(const std::string& text) {
  try {
    return json::parse(text);
  } catch (const json::exception&) {
    return json(text);  // a bare word is a string
  }
}

void set_object_prop(Object* o, const std::string& p, const std::string& text) {
  if (!o) fail("the field holds no object");
  json v = parse_value(text);
  try {
    if (p == "active") {
      if (!v.is_boolean()) fail("active takes true or false");
      o->set_active(v.get<bool>());
    } else if (p == "text") {
      if (!o->text) fail("object '" + o->path() + "' has no text");
      // A value that parsed as something other than a string is used as typed, so `12` sets the
      // text to "12". sprite, name and tag do the same.
      o->text->set(v.is_string() ? v.get<std::string>() : text);
    } else if (p == "sprite") {
      o->set_sprite(v.is_string() ? v.get<std::string>() : text);
    } else if (p == "pos") {
      o->set_position(parse_vec3(v, o->position().z));
    } else if (p == "scale") {
      o->set_local_scale(parse_vec3(v, o->local_scale().z));
    } else if (p == "color") {
      o->set_color(parse_color(v));
      // The text has a colour of its own. Without this copy, reading the colour of an object that
      // has text and no sprite would still answer the old one.
      if (o->text) o->text->color = o->color;
    } else if (p == "name") {
      o->name = v.is_string() ? v.get<std::string>() : text;
    } else if (p == "tag") {
      o->tag = v.is_string() ? v.get<std::string>() : text;
    } else {
      // `exists` ends here: resolve_ref lets it through, but it can only be read.
      fail("'" + p + "' cannot be set");
    }
  } catch (const std::invalid_argument& e) {
    // Failure comes from runtime_error and not from invalid_argument, so the fail() calls inside
    // the try pass this handler untouched.
    fail(e.what());
  }
}

// An answered write is on disk: `ok` only once it is saved (waiting a while for another process's
// lock), else an error that says where the value is.
std::string saved(Store& st) {
  if (st.save_now()) return "ok";
  fail("the change is made in this run but not saved (" + st.problem() + ")");
}

std::string store_get(Store& st, const std::string& type, const std::string& key) {
  if (type == "int") return std::to_string(st.get_int(key));
  if (type == "float") return console_float(st.get_float(key));
  if (type == "string") return json_quote(st.get_string(key));
  fail("store types are int, float and string, not '" + type + "'");
}

// settings: the player's settings and the sound switches as one JSON object;
// settings set KEY VALUE: changes one of the player's settings (not music or effects, which are
// the store's: store set int music1on 1).
std::string settings_command(const std::vector<std::string>& w, Engine& e) {
  // The words include the command itself, so one word is the bare `settings`.
  if (w.size() == 1) {
    // nlohmann's default object sorts its keys, so the answer starts with aiming_guide whatever
    // the order of the assignments below.
    json out = json::object();
    const PlayerSettings& ps = player_settings();
    out["language"] = ps.language;
    out["shown_in"] = current_language();
    out["palette"] = setting_text(ps, "palette");
    out["text_size"] = ps.text_percent;
    out["reduced_motion"] = ps.reduced_motion;
    out["aiming_guide"] = ps.aiming_guide;
    // The switches as the store keeps them (1: off), so the answer is right before any scene
    // has read them into the volumes.
    out["music"] = e.store().get_int("music1on") != 1;
    out["effects"] = e.store().get_int("effects_off") != 1;
    // Written as the console's other JSON answers are (store dump): ", " and ": " between items.
    std::string text = "{";
    for (auto it = out.begin(); it != out.end(); ++it)
      text += (it == out.begin() ? "" : ", ") + json_quote(it.key()) + ": " + it.value().dump();
    return text + "}";
  }
  // Besides the full form, `settings set language` is accepted without a value and passes "" on.
  // Reading w[1] is in bounds because the one-word form has already returned.
  if (!(w[1] == "set" && (w.size() == 4 || (w.size() == 3 && w[2] == "language"))))
    fail("usage: settings [set KEY VALUE]");
  // The change is made on a copy, so a refused key or value leaves the settings in force as they
  // were.
  PlayerSettings ps = player_settings();
  std::string error;
  if (!set_setting(ps, w[2], w.size() == 4 ? w[3] : "", &error)) fail(error);
  set_player_settings(ps);
  return "ok";
}

}  // namespace

// Errors become answers and do not leave this function. failed_ is never cleared, so one failed
// command marks the whole session, even if later ones succeed.
std::string Console::run(const std::string& line) {
  // Blank as the word splitter sees it: any white space, vertical tabs and form feeds included.
  size_t i = 0;
  while (i < line.size() && std::isspace((unsigned char)line[i])) ++i;
  // command() reads w[0] without a check, so a line with no words must not get past here. These
  // lines leave failed_ alone.
  if (i == line.size() || line[i] == '#') return "";
  try {
    return command(line);
  } catch (const Failure& f) {
    failed_ = true;
    return std::string("error: ") + f.what();
  } catch (const std::exception& ex) {
    failed_ = true;
    return std::string("error: ") + ex.what();
  }
}

int Console::run_all(std::istream& in, std::ostream& out) {
  std::string line;
  // quit_ is tested before the read, so the line after a `quit` stays unread in the stream. An
  // error does not end the loop.
  while (!quit_ && std::getline(in, line)) {
    std::string answer = run(line);
    // Flushed after each answer, so a script at the other end of a pipe can wait for it before it
    // sends its next line.
    if (!answer.empty()) out << answer << '\n' << std::flush;
  }
  return failed_ ? 1 : 0;
}

void ConsoleCall::need(size_t n, const char* usage) const {
  // The count includes the command word: `load NAME` needs 2.
  if (w.size() != n) fail(std::string("usage: ") + usage);
}

Scene& ConsoleCall::scene() const {
  if (!e.scene()) fail("no scene is loaded (use: load NAME)");
  return *e.scene();
}

namespace {

using Call = ConsoleCall;

std::string cmd_load(const Call& c) {
  c.need(2, "load NAME");
  std::string err;
  if (!c.e.load(c.w[1], &err)) fail(err);
  return "ok";
}

std::string cmd_frames(const Call& c) {
  c.need(2, "frames N");
  long long n = integer(c.w[1], "N", 0, kMaxFrames, "N must be from 0 to " + std::to_string(kMaxFrames));
  // Called only for its check: with no scene loaded even `frames 0` fails.
  c.scene();
  if (c.e.quit_requested) fail("the game has quit");
  long long k = 0;
  // The loop also ends when the game asks to quit or a stop signal arrives, each tested before the
  // next frame starts.
  for (; k < n && !c.e.quit_requested && !stop_signal(); ++k) c.e.frame();
  // Stopping short is an error only with a signal: one that arrives after 40 of 100 frames answers
  // "stopped by a signal after 40 of 100 frames". A game that quits on its own midway still gets
  // "ok", and so does a signal that comes once all N frames have run.
  if (k < n && stop_signal())
    fail("stopped by a signal after " + std::to_string(k) + " of " + std::to_string(n) + " frames");
  return "ok";
}

std::string cmd_dt(const Call& c) {
  c.need(2, "dt SECONDS");
  float d = number(c.w[1], "SECONDS");
  if (d < 0) fail("the frame time must not be negative");
  c.e.set_real_dt(d);
  return "ok";
}

std::string cmd_seed(const Call& c) {
  c.need(2, "seed N");
  // Seeds use the full unsigned 64-bit range, so they are not read with integer(), whose long long
  // ends at 9223372036854775807.
  uint64_t seed = 0;
  if (!parse_unsigned(c.w[1], seed))
    fail("N must be a whole number from 0 to 18446744073709551615, not " + quote_input(c.w[1]));
  random_seed(seed);
  return "ok";
}

std::string cmd_touch(const Call& c) {
  c.need(5, "touch ID begin|move|end|cancel X Y");
  const auto& w = c.w;
  long long id = integer(w[1], "ID", 0, 9, "touch ids are 0 to 9");
  // Each branch below sets the phase or fails, so it has a value when the touch is delivered.
  TouchPhase ph;
  if (w[2] == "begin") ph = TouchPhase::Began;
  else if (w[2] == "move") ph = TouchPhase::Moved;
  else if (w[2] == "end") ph = TouchPhase::Ended;
  else if (w[2] == "cancel") ph = TouchPhase::Canceled;
  else fail("the phase is begin, move, end or cancel, not '" + w[2] + "'");
  // As a finger on the screen: a touch at a button's place presses the button.
  c.e.router().touch(c.e, int(id), ph, {number(w[3], "X"), number(w[4], "Y")});
  return "ok";
}

std::string cmd_key(const Call& c) {
  // NAME may hold spaces (SDL's "Keypad Enter", "AC Back"); a last word down or up after a
  // name is the key's way.
  const auto& w = c.w;
  if (w.size() < 2) fail("usage: key NAME [down|up]");
  bool up = false;
  // The name is w[1] up to w[name_words]. For "key Keypad Enter up" the count starts at 3 and
  // drops to 2, which gives "Keypad Enter" going up.
  size_t name_words = w.size() - 1;
  // At least three words are asked for, so `key up` presses the key called "up" and is not read as
  // a direction without a name.
  if (w.size() >= 3 && (w.back() == "down" || w.back() == "up")) {
    up = w.back() == "up";
    --name_words;
  }
  std::string name = w[1];
  for (size_t i = 2; i <= name_words; ++i) name += " " + w[i];
  if (up) c.e.router().key_up(c.e, name);
  else c.e.router().key(c.e, name);
  return "ok";
}

std::string cmd_pad(const Call& c) {
  const auto& w = c.w;
  if (w.size() != 3) fail("usage: pad BUTTON down|up, or pad AXIS VALUE");
  // The name decides the form: a button takes down or up, and an axis takes a number.
  if (Controls::is_pad_button(w[1])) {
    if (w[2] != "down" && w[2] != "up") fail("a gamepad button goes down or up, not " + quote_input(w[2]));
    c.e.router().pad_button(c.e, w[1], w[2] == "down");
    return "ok";
  }
  if (Controls::is_pad_axis(w[1])) {
    float v = number(w[2], "VALUE");
    if (v < -1 || v > 1) fail("an axis goes from -1 to 1, not " + quote_input(w[2]));
    c.e.router().pad_axis(c.e, w[1], v);
    return "ok";
  }
  fail("unknown gamepad button or axis " + quote_input(w[1]) +
       " (buttons: a b x y back guide start leftstick rightstick leftshoulder rightshoulder dpup dpdown dpleft "
       "dpright; axes: leftx lefty rightx righty lefttrigger righttrigger)");
}

std::string cmd_focus(const Call& c) {
  c.need(1, "focus");
  Object* f = c.e.router().focused();
  return f ? json_quote(f->path()) : "null";
}

std::string cmd_click(const Call& c) {
  c.need(2, "click OBJECT");
  const std::string& which = c.w[1];
  // The word is tried as an object first, since an object's name may itself hold a dot. Only when
  // nothing is found is a dotted word read as a reference.
  Object* o = c.scene().find(which);
  if (!o && which.find('.') != std::string::npos) {
    Slot sl = resolve_ref(c.e, which);
    // A reference with a property, such as TYPE.NAME.pos, names a value of the object and not the
    // object, so it is refused.
    if (sl.kind != Kind::Object || !sl.prop.empty()) fail("'" + which + "' does not hold an object");
    o = sl.obj;
  }
  if (!o || !o->exists()) fail("no object '" + which + "' in the scene");
  if (!o->button) fail("object '" + o->path() + "' is not a button");
  // The click is handed to the input and not carried out here, unlike cmd_call, which runs its
  // operation before it answers.
  c.e.input().push_click(o);
  return "ok";
}

// The operation runs inside the handler, so a standard exception it throws becomes this command's
// error answer, and the next command finds its effects in place.
std::string cmd_call(const Call& c) {
  c.need(3, "call TYPE OP");
  Component* comp = component_of(c.scene(), c.w[1]);
  if (!comp) fail("no " + c.w[1] + " in the scene");
  auto* op = comp->type().op(c.w[2]);
  if (!op) fail(comp->type().name + " has no operation '" + c.w[2] + "'");
  (*op)(*comp);
  return "ok";
}

std::string cmd_get(const Call& c) {
  c.need(2, "get REF");
  Slot sl = resolve_ref(c.e, c.w[1]);
  // This test has to come first: for `.enabled` resolve_ref fills prop too, and the next line
  // would then look for a property of an object that is not there.
  if (sl.comp) return sl.comp->enabled() ? "true" : "false";
  if (!sl.prop.empty()) return object_prop_text(sl.obj, sl.prop);
  // Only `.self` without a property comes this far with no address, and it answers the object's
  // path.
  if (!sl.addr) return sl.obj ? json_quote(sl.obj->path()) : "null";
  return slot_text(sl.addr, sl.kind);
}

std::string cmd_set(const Call& c) {
  if (c.w.size() < 3) fail("usage: set REF VALUE");
  // Taken from the line and not from the words, so the spaces inside a value survive.
  std::string text = rest_after(c.line, 2);
  Slot sl = resolve_ref(c.e, c.w[1]);
  // Tested before prop for the same reason as in cmd_get.
  if (sl.comp) {
    json v = parse_value(text);
    if (!v.is_boolean()) fail("enabled takes true or false");
    sl.comp->set_enabled(v.get<bool>());
    return "ok";
  }
  if (!sl.prop.empty()) {
    set_object_prop(sl.obj, sl.prop, text);
    return "ok";
  }
  // This is `.self` on its own: a component cannot be moved to another object.
  if (!sl.addr) fail("'" + c.w[1] + "' cannot be set");
  json v = parse_value(text);
  // A String field takes what was typed when it is not a JSON string, so `12` is stored as "12"
  // and not refused as a number.
  if (sl.kind == Kind::String && !v.is_string()) v = json(text);
  try {
    assign_slot(sl.addr, sl.kind, v, c.e.scene(), nullptr);
  } catch (const std::invalid_argument& ex) {
    fail(ex.what());
  }
  return "ok";
}

std::string store_set(const Call& c, Store& st) {
  const auto& w = c.w;
  if (w.size() < 5) fail("usage: store set int|float|string KEY VALUE");
  std::string text = rest_after(c.line, 4);
  // The setters answer false when they refuse a key or value. Other bad input has already left
  // through fail().
  bool stored = false;
  if (w[2] == "int") {
    // The bounds make the cast to int32_t lossless: 2147483647 is taken and 2147483648 is refused.
    stored = st.set_int(w[3], int32_t(integer(text, "VALUE", INT32_MIN, INT32_MAX, "VALUE is outside the 32-bit range")));
  } else if (w[2] == "float") {
    stored = st.set_float(w[3], number(text, "VALUE"));
  } else if (w[2] == "string") {
    json v = parse_value(text);
    stored = st.set_string(w[3], v.is_string() ? v.get<std::string>() : text);
  } else {
    fail("store types are int, float and string, not '" + w[2] + "'");
  }
  if (!stored) fail("KEY and VALUE hold at most " + std::to_string(Store::kMaxText) + " bytes each; nothing was stored");
  return saved(st);
}

std::string cmd_store(const Call& c) {
  const auto& w = c.w;
  if (w.size() < 2) fail("usage: store get|set|clear|dump ...");
  Store& st = c.e.store();
  if (w[1] == "get") {
    c.need(4, "store get int|float|string KEY");
    return store_get(st, w[2], w[3]);
  }
  if (w[1] == "set") return store_set(c, st);
  if (w[1] == "clear") {
    c.need(2, "store clear");
    st.clear();
    return saved(st);
  }
  if (w[1] == "dump") {
    c.need(2, "store dump");
    return st.dump_json();
  }
  fail("usage: store get|set|clear|dump ...");
}

std::string cmd_scene(const Call& c) {
  c.need(1, "scene");
  return c.e.scene() ? json_quote(c.e.scene()->name()) : "null";
}

std::string cmd_clock(const Call& c) {
  c.need(1, "clock");
  return console_float(float(c.e.time().clock));
}

std::string cmd_frame(const Call& c) {
  c.need(1, "frame");
  return std::to_string(c.e.time().frame);
}

std::string cmd_timescale(const Call& c) {
  if (c.w.size() > 2) fail("usage: timescale [S]");
  if (c.w.size() == 2) {
    // 0 pauses and 1 runs; a scale past kMaxTimeScale would make one frame hours of game time.
    float v = number(c.w[1], "S");
    // Written as "not inside the range" because each comparison with NaN is false: a NaN is
    // refused here, where v < 0 || v > kMaxTimeScale would let it through.
    if (!(v >= 0 && v <= kMaxTimeScale))
      fail("the time scale is from 0 to " + console_float(kMaxTimeScale) + ", not " + quote_input(c.w[1]));
    c.e.time().scale = v;
  }
  // Answers the scale now in force, so the form with a value confirms what was set.
  return console_float(c.e.time().scale);
}

std::string cmd_volume(const Call& c) {
  if (c.w.size() > 2) fail("usage: volume [V]");
  if (c.w.size() == 2) {
    float v = number(c.w[1], "V");
    if (!(v >= 0 && v <= 1)) fail("the volume is from 0 to 1, not " + quote_input(c.w[1]));
    c.e.set_volume(v);
  }
  // Read back from the engine, so the answer is the volume it holds and not the number typed.
  return console_float(c.e.volume());
}

std::string cmd_count(const Call& c) {
  c.need(2, "count TYPE");
  if (!Registry::get().find(c.w[1])) fail("unknown component type '" + c.w[1] + "'");
  // Without a scene a known type counts 0. Only an unknown type name is an error.
  return std::to_string(c.e.scene() ? c.e.scene()->count(c.w[1]) : 0);
}

std::string cmd_contact(const Call& c) {
  c.need(4, "contact TYPE trigger|collision TAG");
  Component* comp = component_of(c.scene(), c.w[1]);
  if (!comp) fail("no " + c.w[1] + " in the scene");
  // Checked before the injection, so that below anything but "trigger" can be taken as a
  // collision.
  if (c.w[2] != "trigger" && c.w[2] != "collision") fail("the kind is trigger or collision, not '" + c.w[2] + "'");
  c.e.inject_contact(&comp->object(), c.w[2] == "trigger", c.w[3]);
  return "ok";
}

std::string cmd_log(const Call& c) {
  c.need(1, "log");
  json arr = json::array();
  for (auto& l : take_log()) arr.push_back(l);
  // dump throws on invalid UTF-8 by default, and the lines just taken would be lost with the
  // exception. With replace, bad bytes become the replacement character. The indent of -1 keeps
  // the array on one line.
  return arr.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string cmd_settings(const Call& c) { return settings_command(c.w, c.e); }

// The current scene's run so far, as text.
std::string cmd_record(const Call& c) {
  c.need(1, "record");
  c.scene();
  return json_quote(run_text(c.e.run()));
}

// The level opens and plays the run kept behind its record.
std::string cmd_replay(const Call& c) {
  // The level's place is found, its text fetched and parsed, and only then is the engine asked to
  // play, so a missing or unreadable run fails before play_run is called.
  c.need(2, "replay LEVEL");
  KeptRunPlace place;
  std::string err;
  if (!find_kept_run(c.w[1], place, err)) fail(err);
  const std::string& text = c.e.store().get_string(place.key);
  if (text.empty()) fail("no run is kept for " + quote_input(c.w[1]) + " (a won attempt keeps one)");
  RunRecord run;
  if (!parse_run(text, run, err)) fail("the run kept under " + place.key + " cannot be read: " + err);
  if (!c.e.play_run(run, place.leave_to, true, &err)) fail(err);
  return "ok";
}

std::string cmd_quit(const Call& c) {
  c.need(1, "quit");
  // quit is a reference to the console's own flag, so it can be set through a const call. The
  // answer is still printed, and run_all stops before the next line.
  c.quit = true;
  return "ok";
}

}  // namespace

// One row a command. The forms are written as docs/console.md writes them (a test holds the two
// to each other); a handler checks its own arguments and answers in the words it always has.
const std::vector<ConsoleCommand>& console_commands() {
  // Built on the first call and kept, so the returned reference stays valid. A form of "" means
  // the command can stand alone.
  static const std::vector<ConsoleCommand> table = {
      {"load", {"NAME"}, cmd_load, "open a scene by name or path; no frame runs"},
      {"frames", {"N"}, cmd_frames, "run N frames"},
      {"dt", {"S"}, cmd_dt, "the real frame time in seconds"},
      {"seed", {"N"}, cmd_seed, "reseed the engine's random numbers"},
      {"touch", {"ID PHASE X Y"}, cmd_touch, "a finger begins, moves, ends or is cancelled at a reference-screen point"},
      {"key", {"NAME", "NAME down", "NAME up"}, cmd_key, "a keyboard key goes down or comes up"},
      {"click", {"OBJECT"}, cmd_click, "click the button on an object, without a touch"},
      {"call", {"TYPE OP"}, cmd_call, "run a component's button operation at once"},
      {"get", {"REF"}, cmd_get, "read a field, class-wide variable or object property"},
      {"set", {"REF VALUE"}, cmd_set, "write a field, class-wide variable or object property"},
      {"store",
       {"get int|float|string KEY", "set int|float|string KEY VALUE", "clear", "dump"},
       cmd_store,
       "read, write, clear or dump the progress store"},
      {"scene", {""}, cmd_scene, "the current scene's name"},
      {"clock", {""}, cmd_clock, "the game clock"},
      {"frame", {""}, cmd_frame, "the frames run"},
      {"timescale", {"[S]"}, cmd_timescale, "the global time scale; with a value, set it first"},
      {"volume", {"[V]"}, cmd_volume, "the audio volume (0 to 1); with a value, set it first"},
      {"count", {"TYPE"}, cmd_count, "the components of a type in the scene"},
      {"contact", {"TYPE trigger|collision TAG"}, cmd_contact, "deliver a contact begin in the next physics phase"},
      {"pad", {"BUTTON down|up", "AXIS VALUE"}, cmd_pad, "a gamepad button goes down or up, or an axis stands at a value"},
      {"focus", {""}, cmd_focus, "the button in the focus ring"},
      {"settings", {"", "set KEY VALUE"}, cmd_settings, "the player's settings, or change one for this run"},
      {"record", {""}, cmd_record, "the current scene's recorded run so far, as text"},
      {"replay", {"LEVEL"}, cmd_replay, "open a level and play the run kept behind its record"},
      {"log", {""}, cmd_log, "the lines logged since the last log"},
      {"quit", {""}, cmd_quit, "stop"},
  };
  return table;
}

std::string Console::command(const std::string& line) {
  auto w = words(line);
  // Names match exactly, case included. The Call only refers to w and line, which belong to this
  // call chain, so a handler must not keep it after it returns.
  for (const ConsoleCommand& c : console_commands())
    if (w[0] == c.name) return c.run(Call{e_, w, line, quit_});
  fail("unknown command '" + w[0] + "'");
}

}  // namespace pf
