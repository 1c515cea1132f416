#include "engine/engine.h"

#include <cassert>
#include <algorithm>
#include <cmath>

#include "engine/core/crash.h"
#include "engine/core/log.h"
#include "engine/core/numparse.h"
#include "engine/scene/registry.h"
#include "engine/services/services.h"

namespace pf {

namespace {
constexpr double kClockEpsilon = 1e-6;
}  // namespace

void LogAudio::play(const std::string& sound, bool, const Object*) { log_line("sound " + sound); }

Engine::Engine(Store& store)
    : progress_(store), store_(&store), physics_(std::make_unique<Physics>()), audio_(std::make_unique<LogAudio>()),
      services_(std::make_unique<Services>()) {
  current_ = this;
  routines_.reserve(256);
  new_routines_.reserve(64);
  destroy_now_.reserve(64);
  destroy_later_.reserve(256);
  clicked_.reserve(16);
  click_ops_.reserve(8);
  click_handlers_.reserve(8);
}

Engine::~Engine() {
  routines_.clear();
  scene_.reset();
  if (current_ == this) current_ = nullptr;
}


Services& Engine::services() { return *services_; }
AdService& Engine::ads() { return services_->ads(); }
void Engine::set_services(std::unique_ptr<Services> s) { services_ = std::move(s); }
void Engine::set_audio(std::unique_ptr<Audio> a) {
  audio_ = std::move(a);
  audio_->set_volume(volume_);
  audio_->set_effects_volume(effects_volume_);
}
void Engine::set_volume(float v) {
  volume_ = v;
  audio_->set_volume(v);
}
void Engine::set_effects_volume(float v) {
  effects_volume_ = v;
  audio_->set_effects_volume(v);
}
void Engine::request_quit() {
  if (!quit_requested) log_line("quit");
  quit_requested = true;
}

void Engine::set_real_dt(float dt) {
  if (!(dt >= 0)) dt = 0;
  time_.real_dt = std::min(dt, 1.0f / 3.0f);
}

// ---------------------------------------------------------------- scenes

bool Engine::load(const std::string& name, std::string* error) {
  std::string file = find_scene_file(name);
  if (file.empty()) {
    // A name with a NUL in it would name another file to the system than it does to us.
    std::string msg = has_control_chars(name)
                          ? "scene names and paths may not hold control characters: " + quote_input(name)
                          : "no scene '" + name + "' (looked for " + name + ".json in the scene folders)";
    if (error) *error = msg;
    else log_line("error: " + msg);
    return false;
  }
  std::string scene_name = name;
  size_t slash = scene_name.rfind('/');
  if (slash != std::string::npos) scene_name = scene_name.substr(slash + 1);
  if (scene_name.size() > 5 && scene_name.compare(scene_name.size() - 5, 5, ".json") == 0)
    scene_name.resize(scene_name.size() - 5);
  std::unique_ptr<Scene> s;
  try {
    s = load_scene_file(file, scene_name);
  } catch (const SceneError& e) {
    if (error) *error = e.what();
    else log_line(std::string("error: ") + e.what());
    return false;
  }
  opened_file_ = file;
  replace_scene(std::move(s));
  opened_file_.clear();
  return true;
}

void Engine::request_load(const std::string& name) { pending_load_ = name; }

bool Engine::scene_available(const std::string& name) const {
  return !find_scene_file(name).empty() || (scene_on_its_way && scene_on_its_way(name));
}

bool Engine::load_waits() const {
  return !pending_load_.empty() && scene_on_its_way && find_scene_file(pending_load_).empty() &&
         scene_on_its_way(pending_load_);
}

void Engine::replace_scene(std::unique_ptr<Scene> s) {
  ahead_left_ = 0;
  routines_.clear();
  new_routines_.clear();
  destroy_now_.clear();
  destroy_later_.clear();
  injected_.clear();
  injecting_.clear();
  input_.clear();
  router_.scene_changed();
  clicked_.clear();
  previous_scene_ = scene_ ? scene_->name() : std::string();
  if (scene_)
    for (auto& o : scene_->objects()) audio_->stop(o.get());
  physics_->reset();
  for (StepList* l : {&frame_steps_, &late_steps_}) {
    l->at.clear();
    l->run.clear();
    l->made_at[0] = l->made_at[1] = ~0ull;
  }
  started_at_[0] = started_at_[1] = ~0ull;
  // The old scene goes only after the new one is set up, so nothing points into freed memory
  // while its components are created.
  if (scene_) scene_->set_owner(nullptr);
  old_scene_ = std::move(scene_);
  scene_ = std::move(s);
  scene_->set_owner(this);
  synthetic_.clear();
  old_scene_.reset();
  progress_.keep_room();
  scene_->mark_placed();
  log_line("scene " + scene_->name());
  crash_note_scene(scene_->name());
  runs_scene_opened(opened_file_);
  physics_->set_gravity(scene_->gravity);
  // The banner goes with the scene that showed it; a scene that wants one shows it again.
  if (services_->ads().banner_up()) services_->ads().hide_banner();
  audio_->set_music(scene_->music);
  for (Object* r : std::vector<Object*>(scene_->roots()))
    if (r->active()) object_activated(*r);
}

void Engine::awake_tree(Object& o) {
  if (!o.active()) return;
  // Copies of the lists (awake() may change them), walked by index: a call from inside awake()
  // puts its own above them and takes them off again.
  size_t from = waking_components_.size();
  waking_components_.insert(waking_components_.end(), o.components().begin(), o.components().end());
  for (size_t i = from, n = waking_components_.size(); i < n; ++i) {
    Component* c = waking_components_[i];
    if (!c->awoken && !c->removed) {
      c->awoken = true;
      c->awake();
    }
  }
  waking_components_.resize(from);
  if (o.body || !o.colliders.empty()) physics_->add(o);
  if (!o.sound.empty() && effects_volume_ > 0) audio_->play(o.sound, o.sound_loop, &o);
  size_t first = waking_children_.size();
  waking_children_.insert(waking_children_.end(), o.children().begin(), o.children().end());
  for (size_t i = first, n = waking_children_.size(); i < n; ++i) awake_tree(*waking_children_[i]);
  waking_children_.resize(first);
}

void Engine::object_activated(Object& o) {
  if (!scene_ || &o.scene() != scene_.get()) return;
  awake_tree(o);
}

void Engine::object_deactivated(Object& o) {
  if (!scene_ || &o.scene() != scene_.get()) return;
  // Timed sequences end with their object; bodies and sounds go quiet.
  // (Marked, not erased: this may run from inside a routine.)
  for (auto* list : {&routines_, &new_routines_})
    for (Routine& r : *list)
      if (r.owner && !r.owner->object().active()) r.owner = nullptr;
  // The objects still to see, above whatever a caller further out still has on the same list.
  std::vector<Object*>& stack = waking_children_;
  const size_t base = stack.size();
  stack.push_back(&o);
  while (stack.size() > base) {
    Object* x = stack.back();
    stack.pop_back();
    if (x->physics_body) physics_->remove(*x);
    if (!x->sound.empty()) audio_->stop(x);
    for (Object* c : x->children()) stack.push_back(c);
  }
}

// ---------------------------------------------------------------- scheduling

void Engine::schedule(Component* owner, float delay, float period, bool repeating, std::function<void()> fn) {
  Routine r{owner, time_.clock + double(delay), period, repeating, -1, std::move(fn)};
  if (running_routines_) new_routines_.push_back(std::move(r));
  else routines_.push_back(std::move(r));
}

void Component::after(float seconds, std::function<void()> fn) {
  Engine::current().schedule(this, seconds, 0, false, std::move(fn));
}
void Component::repeat(float first, float period, std::function<void()> fn) {
  Engine::current().schedule(this, first, period, true, std::move(fn));
}

void Engine::run_routines() {
  running_routines_ = true;
  size_t keep = 0;
  for (size_t i = 0; i < routines_.size(); ++i) {
    Routine& r = routines_[i];
    bool alive = r.owner && !r.owner->removed && r.owner->object().exists() && r.owner->object().active();
    if (alive && time_.clock + kClockEpsilon >= r.due && r.last_frame != time_.frame) {
      r.last_frame = time_.frame;
      r.fn();
      // fn may have ended the object; the routine goes with it next time round.
      if (r.repeating) {
        double period = std::max(double(r.period), 1e-6);
        r.due += period;
      } else {
        alive = false;
      }
    }
    if (alive) {
      if (keep != i) routines_[keep] = std::move(routines_[i]);
      ++keep;
    }
  }
  routines_.resize(keep);
  running_routines_ = false;
  for (auto& r : new_routines_) routines_.push_back(std::move(r));
  new_routines_.clear();
}

double Engine::seconds_to_timed_change() const {
  constexpr double kNever = 1e30;
  double due = kNever;
  for (const auto* list : {&routines_, &new_routines_})
    for (const Routine& r : *list)
      if (r.owner && !r.owner->removed) due = std::min(due, r.due);
  for (const DelayedDestroy& d : destroy_later_) due = std::min(due, d.due);
  if (due >= kNever || !(time_.scale > 0)) return kNever;
  return std::max(0.0, (due - time_.clock) / double(time_.scale));
}

void Engine::destroy(Object* o, float delay) {
  if (!o || !o->exists()) return;
  if (delay <= 0) {
    if (!o->destroy_requested()) {
      o->mark_destroy_requested();
      destroy_now_.push_back(o);
    }
    return;
  }
  double due = time_.clock + double(delay);
  for (auto& d : destroy_later_)
    if (d.obj == o) {
      d.due = std::min(d.due, due);
      return;
    }
  destroy_later_.push_back({o, due});
}

void Engine::finish_destroy(Object& o) {
  if (!o.exists()) return;
  for (Object* c : std::vector<Object*>(o.children())) finish_destroy(*c);
  if (o.physics_body) physics_->remove(o);
  if (!o.sound.empty()) audio_->stop(&o);
  for (Component* c : o.components()) c->removed = true;
  o.mark_destroyed();
}

// ---------------------------------------------------------------- contacts

void Engine::inject_contact(Object* target, bool trigger, const std::string& tag) {
  injected_.push_back({target, trigger, tag});
}

namespace {
void deliver(Object& to, Object& other, bool trigger) {
  if (!to.exists() || !to.active()) return;
  const auto& comps = to.components();
  for (size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i];
    if (c->removed) continue;
    if (trigger) c->on_trigger(other);
    else c->on_collision(other);
    if (!to.exists() || !to.active()) return;
  }
}
}  // namespace

