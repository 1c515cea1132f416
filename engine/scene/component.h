// Components give objects their behaviour. The engine calls, in this order of a component's life:
// awake (creation step, when made on an active object or when the object first becomes active),
// start (before the first frame step), update every frame, late_update after all updates, and
// on_collision / on_trigger when a contact with another object begins.
#pragma once
#include <cstdint>
#include <functional>

#include "engine/scene/object.h"

namespace pf {

struct TypeInfo;

class Component {
 public:
  virtual ~Component() = default;

  virtual void awake() {}
  virtual void start() {}
  // (A type without a frame step or late step of its own reaches these once; the frame skips it
  // from then on.)
  virtual void update();
  virtual void late_update();
  virtual void on_collision(Object& other) {}
  virtual void on_trigger(Object& other) {}

  Object& object() const { return *object_; }
  Scene& scene() const { return object_->scene(); }
  const TypeInfo& type() const { return *type_; }

  // Disabled components get no frame steps; they still receive contacts.
  bool enabled() const { return enabled_; }
  void set_enabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    steps_changed();
  }

  // A component with nothing to do until something reaches it may go idle: the frame then skips
  // its frame steps and late steps without visiting it. Only for a step that, while idle, would
  // change nothing. Idle until woken: wake() ends it, and so does any operation or field of the
  // component reached through the registry (buttons, the console); a contact the component
  // cares about should call wake() itself. Idle until the scene changes: also ends when an
  // object comes, goes, changes parents or is shown or hidden (for steps that only look at which
  // objects are shown). Idle until a key: also ends for a frame in which a key is down (for
  // steps that only wait for one).
  void idle_until_woken();
  void idle_until_scene_changes();
  void idle_until_key();
  void wake() {
    if (idle_mode == kAwake) return;
    idle_mode = kAwake;
    steps_changed();
  }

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
  // This component may have gained or lost its turn in the frame steps (engine.cpp).
  void steps_changed();
  enum : uint8_t { kAwake, kIdle, kIdleTillSceneChanges, kIdleTillKey };
  uint8_t idle_mode = kAwake;
  uint64_t idle_since = 0;  // the scene's structure version when it went idle till it changes

 private:
  Object* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
};

}  // namespace pf
