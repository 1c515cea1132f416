// Bodies, colliders, materials and gravity as scene files give them. Every value is checked here,
// at load, against what the physics accepts once the values are multiplied out (masses from
// densities and sizes, inertias from masses and offsets): a value that passes cannot stop a body
// from being made. The ranges are those of scenes/README.md.
#include <cmath>
#include <stdexcept>

#include "engine/core/numtext.h"
#include "engine/scene/load/build.h"
#include "engine/scene/value.h"

namespace pf {

namespace {

// The limits below are inclusive at both ends. They are floats because each value is compared
// after it has become the float that gets stored.
constexpr float kMaxLength = 10000;   // radius, box sides, offsets (world units)
constexpr float kMinLength = 0.001f;  // radius and box sides
constexpr float kMaxDensity = 1e6f;
constexpr float kMinDensity = 1e-6f;  // below: 0 (a collider that adds no mass)
constexpr float kMaxDamping = 1000;
constexpr float kMaxGravity = 1000;   // scene gravity, each axis; a body's gravity scale
constexpr float kMaxMaterial = 10;    // bounciness and friction

// As the file writes it: with a decimal point in any locale.
std::string num(float v) { return plain_number(double(v)); }

// An empty field leaves the quoted prefix out of the message: read_gravity passes one because it
// has no key to name. The others name the key, as in 'damping': expected a number from 0 to 1000.
[[noreturn]] void out_of_range(const std::string& field, const std::string& range, float got) {
  throw std::invalid_argument((field.empty() ? "" : "'" + field + "': ") + "expected " + range + ", not " + num(got));
}

// Both bounds are allowed, and anything outside them throws instead of being clamped, so a caller
// can store the result as it is.
float number_in(const Json& x, const std::string& field, float lo, float hi) {
  if (!x.is_number()) throw std::invalid_argument("'" + field + "': expected number");
  float v = json_float(x);
  // Written as "not inside" because any comparison with a NaN is false: a NaN fails this test and
  // is refused, where "v < lo || v > hi" would let it through.
  if (!(v >= lo && v <= hi)) out_of_range(field, "a number from " + num(lo) + " to " + num(hi), v);
  return v;
}

// Anything but a string becomes "" and ends at the throw. The value is dumped with the replace
// handler so that malformed UTF-8 in it cannot make dump() throw an error of its own.
BodyType body_type(const Json& x) {
  std::string s = x.is_string() ? x.get<std::string>() : "";
  if (s == "dynamic") return BodyType::Dynamic;
  if (s == "kinematic") return BodyType::Kinematic;
  if (s == "static") return BodyType::Static;
  throw std::invalid_argument("body type must be dynamic, kinematic or static, not " +
                              x.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace

// Starts from the defaults of BodyDef and overwrites only the keys present: {} gives a static body
// with gravity scale 1 and angular damping 0.05. An unknown key throws, so a misspelt one cannot
// quietly leave a default in place.
BodyDef read_body(const Json& v) {
  if (!v.is_object()) throw std::invalid_argument("expected object");
  BodyDef b;
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& k = it.key();
    const Json& x = *it;
    if (k == "type") {
      if (!x.is_string()) throw std::invalid_argument("'type': expected string");
      b.type = body_type(x);
    } else if (k == "gravity") {
      // The scale may be negative, which turns gravity round for this body; the two dampings start
      // at 0.
      b.gravity_scale = number_in(x, k, -kMaxGravity, kMaxGravity);
    } else if (k == "damping") {
      b.linear_damping = number_in(x, k, 0, kMaxDamping);
    } else if (k == "angular_damping") {
      b.angular_damping = number_in(x, k, 0, kMaxDamping);
    } else if (k == "sleep") {
      b.sleep = json_boolean(x, k);
    } else if (k == "fixed_rotation") {
      b.fixed_rotation = json_boolean(x, k);
    } else if (k == "bullet") {
      b.bullet = json_boolean(x, k);
    } else {
      throw std::invalid_argument("unknown body field '" + k + "'");
    }
  }
  return b;
}

// Keys are read independently of each other, so radius and size are both accepted and checked
// whatever the shape is. Without any keys the result is a circle of radius 0.5 and density 1.
ColliderDef read_collider(const Json& v) {
  if (!v.is_object()) throw std::invalid_argument("a collider must be an object");
  ColliderDef c;
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& k = it.key();
    const Json& x = *it;
    if (k == "shape") {
      std::string s = x.is_string() ? x.get<std::string>() : "";
      if (s == "circle") c.shape = ColliderDef::Shape::Circle;
      else if (s == "box") c.shape = ColliderDef::Shape::Box;
      else throw std::invalid_argument("collider shape must be circle or box");
    } else if (k == "radius") {
      c.radius = number_in(x, k, kMinLength, kMaxLength);
    } else if (k == "size") {
      // Only x and y are box sides; z is neither checked nor kept.
      Vec3 s = parse_vec3(x);
      for (float side : {s.x, s.y})
        if (!(side >= kMinLength && side <= kMaxLength))
          out_of_range(k, "box sides from " + num(kMinLength) + " to " + num(kMaxLength), side);
      c.w = s.x;
      c.h = s.y;
    } else if (k == "offset") {
      Vec3 s = parse_vec3(x);
      for (float d : {s.x, s.y})
        if (!(std::fabs(d) <= kMaxLength)) out_of_range(k, "x and y from " + num(-kMaxLength) + " to " + num(kMaxLength), d);
      c.offset = {s.x, s.y};
    } else if (k == "angle") {
      // In degrees: 1000 full turns either way.
      c.angle = number_in(x, k, -360000, 360000);
    } else if (k == "trigger") {
      c.trigger = json_boolean(x, k);
    } else if (k == "density") {
      // Two separate ranges are allowed, which number_in cannot express: exactly 0, or 1e-6 to
      // 1e6. A density of 1e-7 is refused, not rounded down to 0.
      if (!x.is_number()) throw std::invalid_argument("'density': expected number");
      float d = json_float(x);
      if (!(d == 0 || (d >= kMinDensity && d <= kMaxDensity)))
        out_of_range(k, "0 or a number from " + num(kMinDensity) + " to " + num(kMaxDensity), d);
      c.density = d;
    } else if (k == "material") {
      if (!x.is_string()) throw std::invalid_argument("'material': expected material name");
      // Only the name is kept. Whether the scene has such a material is not checked here, and
      // resolved stays null.
      c.material = x.get<std::string>();
    } else {
      throw std::invalid_argument("unknown collider field '" + k + "'");
    }
  }
  return c;
}

// Writes into the caller's material: a field the JSON does not name keeps the value it had. When a
// later key throws, the fields read before it have already been changed.
void read_material(const Json& v, Material& m) {
  if (!v.is_object()) throw std::invalid_argument("expected object");
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& k = it.key();
    if (k == "bounciness") m.bounciness = number_in(*it, k, 0, kMaxMaterial);
    else if (k == "friction") m.friction = number_in(*it, k, 0, kMaxMaterial);
    else throw std::invalid_argument("'" + k + "': unknown field (a material has bounciness and friction)");
  }
}

// Returns x and y and drops z. Each axis is limited by itself: x 0 with y -20 passes, y -1500 is
// refused.
Vec2 read_gravity(const Json& v) {
  Vec3 g = parse_vec3(v);
  for (float a : {g.x, g.y})
    if (!(std::fabs(a) <= kMaxGravity)) out_of_range("", "x and y from " + num(-kMaxGravity) + " to " + num(kMaxGravity), a);
  return {g.x, g.y};
}

}  // namespace pf
