#include "engine/platform/pacing.h"

#include <algorithm>

namespace pf {

FrameWait frame_wait(int still_frames, double to_next_frame, double to_timed_change, int calm_frames,
                     double to_calm_frame) {
  FrameWait w;
  if (calm_frames >= kStillFrames) {
    // Calm (or still as well): input comes at once; a timed sequence due sooner than the calm
    // frame waits for it (nothing moves meanwhile: a clock that asks for every frame still reads
    // right); a still screen waits for the idle tick or a later sequence.
    w.idle = true;
    double timed = std::max(to_timed_change, to_calm_frame);
    double most = still_frames >= kStillFrames ? kIdleTick : to_calm_frame;
    w.seconds = std::max(std::max(0.0, to_next_frame), std::min(most, timed));
    return w;
  }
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
