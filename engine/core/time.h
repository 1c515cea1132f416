// Frame time, the global time scale and the game clock.
#pragma once

namespace pf {

struct Time {
  float real_dt = 1.0f / 60.0f;  // this frame's real delta (clamped to 1/3 s)
  float scale = 1;               // global time scale: 1 running, 0 paused
  float dt = 0;                  // real_dt * scale
  double clock = 0;              // game clock: seconds of game time since the start
  long long frame = 0;           // frames run
};

}  // namespace pf