// (Most frames have none: the check is kept apart from the work, so that it costs only itself.)
void Engine::dispatch_contacts() {
  if (!physics_->contacts().empty() || !injected_.empty()) deliver_contacts();
}

void Engine::deliver_contacts() {
  for (const ContactEvent& e : physics_->contacts()) {
    deliver(*e.a, *e.b, e.trigger);
    deliver(*e.b, *e.a, e.trigger);
  }
  physics_->clear_contacts();
  injecting_.swap(injected_);
  for (auto& inj : injecting_) {
    synthetic_.push_back(std::make_unique<Object>(scene_.get()));
    Object& other = *synthetic_.back();
    other.name = "contact:" + inj.tag;
    other.tag = inj.tag;
    deliver(*inj.target, other, inj.trigger);
  }
  injecting_.clear();
}

// ---------------------------------------------------------------- the frame

void Engine::run_click(Object* b) {
  if (!b || !b->exists() || !b->button) return;
  if (scene_ && !scene_->click_sound.empty() && effects_volume_ > 0) audio_->play(scene_->click_sound, false, nullptr);
  // Copies (into room kept from click to click): an operation may load a scene or change the
  // handlers.
  click_ops_.assign(b->button->ops.begin(), b->button->ops.end());
  for (auto& [type, op] : click_ops_) {
    // The nearest component of the type on the button or above it, else the first in the scene,
    // so that two panels with the same component each drive their own.
    Component* c = nullptr;
    for (Object* o = b; o && !c; o = o->parent())
      for (Component* k : o->components())
        if (!k->removed && k->type().name == type) {
          c = k;
          break;
        }
    if (!c && scene_) c = scene_->first_component(type);
    if (!c) {
      log_line("warning: button '" + b->path() + "': no " + type + " in the scene for '" + op + "'");
      continue;
    }
    if (auto* f = c->type().op(op)) (*f)(*c);
  }
  click_handlers_.assign(b->button->handlers.begin(), b->button->handlers.end());
  for (auto& h : click_handlers_) h();
  click_handlers_.clear();
}

