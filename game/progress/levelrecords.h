// A level's records, kept beside its stars: the most points one won attempt gained ("bestN", on
// levels that score), the fewest seconds from the ball's release to the win ("fastestN"), the
// attempts until the first win ("triesN"), and the recorded run behind the latest record that
// fell ("runN"), which `watch` plays back. When the level is won, `record` on the win panel says
// which record fell ("Fastest: 4.2 s, a new record"); `watching` shows while a run plays back.
//
// `points`, `end_frame`, `seconds` and `outcome` (1 won, -1 lost, 0 playing) describe the attempt
// as it ended: a played-back run ends with the same ones as the attempt it recorded.
#pragma once
#include <string>

#include "engine/scene/component.h"

namespace pf {

// Plays the run kept for level n (1..105) from the end of this frame, leaving for the hub; false,
// with `error`, when none is kept or it cannot be played (the level's file changed).
bool watch_kept_run(int n, std::string& error);
// Seconds as the records show them: to a tenth, in the player's number form ("4.2").
std::string record_seconds(float s);

class levelrecords : public Component {
 public:
  int32_t level = 0;
  bool scores = false;  // a level with pegs: its points count
  Object* ball = nullptr;
  Object* record = nullptr;
  Object* watch = nullptr;
  Object* watching = nullptr;

  float points = 0;
  int32_t end_frame = 0;
  float seconds = 0;
  int32_t outcome = 0;

  void start() override;
  void update() override;
  void watchrun() { watch_asked_ = true; }

 private:
  void released();
  void won();
  void show_record(bool fell_best, bool fell_fastest);
  void play_kept_run();
  void count_played(bool all);
  float start_score_ = 0;
  float start_banked_ = 0;     // the store's banked score as the level opened
  float start_highscore_ = 0;  // and its best
  double release_clock_ = -1;
  double counted_clock_ = 0;  // time played is in the store up to this clock
  bool watch_asked_ = false;
};

}  // namespace pf
