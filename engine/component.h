// Components give objects their behaviour. The engine calls, in this order of a component's life:
// awake (creation step, when made on an active object or when the object first becomes active),
// start (before the first frame step), update every frame, late_update after all updates, and
// on_collision / on_trigger when a contact with another object begins.
#pragma once
#include <functional>

#include "engine/object.h"

namespace pf {

struct TypeInfo;

class Component {
 public:
  virtual ~Component() = default;

  virtual void awake() {}
  virtual void start() {}
  // (A type without a frame step or late step of its own reaches these once; the frame skips it
  // from then on.)
  virtual void update() { has_update = false; }
  virtual void late_update() { has_late_update = false; }
  virtual void on_collision(Object& other) {}
  virtual void on_trigger(Object& other) {}

  Object& object() const { return *object_; }
  Scene& scene() const { return object_->scene(); }
  const TypeInfo& type() const { return *type_; }

  // Disabled components get no frame steps; they still receive contacts.
  bool enabled() const { return enabled_; }
  void set_enabled(bool on) { enabled_ = on; }

  // A timed sequence: runs fn after `seconds` of game time, unless this component's object is
  // deactivated or destroyed, or the scene is left, before then.
  void after(float seconds, std::function<void()> fn);
  // A repeating call: first after `first` seconds of game time, then every `period` seconds, at
  // most once per frame. Ends like a timed sequence.
  void repeat(float first, float period, std::function<void()> fn);

  // Engine-internal.
  void bind(Object* o, const TypeInfo* t) {
    object_ = o;
    type_ = t;
  }
  bool awoken = false;
  bool started = false;
  bool removed = false;
  bool has_update = true;       // false once the base update() ran: the type has none
  bool has_late_update = true;  // the same for late_update()

 private:
  Object* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
};

}  // namespace pf
