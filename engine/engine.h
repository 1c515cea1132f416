// The engine: one scene at a time and the frame that runs it. Components reach the engine's
// services through the free functions at the end of this header.
#pragma once
#include <cassert>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/input/runrecord.h"
#include "engine/scene/input.h"
#include "engine/input/router.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene.h"
#include "engine/store/store.h"
#include "engine/core/time.h"

namespace pf {

class Renderer;
class Services;

class Engine final : public SceneOwner, public InputTarget {
 public:
  explicit Engine(Store& store);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine the components talk to (the last one made). Asked many times a frame: inline.
  static Engine& current() { return *current_; }
  static bool exists() { return current_ != nullptr; }

  // Opens scene NAME (a name under the scene folders, or a file path) now, replacing the current
  // scene; on failure the current scene stays and `error` says why.
  bool load(const std::string& name, std::string* error = nullptr);
  // Opens an already built scene now (tests and tools build scenes from text).
  void open(std::unique_ptr<Scene> s) { replace_scene(std::move(s)); }
  // Asks for a load at the end of this frame; the last request of a frame wins.
  void request_load(const std::string& name);
  const std::string& pending_load() const { return pending_load_; }
  // A platform whose data comes in parts (a page fetches a chapter's levels when they are first
  // needed) says which scenes are on their way. A requested load of one waits, frame after frame,
  // until its file is there, the current scene going on meanwhile; a later request replaces it.
  std::function<bool(const std::string& name)> scene_on_its_way;
  // Whether scene NAME can be opened: its file is there, or it is on its way.
  bool scene_available(const std::string& name) const;
  // Whether the requested load waits for its scene's data.
  bool load_waits() const;

  // One frame: input, start, update, timed sequences, physics, late update, render, end of frame.
  void frame();
  // The real frame time of the next frames (clamped to 1/3 s).
  void set_real_dt(float dt);

  Scene* scene() const override { return scene_.get(); }
  // The name of the scene that the current one replaced ("" for the first).
  const std::string& previous_scene() const { return previous_scene_; }
  Time& time() { return time_; }
  Input& input() override { return input_; }
  // Presses from the player (window, screenshot, console) go through here to buttons, panels,
  // the advert or the field; Input holds what the field sees.
  InputRouter& router() { return router_; }
  // The store components use: the progress store, or while a recorded run plays back a copy of
  // it that is dropped with the run's scene (a replay changes no progress).
  Store& store() { return *store_; }
  Store& progress_store() { return progress_; }
  Physics& physics() { return *physics_; }
  Audio& audio() { return *audio_; }
  void set_audio(std::unique_ptr<Audio> a);
  float volume() const { return volume_; }
  void set_volume(float v);
  // Sound effects (sound objects, click sounds) at this volume under the global one; at 0 none
  // is played. The scene's music is not an effect.
  float effects_volume() const { return effects_volume_; }
  void set_effects_volume(float v);
  Services& services();
  AdService& ads() override;
  void set_services(std::unique_ptr<Services> s);

  // Rendering, when there is a window or a screenshot to make; headless there is none.
  std::function<void()> render;
  // Screen size in pixels used by cameras (the reference 720 x 1280 unless a renderer says more).
  int screen_w = 720, screen_h = 1280;

  // Nobody sees these frames (the playtest's bots play them): what only the eye gets from a
  // frame may be left out, nothing that decides play.
  bool unseen = false;

  bool quit_requested = false;
  void request_quit();

  // Real seconds until the next timed sequence, repeating call or delayed destruction is due (a
  // huge number when there is none, or while the game is paused): the window may sleep till then.
  double seconds_to_timed_change() const;

  // Timed sequences and repeating calls.
  void schedule(Component* owner, float delay, float period, bool repeating, std::function<void()> fn);
  void destroy(Object* o, float delay = 0);

