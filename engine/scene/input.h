// Touches, keys and button clicks, as the frame's input step saw them. On desktop mouse button 1
// is touch 0; headless, the console feeds the same queue.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace pf {

class Object;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int id = 0;
  Vec2 pos;  // reference-screen pixels, origin bottom-left
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // Room for the touches, keys and clicks of a busy frame, made once: a first tap or key of a
  // level allocates nothing.
  Input();

  // Queued for the next input step.
  void push_touch(int id, TouchPhase phase, Vec2 pos);
  void push_key(const std::string& key);
  void push_click(Object* button);

  // Applies the queue: ended touches of the last frame go, one phase change per touch id.
  // Returns the buttons clicked, to be run by the engine.
  void step(std::vector<Object*>& clicked) {
    // Nothing held and nothing queued: nothing changes (most frames of play; asked inline).
    if (touches_.empty() && events_.empty() && keys_.empty() && keys_pending_.empty() && clicks_pending_.empty()) {
      clicked.clear();
      return;
    }
    apply_queue(clicked);
  }
  // A scene load drops pending clicks and taps whose end waits for the next frame; held touches
  // stay.
  void clear();
  // Nothing held, nothing queued: a played-back run starts from here.
  void drop_all();

  int touch_count() const { return int(touches_.size()); }
  const Touch& touch(int i) const { return touches_[size_t(i)]; }
  const std::vector<Touch>& touches() const { return touches_; }
  // Case-blind. Asked every frame by some steps, seldom with a key down.
  bool key_down(std::string_view key) const { return !keys_.empty() && key_listed(key); }
  bool has_keys() const { return !keys_.empty(); }

 private:
  void apply_queue(std::vector<Object*>& clicked);
  bool key_listed(std::string_view key) const;
  struct Event {
    int id;
    TouchPhase phase;
    Vec2 pos;
  };
  std::vector<Touch> touches_;
  std::vector<Event> events_, later_;
  std::vector<std::string> keys_pending_, keys_;
  std::vector<Object*> clicks_pending_;
};

}  // namespace pf
