#include "engine/platform/pacing.h"

#include <algorithm>

namespace pf {

FrameWait frame_wait(int still_frames, double to_next_frame, double to_timed_change) {
  FrameWait w;
  if (still_frames < kStillFrames) {
    w.seconds = std::max(0.0, to_next_frame);
    return w;
  }
  // Idle: no sooner than the pacer allows, no later than the tick or the timed sequence.
  w.idle = true;
  w.seconds = std::max(std::max(0.0, to_next_frame), std::min(kIdleTick, to_timed_change));
  return w;
}

}  // namespace pf
