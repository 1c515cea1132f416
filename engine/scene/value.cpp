/*
 * Turns JSON values into typed fields and typed fields back into text. assign_slot takes an
 * untyped address plus a Kind, checks the JSON against that kind and writes the result; slot_text
 * reads the same slots and prints them. Input that does not fit throws std::invalid_argument
 * before the slot is written, so a failed assignment leaves the old value in place. Object and
 * template references are looked up in the scene during the call, so what they name must already
 * be there.
 */
#include "engine/scene/value.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/numparse.h"
#include "engine/core/numtext.h"
#include "engine/core/paths.h"
#include "engine/scene/scene.h"

namespace pf {
using nlohmann::json;

namespace {
// Floats are called "number" and both integer types "integer", so 2.5 given to an int field reads
// "expected integer, got number".
const char* json_kind(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "boolean";
    case json::value_t::string: return "string";
    case json::value_t::array: return "array";
    case json::value_t::object: return "object";
    case json::value_t::number_float: return "number";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "integer";
    default: return "value";
  }
}
// Being noreturn, it lets json_int32 end in a call to it without returning a value.
[[noreturn]] void bad(const char* want, const json& v) {
  throw std::invalid_argument(std::string("expected ") + want + ", got " + json_kind(v));
}
float as_float(const json& v) {
  if (!v.is_number()) bad("number", v);
  // Converting a double beyond the float range is undefined behaviour, not infinity.
  float f = 0;
  if (!to_float32(v.get<double>(), f)) throw std::invalid_argument("number out of range for a 32-bit float");
  return f;
}
// Returns -1 for anything that is not a hexadecimal digit; parse_color tests for that before using
// the result.
int hexval(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

float json_float(const json& v) { return as_float(v); }

int32_t json_int32(const json& v) {
  // Read as the type JSON holds it: an unsigned value above INT64_MAX read as signed would wrap.
  if (v.is_number_unsigned()) {
    // is_number_integer() is also true for unsigned values, so this branch has to come first.
    if (v.get<uint64_t>() > uint64_t(INT32_MAX)) throw std::invalid_argument("integer out of 32-bit range");
    return int32_t(v.get<uint64_t>());
  }
  if (v.is_number_integer()) {
    long long x = v.get<long long>();
    if (x < INT32_MIN || x > INT32_MAX) throw std::invalid_argument("integer out of 32-bit range");
    return int32_t(x);
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    // The range test comes before the cast because converting an out-of-range double to int32_t is
    // undefined; written as a negation, it also refuses NaN. A whole number in float form passes:
    // 3.0 gives 3, while 3.5 casts to 3, differs and is refused.
    if (!(d >= INT32_MIN && d <= INT32_MAX) || d != double(int32_t(d))) bad("integer", v);
    return int32_t(d);
  }
  bad("integer", v);
}

Color parse_color(const json& v) {
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    if (!s.empty() && s[0] == '#') s = s.substr(1);
    if (s.size() != 6 && s.size() != 8) throw std::invalid_argument("colour text must be #RRGGBB or #RRGGBBAA");
    // Alpha starts at 1 and stays so for six digits, since the loop then fills only three entries.
    float p[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < s.size() / 2; ++i) {
      int a = hexval(s[2 * i]), b = hexval(s[2 * i + 1]);
      if (a < 0 || b < 0) throw std::invalid_argument("colour text must be hexadecimal digits");
      // Two digits make one channel: "80" is 8 * 16 + 0 = 128, stored as 128 / 255, about 0.502.
      p[i] = float(a * 16 + b) / 255.0f;
    }
    return {p[0], p[1], p[2], p[3]};
  }
  if (!v.is_array() || v.size() < 3 || v.size() > 4) bad("colour [r, g, b] or [r, g, b, a]", v);
  // Array channels are taken as they stand, neither divided by 255 nor clamped, unlike the text
  // form.
  Color c{as_float(v[0]), as_float(v[1]), as_float(v[2]), v.size() == 4 ? as_float(v[3]) : 1.0f};
  return c;
}

Vec3 parse_vec3(const json& v, float z_default) {
  if (!v.is_array() || v.size() < 2 || v.size() > 3) bad("vector [x, y] or [x, y, z]", v);
  return {as_float(v[0]), as_float(v[1]), v.size() == 3 ? as_float(v[2]) : z_default};
}

// With a base, the path is tried below it first and from the scene root only if that fails, so a
// child of base hides a root object of the same path. Without a base, "." has no special meaning
// and goes to Scene::find like any other path.
Object* resolve_path(Scene& scene, const std::string& path, Object* base) {
  if (base) {
    if (path == ".") return base;
    Object* o = base;
    size_t start = 0;
    // Goes down one name per turn: "a/b" looks for "a" under base, then "b" under that. A missing
    // name makes o null and ends the walk.
    while (o) {
      size_t slash = path.find('/', start);
      std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      o = o->find_child(part);
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    if (o) return o;
  }
  return scene.find(path);
}

// The casts are unchecked: addr must point at a live value of exactly the type k stands for. For
// Object and Template that is a pointer variable, which null sets to nullptr.
void assign_slot(void* addr, Kind k, const json& v, Scene* scene, Object* base) {
  switch (k) {
    case Kind::Bool:
      if (!v.is_boolean()) bad("boolean", v);
      *static_cast<bool*>(addr) = v.get<bool>();
      return;
    case Kind::Int:
      *static_cast<int32_t*>(addr) = json_int32(v);
      return;
    case Kind::Float:
      *static_cast<float*>(addr) = as_float(v);
      return;
    case Kind::String:
      if (!v.is_string()) bad("string", v);
      *static_cast<std::string*>(addr) = v.get<std::string>();
      return;
    case Kind::Sprite:
      if (v.is_null()) { static_cast<Sprite*>(addr)->name.clear(); return; }
      if (!v.is_string()) bad("sprite name", v);
      if (std::string why = asset_name_refusal(v.get_ref<const std::string&>()); !why.empty())
        throw std::invalid_argument(why + " (" + quote_input(v.get_ref<const std::string&>()) + ")");
      static_cast<Sprite*>(addr)->name = v.get<std::string>();
      return;
    case Kind::Color:
      *static_cast<Color*>(addr) = parse_color(v);
      return;
    case Kind::ColorList: {
      if (!v.is_array()) bad("list of colours", v);
      // Built aside, so a bad entry halfway through does not leave a partly filled list in the
      // slot.
      std::vector<Color> out;
      for (auto& e : v) out.push_back(parse_color(e));
      *static_cast<std::vector<Color>*>(addr) = std::move(out);
      return;
    }
    case Kind::Vec3:
      *static_cast<Vec3*>(addr) = parse_vec3(v);
      return;
    case Kind::Object: {
      if (v.is_null()) { *static_cast<Object**>(addr) = nullptr; return; }
      if (!v.is_string()) bad("object path", v);
      if (!scene) throw std::invalid_argument("no scene");
      Object* o = resolve_path(*scene, v.get<std::string>(), base);
      if (!o) throw std::invalid_argument("no object '" + v.get<std::string>() + "' in the scene");
      *static_cast<Object**>(addr) = o;
      return;
    }
    case Kind::ObjectList: {
      if (!v.is_array()) bad("list of object paths", v);
      std::vector<Object*> out;
      for (auto& e : v) {
        Object* o = nullptr;
        // Each entry follows the single-object rules: null keeps its place in the list as nullptr,
        // and an unknown path throws.
        assign_slot(&o, Kind::Object, e, scene, base);
        out.push_back(o);
      }
      *static_cast<std::vector<Object*>*>(addr) = std::move(out);
      return;
    }
    case Kind::Template: {
      if (v.is_null()) { *static_cast<const Template**>(addr) = nullptr; return; }
      if (!v.is_string()) bad("template name", v);
      if (!scene) throw std::invalid_argument("no scene");
      const Template* t = scene->find_template(v.get<std::string>());
      if (!t) throw std::invalid_argument("no template '" + v.get<std::string>() + "' in the scene");
      *static_cast<const Template**>(addr) = t;
      return;
    }
  }
}

// Invalid UTF-8 is replaced instead of making dump throw, so any string can be printed.
std::string json_quote(const std::string& s) { return json(s).dump(-1, ' ', false, json::error_handler_t::replace); }

std::string vec3_text(Vec3 v) {
  return "[" + console_float(v.x) + ", " + console_float(v.y) + ", " + console_float(v.z) + "]";
}

// Prints the stored value, not the JSON it came from: a colour given as text comes out as four
// numbers, and a sprite set from null as "".
std::string slot_text(const void* addr, Kind k) {
  switch (k) {
    case Kind::Bool: return *static_cast<const bool*>(addr) ? "true" : "false";
    case Kind::Int: return std::to_string(*static_cast<const int32_t*>(addr));
    case Kind::Float: return console_float(*static_cast<const float*>(addr));
    case Kind::String: return json_quote(*static_cast<const std::string*>(addr));
    case Kind::Sprite: return json_quote(static_cast<const Sprite*>(addr)->name);
    case Kind::Color: {
      const Color& c = *static_cast<const Color*>(addr);
      return "[" + console_float(c.r) + ", " + console_float(c.g) + ", " + console_float(c.b) + ", " + console_float(c.a) + "]";
    }
    case Kind::ColorList: {
      std::string out = "[";
      for (auto& c : *static_cast<const std::vector<Color>*>(addr)) {
        // A size above 1 means something follows the opening bracket, so the first entry gets no
        // comma and an empty list prints as [].
        if (out.size() > 1) out += ", ";
        out += slot_text(&c, Kind::Color);
      }
      return out + "]";
    }
    case Kind::Vec3: return vec3_text(*static_cast<const Vec3*>(addr));
    case Kind::Object: {
      const Object* o = *static_cast<Object* const*>(addr);
      return o ? json_quote(o->path()) : "null";
    }
    case Kind::ObjectList: {
      std::string out = "[";
      for (const Object* o : *static_cast<const std::vector<Object*>*>(addr)) {
        if (out.size() > 1) out += ", ";
        out += o ? json_quote(o->path()) : "null";
      }
      return out + "]";
    }
    case Kind::Template: {
      const Template* t = *static_cast<const Template* const*>(addr);
      return t ? json_quote(t->name) : "null";
    }
  }
  return "null";
}

}  // namespace pf