  // --- recorded runs (engine/record/runs.cpp) ---
  // What the player pressed since the current scene opened, and what else its frames depend on.
  const RunRecord& run() const { return run_; }
  // Plays `r` back: its scene opens at the end of this frame (at once when `now`, between
  // frames), fed the recorded presses and frame times; progress and the class-wide variables
  // are set aside and come back as they were when the scene is left. Live presses do nothing
  // then, except that a press on the screen, Escape or the gamepad's B load `leave_to`. False,
  // with `error`, when the scene's file is missing or not the one the run was recorded with.
  bool play_run(const RunRecord& r, const std::string& leave_to, bool now, std::string* error);
  // A played-back run's scene is on; `run_played_out`: all of its recorded frames have run.
  bool playing_run() const { return playback_ != nullptr; }
  bool run_played_out() const;
  // Frames run since the current scene opened.
  long long scene_frames() const { return time_.frame - run_start_; }
  // Called by the router with each press from outside: records it, or (while a run plays back)
  // turns it away; true when it goes on to the scene.
  bool pass_input(const RunEvent& e) override;
  // Runs up to `frames` more frames right after this one, without drawing them, stopping after
  // the first one at whose end `until` holds (a wait whose end is certain, skipped).
  void run_ahead(int frames, std::function<bool()> until);

  // A contact begin delivered in the next physics phase (the console's `contact`).
  void inject_contact(Object* target, bool trigger, const std::string& tag);

  // Whether one more copy (of a template or an object) may be made in this frame: at most
  // kMaxCopiesPerFrame, so that copies that make copies as they wake cannot keep a frame from
  // ending. Past it, false with a warning (once a frame).
  bool may_copy() override;
  static constexpr int kMaxCopiesPerFrame = 1000;

  // What the running scene tells its owner (SceneOwner).
  void object_activated(Object& o) override;
  void object_deactivated(Object& o) override;
  void material_changed(const Material& m) override { physics_->material_changed(m); }
  void body_moved(Object& o) override {
    assert(scene_ && &o.scene() == scene_.get() && "a body of a scene this engine does not run");
    physics_->note_moved(o);
  }

 private:
  static inline Engine* current_ = nullptr;
  struct Routine {
    Component* owner;
    double due;
    float period;
    bool repeating;
    long long last_frame;
    std::function<void()> fn;
  };
  // The components with a frame step (or a late step) to run, by place in the scene's order, as
  // they were when the scene's versions last read `made_at`.
  struct StepList {
    std::vector<uint32_t> at;     // places in the scene's order
    std::vector<Component*> run;  // the components at them
    uint64_t made_at[2] = {~0ull, ~0ull};
  };
  void start_components();
  void run_steps(StepList& list, bool late);
  template <bool kLate>
  void walk_steps(StepList& list);
  template <bool kLate>
  void remake(StepList& list, bool keys);
  [[gnu::noinline]] void start_waiting();
  [[gnu::noinline]] void deliver_contacts();
  void run_routines();
  void dispatch_contacts();
  void end_of_frame();
  void finish_destroy(Object& o);
  void run_click(Object* button);
  void awake_tree(Object& o);
  void replace_scene(std::unique_ptr<Scene> s);
  void one_frame();
  // engine/record/runs.cpp: the run of the scene that opens (recorded, or played back), and each frame's part.
  void runs_scene_opened(const std::string& file);
  void feed_run();
  void apply_run_event(const RunEvent& e);

