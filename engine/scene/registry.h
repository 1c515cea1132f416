// The component registry: type name -> factory, field name -> typed slot, operation name ->
// callable, and the class-wide variables of each type. Scene files and the console reach
// components only through it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// A field's place in a component. Plain functions, not std::function: the registry holds about
// two thousand of them, and each closure type of a std::function brings its own vtable, type
// name and copy functions into the program.
struct FieldInfo {
  std::string name;
  Kind kind;
  void* addr(Component& c) const { return at_(c, *this); }

  // The member m of class C; reaching it wakes an idle component (a button, the console or a
  // scene file has come to look).
  template <class C, class T>
  static FieldInfo member(std::string n, T C::*m) {
    FieldInfo f{std::move(n), KindOf<T>::value};
    static_assert(sizeof m <= sizeof f.data_.bytes, "a data member pointer is one offset");
    std::memcpy(f.data_.bytes, &m, sizeof m);
    f.at_ = [](Component& c, const FieldInfo& self) -> void* {
      T C::*p;
      std::memcpy(&p, self.data_.bytes, sizeof p);
      c.wake();
      return &(static_cast<C&>(c).*p);
    };
    return f;
  }
  // Element i of an array a component holds: at(c, i).
  static FieldInfo element(std::string n, Kind k, void* (*at)(Component&, std::size_t), std::size_t i) {
    FieldInfo f{std::move(n), k};
    f.data_.element = {at, i};
    f.at_ = [](Component& c, const FieldInfo& self) { return self.data_.element.at(c, self.data_.element.i); };
    return f;
  }

 private:
  FieldInfo(std::string n, Kind k) : name(std::move(n)), kind(k) {}
  void* (*at_)(Component&, const FieldInfo&) = nullptr;
  union {
    alignas(std::max_align_t) unsigned char bytes[sizeof(std::ptrdiff_t)];
    struct {
      void* (*at)(Component&, std::size_t);
      std::size_t i;
    } element;
  } data_{};
};

// An operation callable by name: a member function of class C, or a function taking a C.
struct OpInfo {
  std::string name;
  void operator()(Component& c) const { call_(c, *this); }

  template <class C>
  static OpInfo member(std::string n, void (C::*f)()) {
    OpInfo o{std::move(n)};
    static_assert(sizeof f <= sizeof o.fn_, "a member function pointer is two words");
    std::memcpy(o.fn_, &f, sizeof f);
    o.call_ = [](Component& c, const OpInfo& self) {
      void (C::*g)();
      std::memcpy(&g, self.fn_, sizeof g);
      c.wake();
      (static_cast<C&>(c).*g)();
    };
    return o;
  }
  template <class C>
  static OpInfo function(std::string n, void (*f)(C&)) {
    OpInfo o{std::move(n)};
    std::memcpy(o.fn_, &f, sizeof f);
    o.call_ = [](Component& c, const OpInfo& self) {
      void (*g)(C&);
      std::memcpy(&g, self.fn_, sizeof g);
      c.wake();
      g(static_cast<C&>(c));
    };
    return o;
  }
  // f(c, i): one of a row of operations on the same class.
  template <class C>
  static OpInfo element(std::string n, void (*f)(C&, std::size_t), std::size_t i) {
    OpInfo o{std::move(n)};
    static_assert(sizeof f + sizeof i <= sizeof o.fn_, "a function pointer and an index are two words");
    std::memcpy(o.fn_, &f, sizeof f);
    std::memcpy(o.fn_ + sizeof f, &i, sizeof i);
    o.call_ = [](Component& c, const OpInfo& self) {
      void (*g)(C&, std::size_t);
      std::size_t k;
      std::memcpy(&g, self.fn_, sizeof g);
      std::memcpy(&k, self.fn_ + sizeof g, sizeof k);
      c.wake();
      g(static_cast<C&>(c), k);
    };
    return o;
  }

 private:
  explicit OpInfo(std::string n) : name(std::move(n)) {}
  void (*call_)(Component&, const OpInfo&) = nullptr;
  alignas(std::max_align_t) unsigned char fn_[2 * sizeof(void*)] = {};
};

struct StaticInfo {
  std::string name;
  Kind kind;
  void* addr;
  // Back to the value it had when the class was registered.
  void reset() const { reset_(*this); }

  // The class-wide variable *p, whose current value is kept as its class-load value.
  template <class T>
  static StaticInfo of(std::string n, T* p) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(initial_),
                  "class-wide variables are plain values");
    StaticInfo s{std::move(n), KindOf<T>::value, p};
    std::memcpy(s.initial_, p, sizeof(T));
    s.reset_ = [](const StaticInfo& self) { std::memcpy(self.addr, self.initial_, sizeof(T)); };
    return s;
  }

 private:
  StaticInfo(std::string n, Kind k, void* a) : name(std::move(n)), kind(k), addr(a) {}
  void (*reset_)(const StaticInfo&) = nullptr;
  alignas(std::max_align_t) unsigned char initial_[16] = {};
};

struct TypeInfo {
  std::string name;
  std::unique_ptr<Component> (*make)() = nullptr;
  // Copies every member of one component onto another of the same type (recycled copies of
  // templates take their fresh state this way); empty for types that cannot be copied.
  void (*assign)(Component& to, const Component& from) = nullptr;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  std::vector<StaticInfo> statics;

  const FieldInfo* field(const std::string& n) const;
  const StaticInfo* global(const std::string& n) const;
  const OpInfo* op(const std::string& n) const;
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
    t_.fields.push_back(FieldInfo::member(n, m));
    return *this;
  }
  TypeBuilder& op(const std::string& n, void (C::*f)()) {
    t_.ops.push_back(OpInfo::member(n, f));
    return *this;
  }
  TypeBuilder& op(const std::string& n, void (*f)(C&)) {
    t_.ops.push_back(OpInfo::function(n, f));
    return *this;
  }
  TypeBuilder& op(const std::string& n, void (*f)(C&, std::size_t), std::size_t i) {
    t_.ops.push_back(OpInfo::element(n, f, i));
    return *this;
  }
  // A class-wide variable; its current value is remembered as the class-load value.
  template <class T>
  TypeBuilder& global(const std::string& n, T* p) {
    t_.statics.push_back(StaticInfo::of(n, p));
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
