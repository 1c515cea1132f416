// A recorded run of one scene: what the player pressed, frame by frame, with everything else the
// frames depend on (the scene file's identity, the random generator's state, the time scale and
// each frame's real time), so that the same frames can be played again bit for bit.
//
// Its text form is one line of URL-safe characters (letters, digits and ; = * , : ~ . -), so
// that it can be stored as a string and travel in a link:
//
//   pfrun1;s=SCENE;f=FILEID;r=RANDOM;c=SCALE;h=HELD;n=FRAMES;d=DT*COUNT,...;e=EVENTS;x=NOTE
//
// FILEID is 16 hex digits, RANDOM 32, SCALE and each DT a float's 8 hex digits (exact), HELD the
// press keys held as it began (0 to 7); EVENTS are
// comma-separated, each `DELTA:KIND...` with DELTA the frames since the previous event. NOTE is
// free text the game keeps with the run (its result). Names and the note are escaped (~XX).
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/scene/input.h"

namespace pf {

struct RunEvent {
  enum Kind : char { Touch = 'T', KeyDown = 'K', KeyUp = 'U', Pad = 'P', Axis = 'A', PadGone = 'G', FocusLost = 'F' };
  uint32_t frame = 0;  // frames of the scene run before it came
  Kind kind = Touch;
  int id = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 pos;
  bool down = false;
  float value = 0;
  std::string name;  // the key, button or axis; for FocusLost the held touch ids as digits
};

struct RunRecord {
  static constexpr uint32_t kMaxFrames = 60 * 60 * 30;  // half an hour: a longer run is not kept
  std::string scene;
  uint64_t file_id = 0;
  RandomState random{};
  float scale = 1;
  uint32_t frames = 0;
  std::vector<std::pair<uint32_t, uint32_t>> dt;  // (a real frame time's float bits, frames in a row)
  std::vector<RunEvent> events;
  std::string note;
  bool overflow = false;  // it outgrew kMaxFrames and stopped recording
  int held = 0;  // the press keys held as it began (InputRouter::held); -1: more, it cannot be played

  void add_frame(float real_dt) {
    // Most frames take as long as the one before: one more in the same run (asked inline).
    uint32_t b;
    std::memcpy(&b, &real_dt, sizeof b);
    if (!overflow && frames < kMaxFrames && !dt.empty() && dt.back().first == b) {
      ++frames;
      ++dt.back().second;
      return;
    }
    add_other_frame(real_dt);
  }
  void add_other_frame(float real_dt);
  // The real frame time of frame k (0-based), 1/60 past the end.
  float frame_dt(uint32_t k) const;
};

std::string run_text(const RunRecord& r);
// A run sent as a link: the address's fragment "#replay=TEXT" (or "replay=TEXT"), TEXT as
// run_text() writes it. False, with `error`, for a fragment that holds no run or a damaged one.
bool run_from_link(const std::string& fragment, RunRecord& out, std::string& error);
// False, with `error` saying what and where, for text that is not a run of this version.
bool parse_run(const std::string& text, RunRecord& out, std::string& error);
// Where the game keeps the run behind a level's record: for LEVEL as a player names it (a
// number, or the scene's name) the store key, and the scene a playback's way out goes to. The
// game sets the finder; without one, or for a level it does not know, false with `error`.
struct KeptRunPlace {
  std::string key, leave_to;
};
using KeptRunFinder = bool (*)(const std::string& level, KeptRunPlace& out, std::string& error);
void set_kept_run_finder(KeptRunFinder f);
bool find_kept_run(const std::string& level, KeptRunPlace& out, std::string& error);

// The identity of a scene file's bytes (FNV-1a, 64 bits); 0 when it cannot be read.
uint64_t file_identity(const std::string& path);

}  // namespace pf
