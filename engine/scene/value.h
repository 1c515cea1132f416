// Reading and writing typed slots (component fields, class-wide variables, object properties)
// from JSON values and to the console's text form.
#pragma once
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/registry.h"

namespace pf {

class Scene;

// Resolves an object path for a reference field; `base` is the template copy being built, if any.
Object* resolve_path(Scene& scene, const std::string& path, Object* base);

// Sets the slot at `addr` of kind `k` from JSON. Throws SceneError-free std::invalid_argument
// with a reason ("expected number, got string") when the value does not fit.
void assign_slot(void* addr, Kind k, const nlohmann::json& v, Scene* scene, Object* base);
// The console's text of a slot: integers in decimal, floats with up to 9 digits, booleans,
// strings and objects as JSON, vectors as [x, y, z].
std::string slot_text(const void* addr, Kind k);
std::string json_quote(const std::string& s);
Color parse_color(const nlohmann::json& v);
// A JSON number as a 32-bit float; throws std::invalid_argument for anything else, a number
// beyond the float range included.
float json_float(const nlohmann::json& v);
// A JSON whole number (or a float with no fraction) as a 32-bit integer; throws
// std::invalid_argument for anything else, values outside the 32-bit range included.
int32_t json_int32(const nlohmann::json& v);
Vec3 parse_vec3(const nlohmann::json& v, float z_default = 0);
std::string vec3_text(Vec3 v);

}  // namespace pf
