// When the window runs frames (the pacer and the idle wait), which renderer it takes, and how
// long the engine can be left alone before a timed sequence is due.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "engine/platform/pacing.h"
#include "engine/platform/renderer_choice.h"
#include "tests/support.h"

namespace pf {
namespace {

// Tables of cases call the pacing and renderer functions with explicit times, counts and names, so
// the timing expectations follow from the numbers in each row and no test has to sleep. The last
// test runs a real engine instead, with a fixed frame time, and reads how far off its next timed
// sequence is. That figure is the same kind of value the frame_wait tables pass as to_timed. Rows
// whose expectation is a named constant follow that constant when it is retuned, while literal
// times such as 0.04 rely on its present size.
constexpr double P = kFramePeriod;

TEST(FramePacer, StartsOnePeriodAfterTheLastStartOrAtOnceWhenLate) {
  struct Case {
    const char* what;
    double last_start, now, next;
  } cases[] = {
      {"a short frame waits out its period", 10.0, 10.002, 10.0 + P},
      {"a frame that took the whole period goes on at once", 10.0, 10.0 + P, 10.0 + P},
      {"a long frame does not wait", 10.0, 10.03, 10.03},
      {"far behind: starts from now, no run of frames to catch up", 10.0, 12.0, 12.0},
  };
  // One pacer serves all the rows, each starting again from 10.0, so a result may depend only on
  // the two arguments. It is the later of last_start + P and now: two seconds behind gives 12.0,
  // not 10.0 + P.
  FramePacer pacer;
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(pacer.next_start(c.last_start, c.now), c.next) << c.what;
}

TEST(FrameWait, SleepsToTheNextFrameAndGoesIdleOnlyWhenNothingChanged) {
  // Far beyond any tick or frame period, so it can't be the shortest wait.
  const double never = 1e30;
  struct Case {
    const char* what;
    int still;
    // Both are seconds from now and may be negative when late; the expected wait is then 0, not a
    // negative sleep.
    double to_next, to_timed;
    bool idle;
    double seconds;
  } cases[] = {
      {"moving: sleeps until the next frame", 0, 0.010, never, false, 0.010},
      {"moving and late: no wait", 3, -0.004, never, false, 0},
      {"still, but not for long yet", kStillFrames - 1, 0.010, never, false, 0.010},
      {"still: waits for input up to the tick", kStillFrames, 0.010, never, true, kIdleTick},
      {"still, a timed sequence due sooner than the tick", kStillFrames + 50, 0.010, 0.04, true, 0.04},
      {"still, a timed sequence due before the next frame: not sooner than the pacer", kStillFrames, 0.010,
       0.001, true, 0.010},
      {"still and late, a timed sequence due now", kStillFrames, -0.003, 0, true, 0},
  };
  for (const Case& c : cases) {
    // The calm arguments are left out here. An idle wait is the smaller of the tick and to_timed,
    // but at least to_next: with 0.001 to the sequence and 0.010 to the frame it is 0.010.
    FrameWait w = frame_wait(c.still, c.to_next, c.to_timed);
    EXPECT_EQ(w.idle, c.idle) << c.what;
    EXPECT_DOUBLE_EQ(w.seconds, c.seconds) << c.what;
  }
}

// A calm screen (a slow fade, nothing moving, no input) runs at the calm rate, never sooner than
// the pacer; a timed sequence due sooner waits for the calm frame (a countdown that asks for
// every frame must not keep the screen at the full rate); a still one idles to the tick.
TEST(FrameWait, CalmScreensRunAtTheCalmRate) {
  // The calm frame is due 2 ms short of a full calm period, which keeps c distinct from
  // kCalmPeriod itself.
  const double never = 1e30, c = kCalmPeriod - 0.002;
  struct Case {
    const char* what;
    // Two separate counts: a slow fade keeps still at 0 while calm grows. When both reach
    // kStillFrames, the still rule decides.
    int still, calm;
    double to_next, to_timed, to_calm;
    bool idle;
    double seconds;
  } cases[] = {
      {"calm, but not for long yet: full rate", 0, kStillFrames - 1, 0.010, never, c, false, 0.010},
      {"calm: waits for input up to the calm frame", 0, kStillFrames, 0.010, never, c, true, c},
      {"calm, a sequence due every frame waits for the calm frame", 0, kStillFrames + 9, 0.010, 0.001, c, true, c},
      {"calm, a sequence due later: the calm frame first", 0, kStillFrames, 0.010, 0.5, c, true, c},
      {"calm, the calm frame sooner than the pacer allows", 0, kStillFrames, 0.010, never, 0.004, true, 0.010},
      {"still as well: the idle tick", kStillFrames, kStillFrames + 5, 0.010, never, c, true, kIdleTick},
      {"still, a sequence due before the tick", kStillFrames, kStillFrames, 0.010, 0.08, c, true, 0.08},
      {"still, a sequence due every frame: the calm frame", kStillFrames, kStillFrames, 0.010, 0.001, c, true, c},
  };
  for (const Case& k : cases) {
    // For a still screen to_calm is a floor under the timed sequence: 0.08 is kept, but 0.001 is
    // raised to c. A screen that is only calm waits for to_calm whatever the sequence says, and
    // to_next is the floor for both.
    FrameWait w = frame_wait(k.still, k.to_next, k.to_timed, k.calm, k.to_calm);
    EXPECT_EQ(w.idle, k.idle) << k.what;
    EXPECT_DOUBLE_EQ(w.seconds, k.seconds) << k.what;
  }
}

TEST(RendererChoice, NamesAndWhatAutoTakes) {
  RendererChoice got;
  for (const char* name : {"auto", "software", "accelerated"}) {
    // Stops the test on failure, since got may not have been set and the next line reads it.
    ASSERT_TRUE(parse_renderer_choice(name, got)) << name;
    EXPECT_STREQ(renderer_choice_name(got), name);
  }
  // Names must match exactly: case, a shortened form and a trailing space each make one invalid.
  for (const char* bad : {"", "Software", "gl", "soft", "accelerated "}) EXPECT_FALSE(parse_renderer_choice(bad, got)) << bad;

  struct Gl {
    const char* name;
    // The AMD row also contains "LLVM", so that word alone must not mark a renderer as running on
    // the CPU. An empty name counts as not CPU.
    bool cpu;
  } gls[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"SwiftShader Device (Subzero)", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
      {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
      {"", false},
  };
  for (const Gl& g : gls) EXPECT_EQ(cpu_gl_renderer(g.name), g.cpu) << g.name;

  struct Guess {
    // Null stands for an unset variable. An empty value and "0" give the same result as unset,
    // while "1" and "true" force software even with a GPU.
    const char* env;
    bool gpu;
    RendererChoice want;
  } guesses[] = {
      {nullptr, true, RendererChoice::Accelerated},
      {nullptr, false, RendererChoice::Software},
      {"1", true, RendererChoice::Software},
      {"true", true, RendererChoice::Software},
      {"0", true, RendererChoice::Accelerated},
      {"", true, RendererChoice::Accelerated},
  };
  for (const Guess& g : guesses)
    EXPECT_EQ(auto_guess(g.env, g.gpu), g.want) << (g.env ? g.env : "(unset)") << " gpu " << g.gpu;
}

TEST(RendererChoice, AGpuIsARenderNodeOrACard) {
  test::TempDir dir("pinfall_dri");
  // The checks build on one directory, so their order matters: a missing path, an empty directory,
  // an unrelated entry, then a render node beside it.
  EXPECT_FALSE(gpu_device_present(dir.file("none")));
  EXPECT_FALSE(gpu_device_present(dir.path.string()));
  // The temporary stream creates an empty file and closes it at the end of the statement. A plain
  // file is enough because the entry's name decides.
  std::ofstream(dir.file("by-path"));
  EXPECT_FALSE(gpu_device_present(dir.path.string()));
  std::ofstream(dir.file("renderD128"));
  EXPECT_TRUE(gpu_device_present(dir.path.string()));
}

// ---------------------------------------------------------------- the engine's timed changes

struct Waits : Component {
  void start() override {
    // The callback is empty because only the pending wait matters to the test.
    after(2.0f, [] {});
  }
};
// Lets the scene text below create the component by its type name.
PF_REGISTER(Waits, nullptr);

class TimedChange : public test::EngineTest {};

TEST_F(TimedChange, IsTheNextTimedSequenceInRealTime) {
  open(R"({"objects": [{"name": "idle"}]})");
  engine->frame();
  // Compares with a large threshold, so the exact value used for "nothing due" is free to change.
  EXPECT_GE(engine->seconds_to_timed_change(), 1e20) << "nothing is waiting";
  open(R"({"objects": [{"name": "w", "components": [{"type": "Waits"}]}]})");
  // Set before the first frame, so each later frame takes exactly 0.25 s off the wait.
  engine->set_real_dt(0.25f);
  engine->frame();  // starts: due 2 s from the clock of this frame
  EXPECT_NEAR(engine->seconds_to_timed_change(), 2.0, 1e-6);
  engine->frame();
  // One more frame has passed: 2.0 - 0.25.
  EXPECT_NEAR(engine->seconds_to_timed_change(), 1.75, 1e-6);
  set_time_scale(0.5f);  // game time runs at half speed: twice as long in real time
  // No frame runs between the scale change and this call, so the scale is applied when asked: 1.75
  // / 0.5 = 3.5.
  EXPECT_NEAR(engine->seconds_to_timed_change(), 3.5, 1e-6);
  set_time_scale(0);  // paused: never
  // A zero scale must give the "nothing due" value, although the sequence is still pending.
  EXPECT_GE(engine->seconds_to_timed_change(), 1e20);
}

}  // namespace
}  // namespace pf