void Component::update() {
  has_update = false;
  steps_changed();
}
void Component::late_update() {
  has_late_update = false;
  steps_changed();
}
void Component::steps_changed() {
  if (object_) object_->scene().steps_changed();
}
void Component::idle_until_woken() {
  if (idle_mode == kIdle) return;
  idle_mode = kIdle;
  steps_changed();
}
void Component::idle_until_key() {
  if (idle_mode == kIdleTillKey) return;
  idle_mode = kIdleTillKey;
  steps_changed();
}
void Component::idle_until_scene_changes() {
  uint64_t v = object_ ? object_->scene().structure_version() : 0;
  if (idle_mode == kIdleTillSceneChanges && idle_since == v) return;
  idle_mode = kIdleTillSceneChanges;
  idle_since = v;
  steps_changed();
}

void Engine::start_components() {
  const Scene& s = *scene_;
  // Nothing could start last time and nothing that decides it has changed since: the components
  // waiting (on inactive objects, or disabled) still wait.
  if (s.structure_version() != started_at_[0] || s.steps_version() != started_at_[1] ||
      scene_->unstarted().size() != started_waiting_)
    start_waiting();
}

void Engine::start_waiting() {
  Scene& s = *scene_;
  auto& waiting = s.unstarted();
  started_at_[0] = s.structure_version();
  started_at_[1] = s.steps_version();
  size_t keep = 0, n = waiting.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = waiting[i];
    if (!c->started && c->awoken && !c->removed && c->enabled() && c->object().active()) {
      c->started = true;
      s.steps_changed();
      c->start();
    }
    if (!c->started && !c->removed) waiting[keep++] = c;
  }
  // Made during the start steps: kept, in order, after the ones still waiting.
  for (size_t i = n; i < waiting.size(); ++i) waiting[keep++] = waiting[i];
  waiting.resize(keep);
  started_waiting_ = keep;
}

