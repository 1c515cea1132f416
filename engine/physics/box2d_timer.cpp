// Box2D times every phase of every step for its profile (b2World::GetProfile): two clock reads a
// phase, and a phase per island. Nothing in the game reads that profile, and those clock reads
// are a good part of a level's frame. These definitions take the place of the library's timer
// (the library calls it through the dynamic linker; a static link would not pull the library's
// own in): the clock is read only after set_step_timing(true), and then exactly as the library
// reads it; otherwise every phase takes 0 ms.
#include <box2d/b2_timer.h>
#include <sys/time.h>

#include "engine/physics/physics.h"

namespace pf {
namespace {
bool g_step_timing = false;
}
void set_step_timing(bool on) { g_step_timing = on; }
bool step_timing() { return g_step_timing; }
}  // namespace pf

#if defined(__linux__) || defined(__APPLE__)
b2Timer::b2Timer() { Reset(); }

void b2Timer::Reset() {
  if (!pf::g_step_timing) {
    m_start_sec = m_start_usec = 0;
    return;
  }
  timeval t;
  gettimeofday(&t, nullptr);
  m_start_sec = static_cast<unsigned long long>(t.tv_sec);
  m_start_usec = static_cast<unsigned long long>(t.tv_usec);
}

float b2Timer::GetMilliseconds() const {
  if (!pf::g_step_timing) return 0.0f;
  timeval t;
  gettimeofday(&t, nullptr);
  long long sec = static_cast<long long>(t.tv_sec) - static_cast<long long>(m_start_sec);
  long long usec = static_cast<long long>(t.tv_usec) - static_cast<long long>(m_start_usec);
  return 1000.0f * float(sec) + 0.001f * float(usec);
}
#endif
