#include "engine/scene/input.h"

#include <algorithm>

namespace pf {

Input::Input() {
  constexpr size_t kRoom = 16;
  touches_.reserve(kRoom);
  events_.reserve(kRoom);
  later_.reserve(kRoom);
  keys_pending_.reserve(kRoom);
  keys_.reserve(kRoom);
  clicks_pending_.reserve(kRoom);
}

void Input::push_touch(int id, TouchPhase phase, Vec2 pos) { events_.push_back({id, phase, pos}); }
void Input::push_key(const std::string& key) { keys_pending_.push_back(key); }
void Input::push_click(Object* button) { clicks_pending_.push_back(button); }

void Input::apply_queue(std::vector<Object*>& clicked) {
  // Touches that ended or were cancelled last frame are gone; the rest stand still unless moved.
  touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                [](const Touch& t) {
                                  return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                }),
                 touches_.end());
  for (auto& t : touches_) t.phase = TouchPhase::Stationary;

  // One phase change per touch per frame, so that a tap (begin and end queued together) is seen
  // as began in one frame and ended in the next. Moves only update the position.
  bool held[16] = {};
  std::vector<Event>& later = later_;
  later.clear();
  for (const Event& e : events_) {
    int slot = e.id & 15;
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == e.id; });
    if (held[slot]) {
      later.push_back(e);
      continue;
    }
    if (e.phase == TouchPhase::Began) {
      if (it == touches_.end()) touches_.push_back({e.id, e.pos, TouchPhase::Began});
      else { it->pos = e.pos; it->phase = TouchPhase::Moved; }
      held[slot] = true;
    } else if (it == touches_.end()) {
      // a move or end of a touch that never began: nothing to do
    } else if (e.phase == TouchPhase::Moved) {
      it->pos = e.pos;
      if (it->phase == TouchPhase::Stationary) it->phase = TouchPhase::Moved;
    } else if (it->phase == TouchPhase::Began) {
      later.push_back(e);  // ends next frame
      held[slot] = true;
    } else {
      it->pos = e.pos;
      it->phase = e.phase;
      held[slot] = true;
    }
  }
  events_.swap(later_);
  std::sort(touches_.begin(), touches_.end(), [](const Touch& a, const Touch& b) { return a.id < b.id; });

  keys_.swap(keys_pending_);
  keys_pending_.clear();
  clicked.swap(clicks_pending_);
  clicks_pending_.clear();
}

void Input::drop_all() {
  touches_.clear();
  events_.clear();
  later_.clear();
  keys_pending_.clear();
  keys_.clear();
  clicks_pending_.clear();
}

void Input::clear() {
  clicks_pending_.clear();
  // A tap whose end is still waiting for the next frame (begun and ended in one frame, as taps in
  // a browser often are) was a press on the old scene: it goes with it, so that the new scene
  // never sees a lift it did not see begin. Touches still held stay.
  events_.erase(std::remove_if(events_.begin(), events_.end(),
                               [&](const Event& e) {
                                 if (e.phase != TouchPhase::Ended && e.phase != TouchPhase::Canceled) return false;
                                 auto it = std::find_if(touches_.begin(), touches_.end(),
                                                        [&](const Touch& t) { return t.id == e.id; });
                                 if (it == touches_.end() || it->phase != TouchPhase::Began) return false;
                                 touches_.erase(it);
                                 return true;
                               }),
                events_.end());
}

bool Input::key_listed(std::string_view key) const {
  for (auto& k : keys_)
    if (k.size() == key.size() && std::equal(k.begin(), k.end(), key.begin(), [](char a, char b) {
          return (a | 0x20) == (b | 0x20);
        }))
      return true;
  return false;
}

}  // namespace pf