namespace {
// Whether a component that went idle is woken by now. (These two are asked of every component
// whenever a list is made again, a frame in twelve or so: inline.)
[[gnu::always_inline]] inline bool woken(const Component* c, uint64_t scene_at, bool keys) {
  switch (c->idle_mode) {
    case Component::kAwake: return true;
    case Component::kIdleTillSceneChanges: return c->idle_since != scene_at;
    case Component::kIdleTillKey: return keys;
    default: return false;
  }
}
// `scene_at` the scene's structure version now, `keys` whether a key is down this frame.
[[gnu::always_inline]] inline bool runs(const Component* c, bool late, uint64_t scene_at, bool keys) {
  return woken(c, scene_at, keys) && (late ? c->has_late_update : c->has_update) && c->started && !c->removed &&
         c->enabled() && c->object().active();
}
template <bool kLate>
inline void run_step(Component* c) {
  c->idle_mode = Component::kAwake;  // idle till the scene changed, and it has
  if (kLate) c->late_update();
  else c->update();
}
// The rest of a walk after a step changed what runs: each component is asked at its turn.
template <bool kLate>
[[gnu::noinline]] void walk_rest(const Scene& s, size_t from, bool keys) {
  const auto& comps = s.components();
  for (size_t i = from; i < comps.size(); ++i) {
    Component* c = comps[i];
    if (runs(c, kLate, s.structure_version(), keys)) run_step<kLate>(c);
  }
}
}  // namespace

// Walks the list made when the scene last changed in a way that matters. While the scene's
// versions stay as they were, the list still says who runs: everything that decides it changes
// one of them. Once a step changes something (a component switched on further down, an object
// shown), the rest of the walk asks each component in the scene order at its turn, so that it
// sees what the change brought in.
void Engine::run_steps(StepList& list, bool late) {
  if (late) walk_steps<true>(list);
  else walk_steps<false>(list);
}

// (Apart from the walk, so that a frame that only walks pays for nothing more.)
template <bool kLate>
[[gnu::noinline]] void Engine::remake(StepList& list, bool keys) {
  const Scene& s = *scene_;
  Component* const* comps = s.components().data();
  const size_t n = s.components().size();
  const uint64_t v0 = s.structure_version();
  list.at.clear();
  list.run.clear();
  for (size_t i = 0; i < n; ++i)
    if (runs(comps[i], kLate, v0, keys)) {
      list.at.push_back(uint32_t(i));
      list.run.push_back(comps[i]);
    }
  list.made_at[0] = v0;
  list.made_at[1] = s.steps_version();
}

