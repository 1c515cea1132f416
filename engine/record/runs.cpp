// Recorded runs: every scene's presses are recorded from the moment it opens; a recorded run
// plays back on a copy of the progress, the class-wide variables put back when its scene goes.
#include <algorithm>

#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/scene/registry.h"

namespace pf {

namespace {

// Puts every class-wide variable back to the value it holds now.
std::vector<std::function<void()>> save_statics() {
  // Each closure holds a variable's address and a copy of its value; nothing is written until
  // runs_scene_opened() calls them at the next scene.
  std::vector<std::function<void()>> back;
  for (const auto& [name, t] : Registry::get().types())
    for (const StaticInfo& g : t->statics) {
      void* a = g.addr;
      switch (g.kind) {
        case Kind::Bool: back.push_back([a, v = *static_cast<bool*>(a)] { *static_cast<bool*>(a) = v; }); break;
        case Kind::Int: back.push_back([a, v = *static_cast<int32_t*>(a)] { *static_cast<int32_t*>(a) = v; }); break;
        case Kind::Float: back.push_back([a, v = *static_cast<float*>(a)] { *static_cast<float*>(a) = v; }); break;
        case Kind::String:
          back.push_back([a, v = *static_cast<std::string*>(a)] { *static_cast<std::string*>(a) = v; });
          break;
        default: break;  // objects and pictures belong to a scene: none is class-wide
      }
    }
  return back;
}

// Only a new press ends a playback: a finger going down, a back key, or the pad's b. Releases,
// moves and axes do not, so letting go of the press that started the run cannot end it.
bool leaves_playback(const RunEvent& e) {
  if (e.kind == RunEvent::Touch) return e.phase == TouchPhase::Began;
  if (e.kind == RunEvent::KeyDown) return InputRouter::is_back_key(e.name);
  if (e.kind == RunEvent::Pad) return e.down && same_key_name(e.name, "b");
  return false;
}

}  // namespace

bool Engine::play_run(const RunRecord& r, const std::string& leave_to, bool now, std::string* error) {
  std::string file = find_scene_file(r.scene);
  auto refuse = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (file.empty()) return refuse("no scene '" + r.scene + "' to play the run in");
  if (file_identity(file) != r.file_id)
    return refuse("the run was recorded on another version of " + r.scene + " (its scene file differs): not played");
  // Left for runs_scene_opened(), which takes it once the scene is open. When `now` is false, true
  // means just that the load was asked for, not that it worked.
  pending_run_ = std::make_unique<RunRecord>(r);
  playback_leave_to_ = leave_to;
  if (!now) {
    request_load(r.scene);
    return true;
  }
  std::string why;
  if (!load(r.scene, &why)) {
    // Otherwise a later opening of the same scene would start this run unasked.
    pending_run_.reset();
    return refuse(why);
  }
  return true;
}

bool Engine::run_played_out() const { return playback_ && time_.frame - run_start_ >= (long long)playback_->frames; }

// The scene is open (its objects not awake yet): the run that ended goes, the next begins.
void Engine::runs_scene_opened(const std::string& file) {
  // The old run is undone before the next begins: if one run follows another, save_statics() below
  // must copy the restored values, not those the first run left. store_ goes back to progress_
  // before the copy it points to is destroyed.
  if (playback_) {
    for (auto& put_back : playback_statics_) put_back();
    playback_statics_.clear();
    playback_.reset();
    store_ = &progress_;
    playback_store_.reset();
  }
  run_start_ = time_.frame;
  // Moved out first, so whichever scene opens next uses the run up: if it is another scene, the
  // run is dropped.
  std::unique_ptr<RunRecord> pending = std::move(pending_run_);
  if (pending && pending->scene == scene_->name()) {
    playback_statics_ = save_statics();
    playback_store_ = std::make_unique<Store>();
    for (const StoreEntry& e : progress_.entries()) {
      const StoreValue& v = e.value;
      if (v.type == StoreType::Int) playback_store_->set_int(e.key, v.i);
      else if (v.type == StoreType::Float) playback_store_->set_float(e.key, v.f);
      else playback_store_->set_string(e.key, v.s);
    }
    store_ = playback_store_.get();
    router_.forget_held(input_, pending->held);
    random_restore(pending->random);
    time_.scale = pending->scale;
    playback_ = std::move(pending);
    playback_next_ = 0;
    run_ = *playback_;
    return;
  }
  run_ = RunRecord{};
  run_.scene = scene_->name();
  run_.file_id = file.empty() ? 0 : file_identity(file);
  // The state a playback needs to start alike; the branch above restores these same values.
  run_.random = random_state();
  run_.scale = time_.scale;
  run_.held = router_.held(input_);
  run_.dt.reserve(1024);
  run_.events.reserve(256);
}

// True lets the input through, false swallows it. feeding_ marks replayed events, which must get
// through and are not recorded again; live input is swallowed during a playback.
bool Engine::pass_input(const RunEvent& e) {
  if (feeding_) return true;
  if (playback_) {
    if (leaves_playback(e) && !playback_leave_to_.empty()) request_load(playback_leave_to_);
    return false;
  }
  if (!run_.overflow && scene_) {
    run_.events.push_back(e);
    // Counted from the scene's opening: with run_start_ at 1000, a press in frame 1042 is stored
    // as 42, which feed_run() compares with its own k.
    run_.events.back().frame = uint32_t(time_.frame - run_start_);
  }
  return true;
}

// Before a played-back frame: its recorded frame time and the presses that came before it.
void Engine::feed_run() {
  long long k = time_.frame - run_start_;
  if (k >= (long long)playback_->frames) return;  // played out: the scene goes on by itself
  time_.real_dt = playback_->frame_dt(uint32_t(k));
  feeding_ = true;
  const auto& ev = playback_->events;
  while (playback_next_ < ev.size() && ev[playback_next_].frame <= k) apply_run_event(ev[playback_next_++]);
  feeding_ = false;
}

void Engine::apply_run_event(const RunEvent& e) {
  switch (e.kind) {
    case RunEvent::Touch: router_.touch(*this, e.id, e.phase, e.pos); break;
    case RunEvent::KeyDown: router_.key(*this, e.name); break;
    case RunEvent::KeyUp: router_.key_up(*this, e.name); break;
    case RunEvent::Pad: router_.pad_button(*this, e.name, e.down); break;
    case RunEvent::Axis: router_.pad_axis(*this, e.name, e.value); break;
    case RunEvent::PadGone: router_.pad_gone(*this); break;
    case RunEvent::FocusLost: {
      std::vector<int> held;
      // Each character is one held id: "02" gives 0 and 2.
      for (char c : e.name) held.push_back(c - '0');
      router_.focus_lost(*this, held);
      break;
    }
  }
}

void Engine::run_ahead(int frames, std::function<bool()> until) {
  // A second request does not shorten the first: 30 left and 10 asked stays 30. The condition,
  // though, is replaced.
  ahead_left_ = std::max(ahead_left_, frames);
  ahead_until_ = std::move(until);
}

}  // namespace pf
