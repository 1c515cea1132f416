// The component registry: type name -> factory, field name -> typed slot, operation name ->
// callable, and the class-wide variables of each type. Scene files and the console reach
// components only through it.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/scene/component.h"

namespace pf {

enum class Kind { Bool, Int, Float, String, Object, Sprite, Template, Color, ColorList, Vec3, ObjectList };
const char* kind_name(Kind k);

template <class T> struct KindOf;
template <> struct KindOf<bool> { static constexpr Kind value = Kind::Bool; };
template <> struct KindOf<int32_t> { static constexpr Kind value = Kind::Int; };
template <> struct KindOf<float> { static constexpr Kind value = Kind::Float; };
template <> struct KindOf<std::string> { static constexpr Kind value = Kind::String; };
template <> struct KindOf<Object*> { static constexpr Kind value = Kind::Object; };
template <> struct KindOf<Sprite> { static constexpr Kind value = Kind::Sprite; };
template <> struct KindOf<const Template*> { static constexpr Kind value = Kind::Template; };
template <> struct KindOf<Color> { static constexpr Kind value = Kind::Color; };
template <> struct KindOf<std::vector<Color>> { static constexpr Kind value = Kind::ColorList; };
template <> struct KindOf<Vec3> { static constexpr Kind value = Kind::Vec3; };
template <> struct KindOf<std::vector<Object*>> { static constexpr Kind value = Kind::ObjectList; };

struct FieldInfo {
  std::string name;
  Kind kind;
  std::function<void*(Component&)> addr;
};

struct StaticInfo {
  std::string name;
  Kind kind;
  void* addr;
  std::function<void()> reset;  // back to the value it had when the class was registered
};

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> make;
  // Copies every member of one component onto another of the same type (recycled copies of
  // templates take their fresh state this way); empty for types that cannot be copied.
  void (*assign)(Component& to, const Component& from) = nullptr;
  std::vector<FieldInfo> fields;
  std::vector<std::pair<std::string, std::function<void(Component&)>>> ops;
  std::vector<StaticInfo> statics;

  const FieldInfo* field(const std::string& n) const;
  const StaticInfo* global(const std::string& n) const;
  const std::function<void(Component&)>* op(const std::string& n) const;
};

class Registry {
 public:
  static Registry& get();
  TypeInfo& add(const std::string& name);
  const TypeInfo* find(const std::string& name) const;
  const std::map<std::string, std::unique_ptr<TypeInfo>>& types() const { return types_; }
  // Every class-wide variable back to its class-load value (tests call this between cases).
  void reset_statics();

 private:
  std::map<std::string, std::unique_ptr<TypeInfo>> types_;
};

// Fluent helper for one component class C.
template <class C>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& t) : t_(t) {}
  template <class T>
  TypeBuilder& field(const std::string& n, T C::*m) {
    // Reached from outside (a button, the console, a scene file): an idle component wakes up to
    // see what came.
    t_.fields.push_back({n, KindOf<T>::value, [m](Component& c) -> void* {
                           c.wake();
                           return &(static_cast<C&>(c).*m);
                         }});
    return *this;
  }
  TypeBuilder& op(const std::string& n, void (C::*f)()) {
    t_.ops.emplace_back(n, [f](Component& c) {
      c.wake();
      (static_cast<C&>(c).*f)();
    });
    return *this;
  }
  TypeBuilder& op(const std::string& n, std::function<void(C&)> f) {
    t_.ops.emplace_back(n, [f](Component& c) {
      c.wake();
      f(static_cast<C&>(c));
    });
    return *this;
  }
  // A class-wide variable; its current value is remembered as the class-load value.
  template <class T>
  TypeBuilder& global(const std::string& n, T* p) {
    T initial = *p;
    t_.statics.push_back({n, KindOf<T>::value, p, [p, initial] { *p = initial; }});
    return *this;
  }
  TypeInfo& info() { return t_; }

 private:
  TypeInfo& t_;
};

// Whether C declares its own frame step (or late step). One it keeps private to itself cannot be
// looked at from here: it is taken to have one, and the base step finds out on its first turn.
template <class C>
constexpr bool own_update() {
  if constexpr (requires { &C::update; }) return !std::is_same_v<decltype(&C::update), void (Component::*)()>;
  else return true;
}
template <class C>
constexpr bool own_late_update() {
  if constexpr (requires { &C::late_update; })
    return !std::is_same_v<decltype(&C::late_update), void (Component::*)()>;
  else return true;
}

template <class C>
struct Registrar {
  Registrar(const std::string& name, void (*describe)(TypeBuilder<C>&)) {
    TypeInfo& t = Registry::get().add(name);
    t.make = [] {
      auto c = std::unique_ptr<Component>(new C());
      // A type that has no frame step (or late step) of its own is never given a turn for it.
      c->has_update = own_update<C>();
      c->has_late_update = own_late_update<C>();
      return c;
    };
    if constexpr (std::is_copy_assignable_v<C>)
      t.assign = [](Component& to, const Component& from) { static_cast<C&>(to) = static_cast<const C&>(from); };
    TypeBuilder<C> b(t);
    if (describe) describe(b);
  }
};

}  // namespace pf

// Registers component class C under its own name. Use once, in C's .cpp file:
//   PF_REGISTER(UIManager, [](pf::TypeBuilder<UIManager>& t) { t.field("sec", &UIManager::sec); });
#define PF_REGISTER(C, ...) \
  static ::pf::Registrar<C> pf_registrar_##C(#C, __VA_ARGS__)
// Registers class C under the name scene files use for it, where the class's own name says what it
// is: PF_REGISTER_AS(LauncherBall, "bounciess22", ...).
#define PF_REGISTER_AS(C, NAME, ...) \
  static ::pf::Registrar<C> pf_registrar_##C(NAME, __VA_ARGS__)
