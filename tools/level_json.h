// The level generator's JSON: numbers rounded to what the files keep, the small object builders
// every part of a level uses, and the compact layout the scene files are written in.
#pragma once
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

namespace pf::levels {

using ojson = nlohmann::ordered_json;

// Rounded to 1/1000 so that the files read well and do not depend on the last bit of a sum.
inline double r3(double v) {
  double r = std::round(v * 1000.0) / 1000.0;
  return r + 0.0;  // no "-0"
}
inline ojson xy(double x, double y) { return ojson::array({r3(x), r3(y)}); }
inline ojson xyz(double x, double y, double z) { return ojson::array({r3(x), r3(y), r3(z)}); }

inline std::string level_key(int n) { return "level" + std::to_string(n); }

inline ojson component(const char* type, ojson fields = ojson::object()) {
  ojson c = ojson::object();
  c["type"] = type;
  if (!fields.empty()) c["fields"] = std::move(fields);
  return c;
}

inline ojson text_obj(const char* name, double x, double y, double w, double h, const std::string& text,
                      double size, const char* align = nullptr) {
  ojson t = ojson::object();
  t["text"] = text;
  t["size"] = size;
  if (align) t["align"] = align;
  return ojson{{"name", name}, {"pos", xy(x, y)}, {"size", xy(w, h)}, {"text", t}};
}

// A box collider; a trigger when asked, of the named material when one is given.
inline ojson box(double w, double h, bool trigger, const char* material) {
  ojson c{{"shape", "box"}, {"size", xy(w, h)}};
  if (trigger) c["trigger"] = true;
  if (material) c["material"] = material;
  return c;
}

// One line: {"a": 1, "b": [1.0, 2.0]}.
inline std::string flat(const ojson& v) {
  if (v.is_object()) {
    std::string s = "{";
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!first) s += ", ";
      first = false;
      s += ojson(it.key()).dump() + ": " + flat(it.value());
    }
    return s + "}";
  }
  if (v.is_array()) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + flat(v[i]);
    return s + "]";
  }
  return v.dump();
}

// Compact JSON: a value that fits on a line stays on one line, larger ones break per member.
inline void pretty(const ojson& v, int indent, std::string& out) {
  std::string flat = levels::flat(v);
  if (!(v.is_object() || v.is_array()) || flat.size() + size_t(indent) <= 110) {
    out += flat;
    return;
  }
  std::string pad(size_t(indent) + 2, ' ');
  if (v.is_object()) {
    out += "{\n";
    size_t i = 0;
    for (auto it = v.begin(); it != v.end(); ++it, ++i) {
      out += pad;
      out += ojson(it.key()).dump();
      out += ": ";
      pretty(it.value(), indent + 2, out);
      if (i + 1 < v.size()) out += ",";
      out += "\n";
    }
    out += std::string(size_t(indent), ' ') + "}";
  } else {
    out += "[\n";
    for (size_t i = 0; i < v.size(); ++i) {
      out += pad;
      pretty(v[i], indent + 2, out);
      if (i + 1 < v.size()) out += ",";
      out += "\n";
    }
    out += std::string(size_t(indent), ' ') + "]";
  }
}

inline std::string scene_text(const ojson& scene) {
  std::string out;
  pretty(scene, 0, out);
  out += "\n";
  return out;
}

}  // namespace pf::levels
