// A fresh engine (as test::EngineTest) with an offscreen renderer the size of the reference
// screen, for the tests that look at the pixels a scene draws.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/letterbox.h"
#include "engine/render/render.h"
#include "tests/support.h"

namespace pf::test {

class OffscreenTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::string err;
    renderer = Renderer::offscreen(kRefW, kRefH, &err);
    ASSERT_TRUE(renderer) << err;
  }
  std::unique_ptr<Renderer> renderer;
};

}  // namespace pf::test
