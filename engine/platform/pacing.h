// When the window's loop runs frames: at most 60 a second, waiting by sleeping (vsync, where the
// display has it, waits inside the present), never by spinning; and once nothing on the screen has
// changed for a while, only when input comes, a timed sequence is due, or at a slow tick (a
// countdown that changes its text once a second still shows it).
#pragma once

namespace pf {

constexpr double kFramePeriod = 1.0 / 60.0;
constexpr int kStillFrames = 30;     // frames without a change before the loop goes idle
constexpr double kIdleTick = 0.1;    // seconds between frames while idle
// A calm screen: for kStillFrames frames no input came and nothing moved, came or went; only
// colours, texts or pictures changed in place (a slow fade, a clock). Its frames come at most
// this often (a fade a quarter as fine is not seen), timed sequences included; once it is still
// as well, at the idle tick.
constexpr double kCalmPeriod = 1.0 / 15.0;

// The start of the next frame, from the start of the last one and the time it ended: one period
// after the last start, or at once when that has passed. A loop more than a period behind starts
// again from now instead of running frames back to back to catch up.
class FramePacer {
 public:
  explicit FramePacer(double period = kFramePeriod) : period_(period) {}
  double next_start(double last_start, double now) const {
    double next = last_start + period_;
    return next < now ? now : next;
  }

 private:
  double period_;
};

// How long the loop waits before the next frame, and whether it waits for input (idle) or sleeps.
struct FrameWait {
  bool idle = false;   // wait for an event, at most `seconds`
  double seconds = 0;  // <= 0: no wait
};

// `still_frames`: frames in a row whose picture did not change; `to_next_frame`: seconds to the
// pacer's next start; `to_timed_change`: seconds (real time) to the next timed sequence (a huge
// value when there is none). `calm_frames`: frames in a row that were calm (or still), and
// `to_calm_frame`: seconds to one kCalmPeriod after the last start; a loop that passes none runs
// calm screens at the full rate (the desktop).
FrameWait frame_wait(int still_frames, double to_next_frame, double to_timed_change, int calm_frames = 0,
                     double to_calm_frame = 0);

}  // namespace pf