  Store& progress_;
  Store* store_;
  std::unique_ptr<Store> playback_store_;
  RunRecord run_;
  long long run_start_ = 0;  // time_.frame when the scene opened
  std::unique_ptr<RunRecord> pending_run_, playback_;
  std::string playback_leave_to_;
  size_t playback_next_ = 0;  // the next event to feed
  bool feeding_ = false;
  std::vector<std::function<void()>> playback_statics_;  // puts the class-wide variables back
  std::string opened_file_;  // the file of the scene being opened by load()
  int ahead_left_ = 0;
  bool ahead_ = false;
  std::function<bool()> ahead_until_;
  Time time_;
  Input input_;
  InputRouter router_;
  std::unique_ptr<Physics> physics_;
  std::unique_ptr<Audio> audio_;
  std::unique_ptr<Services> services_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<Scene> old_scene_;
  StepList frame_steps_, late_steps_;
  // What the start step saw last: nothing to start stays so until one of these changes.
  uint64_t started_at_[2] = {~0ull, ~0ull};
  size_t started_waiting_ = 0;
  int copies_this_frame_ = 0;
  std::vector<Routine> routines_;
  std::vector<Routine> new_routines_;
  bool running_routines_ = false;
  std::vector<Object*> destroy_now_;
  struct DelayedDestroy {
    Object* obj;
    double due;
  };
  std::vector<DelayedDestroy> destroy_later_;
  std::vector<Object*> clicked_;
  // run_click's copies of a button's operations and handlers (it is never re-entered: clicks made
  // inside a click wait for the next frame).
  std::vector<std::pair<std::string, std::string>> click_ops_;
  std::vector<std::function<void()>> click_handlers_;
  struct Injected {
    Object* target;
    bool trigger;
    std::string tag;
  };
  std::vector<Injected> injected_, injecting_;
  std::vector<std::unique_ptr<Object>> synthetic_;
  // awake_tree's copies of the lists it walks (awake may change them), each call's on top of its
  // caller's: kept, so that a recycled copy wakes without allocating. Putting objects to sleep
  // walks its tree on the children's list the same way.
  std::vector<Component*> waking_components_;
  std::vector<Object*> waking_children_;
  std::string pending_load_;
  std::string previous_scene_;
  float volume_ = 1;
  float effects_volume_ = 1;
};

// --- what components use ---
inline Engine& engine() { return Engine::current(); }
inline float frame_time() { return engine().time().dt; }
inline float time_scale() { return engine().time().scale; }
inline void set_time_scale(float s) { engine().time().scale = s; }
inline float game_clock() { return float(engine().time().clock); }
inline Store& store() { return engine().store(); }
inline void load_scene(const std::string& name) { engine().request_load(name); }
inline const std::string& previous_scene() { return engine().previous_scene(); }
inline void destroy(Object* o, float delay = 0) { engine().destroy(o, delay); }
inline Input& input() { return engine().input(); }
inline int touch_count() { return engine().input().touch_count(); }
inline const Touch& touch(int i) { return engine().input().touch(i); }
inline bool key_down(std::string_view k) { return engine().input().key_down(k); }
inline float volume() { return engine().volume(); }
inline void set_volume(float v) { engine().set_volume(v); }
inline void set_effects_volume(float v) { engine().set_effects_volume(v); }
inline void quit() { engine().request_quit(); }
inline int screen_height() { return engine().screen_h; }
inline int screen_width() { return engine().screen_w; }
// Copies of a template or of an object, made in the running scene (nullptr when none runs).
inline Object* instantiate(const Template& t, Vec3 pos, Quat rot, Object* parent = nullptr) {
  Scene* s = engine().scene();
  return s ? s->instantiate(t, pos, rot, parent) : nullptr;
}
inline Object* clone(const Object& src, Vec3 pos, Quat rot, Object* parent = nullptr) {
  Scene* s = engine().scene();
  return s ? s->clone(src, pos, rot, parent) : nullptr;
}
// A body switched between kinematic and dynamic keeps its position and velocity.
// (Asked every frame by the balls, mostly of a body already so: that answer is inline.)
inline void set_kinematic(Object& o, bool kinematic) {
  if (o.body && o.body->type == (kinematic ? BodyType::Kinematic : BodyType::Dynamic)) return;
  engine().physics().set_kinematic(o, kinematic);
}

// The scene's main camera (the first object with a camera) and its projection; screen points are
// pixels with the origin at the bottom-left.
// (Asked every frame by the follow camera and the pop-ups: inline.)
Object* main_camera();
inline Vec2 world_to_screen(const Object& cam, Vec3 w) {
  const Engine& e = Engine::current();
  float size = camera_size(cam);
  float W = float(e.screen_w), H = float(e.screen_h);
  float half_w = size * W / H;
  Vec3 c = cam.position();
  return {(w.x - c.x) / half_w * (W * 0.5f) + W * 0.5f, (w.y - c.y) / size * (H * 0.5f) + H * 0.5f};
}

inline Vec3 screen_to_world(const Object& cam, Vec2 p, float depth = 0) {
  const Engine& e = Engine::current();
  float size = camera_size(cam);
  float W = float(e.screen_w), H = float(e.screen_h);
  float half_w = size * W / H;
  Vec3 c = cam.position();
  return {c.x + (p.x - W * 0.5f) / (W * 0.5f) * half_w, c.y + (p.y - H * 0.5f) / (H * 0.5f) * size, depth};
}

}  // namespace pf