template <bool kLate>
void Engine::walk_steps(StepList& list) {
  Scene& s = *scene_;
  const uint64_t v0 = s.structure_version(), v1 = s.steps_version();
  const bool keys = input_.has_keys();
  if (list.made_at[0] != v0 || list.made_at[1] != v1) remake<kLate>(list, keys);
#ifndef NDEBUG
  // The list names places in the scene's order, each once, in that order.
  const auto& comps = s.components();
  for (size_t k = 0; k < list.at.size(); ++k)
    assert(list.at[k] < comps.size() && list.run[k] == comps[list.at[k]] && (k == 0 || list.at[k - 1] < list.at[k]) &&
           "a step list out of order");
#endif
  // The components themselves beside their places: a frame of a still scene is this loop. (A
  // component lives as long as its scene; a change of its place in the order is a change of the
  // steps version.)
  Component* const* run = list.run.data();
  const size_t n = list.run.size();
  for (size_t k = 0; k < n; ++k) {
    run_step<kLate>(run[k]);
    if (s.structure_version() != v0 || s.steps_version() != v1) return walk_rest<kLate>(s, list.at[k] + 1, keys);
  }
}

bool Engine::may_copy() {
  if (copies_this_frame_ == kMaxCopiesPerFrame)
    log_line("warning: more than " + std::to_string(kMaxCopiesPerFrame) +
             " copies made in one frame; no more are made in it");
  if (copies_this_frame_ >= kMaxCopiesPerFrame) {
    copies_this_frame_ = kMaxCopiesPerFrame + 1;
    return false;
  }
  ++copies_this_frame_;
  return true;
}

void Engine::frame() {
  one_frame();
  // A skipped wait: its frames run now, undrawn, until it is over.
  ahead_ = true;
  while (ahead_left_ > 0 && scene_) {
    --ahead_left_;
    one_frame();
    if (ahead_until_ && ahead_until_()) ahead_left_ = 0;
  }
  ahead_ = false;
  ahead_until_ = nullptr;
}

void Engine::one_frame() {
  if (!scene_) return;
  copies_this_frame_ = 0;
  if (playback_) feed_run();
  else run_.add_frame(time_.real_dt);
  time_.dt = time_.real_dt * time_.scale;
  time_.clock += double(time_.dt);
  ++time_.frame;
  crash_note_frame(time_.frame);

  // 1. input (the keyboard's and the gamepad's held finger moves first)
  router_.frame(*this, time_.real_dt);
  input_.step(clicked_);
  // What waits for a key runs in a frame that has one: the frame's lists are made again.
  if (input_.has_keys() && scene_) scene_->steps_changed();
  for (Object* b : clicked_) run_click(b);
  clicked_.clear();

  // 2. start (a start step may make components: they wait for the next frame)
  start_components();
  // 3. frame steps
  run_steps(frame_steps_, false);
  // 4. timed sequences and repeating calls
  run_routines();
  // 5. physics
  if (time_.dt > 0) physics_->step(time_.dt);
  dispatch_contacts();
  // 6. late steps
  run_steps(late_steps_, true);
  // 7. render
  if (render && !ahead_) render();
  // 8. end of frame
  end_of_frame();
}

void Engine::end_of_frame() {
  for (size_t i = 0; i < destroy_later_.size();) {
    if (time_.clock + kClockEpsilon >= destroy_later_[i].due) {
      destroy(destroy_later_[i].obj, 0);
      destroy_later_[i] = destroy_later_.back();
      destroy_later_.pop_back();
    } else {
      ++i;
    }
  }
  if (!destroy_now_.empty()) {
    for (size_t i = 0; i < destroy_now_.size(); ++i) {
      Object* o = destroy_now_[i];
      finish_destroy(*o);
    }
    // Routines of what went die with it now, not at their next turn: a recycled copy must not
    // inherit them.
    for (auto* list : {&routines_, &new_routines_})
      for (Routine& r : *list)
        if (r.owner && r.owner->removed) r.owner = nullptr;
    for (Object* o : destroy_now_) {
      Object* p = o->parent();
      bool parent_goes = p && !p->exists();
      o->detach_from_parent();
      if (!p) {
        auto& roots = scene_->roots_mut(o);
        roots.erase(std::remove(roots.begin(), roots.end(), o), roots.end());
      }
      if (o->pool && !parent_goes) scene_->recycle(*o);
    }
    destroy_now_.clear();
    destroy_later_.erase(std::remove_if(destroy_later_.begin(), destroy_later_.end(),
                                        [](const DelayedDestroy& d) { return !d.obj->exists(); }),
                         destroy_later_.end());
    scene_->compact_components();
  }
  if (!pending_load_.empty() && !load_waits()) {
    std::string name;
    name.swap(pending_load_);
    load(name);
  }
  progress_.flush();
}

// ---------------------------------------------------------------- camera

Object* main_camera() {
  Scene* s = Engine::current().scene();
  return s ? s->main_camera() : nullptr;
}

}  // namespace pf
