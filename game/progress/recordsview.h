// The hub's Records view: what the records of every level add up to (levels won, stars, the best
// points of all levels, the time played), filled in each time `open` shows it; `watch` plays the
// run kept last. And beside it, tilerecords: a level tile that has the focus ring or is held
// down shows that level's records in its page's title line.
#pragma once
#include <string>
#include <vector>

#include "engine/scene/component.h"

namespace pf {

class recordsview : public Component {
 public:
  Object* panel = nullptr;
  Object* won = nullptr;
  Object* stars = nullptr;
  Object* best = nullptr;
  Object* played = nullptr;
  Object* latest = nullptr;  // "Latest record: level N"
  Object* watch = nullptr;

  void update() override;
  void open() { open_asked_ = true; }
  void watchrun() { watch_asked_ = true; }

 private:
  void fill();
  bool open_asked_ = false, watch_asked_ = false;
};

class tilerecords : public Component {
 public:
  std::vector<Object*> tiles;   // level N's tile at N - 1
  std::vector<Object*> titles;  // each page's title line
  int32_t per_page = 35;

  void start() override;
  void update() override;

 private:
  std::vector<std::string> title_texts_;
  Object* showing_ = nullptr;
};

// "Level 7: best 15000, fastest 4.2 s, won at try 3", or "Level 7: not won yet".
std::string level_records_line(int level);

}  // namespace pf
