/*
 * Keeps one TypeInfo per type name in a single process-wide Registry and finds fields, class-wide
 * variables and operations in it by name. Registrars fill it through get and add as static objects
 * are constructed; a lookup of an unknown name gives null, and of duplicates the first wins.
 */
#include "engine/scene/registry.h"

namespace pf {

const char* kind_name(Kind k) {
  switch (k) {
    case Kind::Bool: return "boolean";
    case Kind::Int: return "integer";
    case Kind::Float: return "number";
    case Kind::String: return "string";
    case Kind::Object: return "object reference";
    case Kind::Sprite: return "sprite";
    case Kind::Template: return "template";
    case Kind::Color: return "colour";
    case Kind::ColorList: return "list of colours";
    case Kind::Vec3: return "vector";
    case Kind::ObjectList: return "list of object references";
  }
  return "?";
}

const FieldInfo* TypeInfo::field(const std::string& n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}
const StaticInfo* TypeInfo::global(const std::string& n) const {
  for (auto& s : statics)
    if (s.name == n) return &s;
  return nullptr;
}
const OpInfo* TypeInfo::op(const std::string& n) const {
  for (auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

Registry& Registry::get() {
  // Made on the first call, so registrars in other .cpp files may run in whatever order static
  // construction takes.
  static Registry r;
  return r;
}

TypeInfo& Registry::add(const std::string& name) {
  auto& slot = types_[name];
  // A name added again gets its existing TypeInfo back.
  if (!slot) {
    slot = std::make_unique<TypeInfo>();
    slot->name = name;
  }
  return *slot;
}

const TypeInfo* Registry::find(const std::string& name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

void Registry::reset_statics() {
  for (auto& [n, t] : types_)
    for (auto& s : t->statics) s.reset();
}

}  // namespace pf
