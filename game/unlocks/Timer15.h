// The 20-minute refill countdown. A repeating tick shows the time left as MM:SS and publishes the
// seconds left in `mins3` (a copy taken before the tick subtracts the frame time); while
// openclosesd::sd is 1 the countdown is held at 1200 seconds.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class Timer15 : public Component {
 public:
  static float mins3;  // seconds left as the previous tick left them; 0 or less: run out

  Object* timerText = nullptr;  // where the countdown is shown
  float time = 1200;            // seconds left

  static constexpr float kStart = 1200;
  static constexpr float kPeriod = 0.01667f;

  void start() override;  // StartCoundownTimer
  void UpdateTimer();

 private:
  void show(const char* s);
};

}  // namespace pf
