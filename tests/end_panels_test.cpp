// The end-of-level panels as the player sees them: nothing of the field shows through them.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/ui.h"
#include "game/play/UIManager.h"
#include "tests/offscreen.h"

namespace pf {
namespace {

class EndPanels : public test::OffscreenTest {
 protected:
  // Pixels of the panel's inner body (clear of its rounded corners and edge), one in every 3.
  std::string inner(const Object& panel) {
    renderer->draw(*engine->scene());
    renderer->draw(*engine->scene());
    UiRect r = ui_rect(panel);
    std::string px;
    for (int y = int(r.cy - r.h / 2 + 90); y < int(r.cy + r.h / 2 - 70); y += 3)
      for (int x = int(r.cx - r.w / 2 + 70); x < int(r.cx + r.w / 2 - 70); x += 3) {
        uint8_t c[4] = {};
        renderer->read_pixel(x, kRefH - 1 - y, c);
        px.append(reinterpret_cast<char*>(c), 3);
      }
    return px;
  }
};

TEST_F(EndPanels, PinsDoNotShowThroughEitherPanel) {
  struct Case {
    const char* level;
    int sa;
    const char* panel;
  } cases[] = {{"level1", 2, "Canvas/winner"}, {"level1", 0, "Canvas/gameover"}, {"level80", 2, "Canvas/winner"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.level) + " " + c.panel);
    ASSERT_TRUE(engine->load(c.level));
    frames(1);
    UIManager::sa = c.sa;
    frames(2);
    Object& panel = obj(c.panel);
    ASSERT_TRUE(panel.active());
    std::string with_pins = inner(panel);
    for (const char* field : {"Pins", "Pegs", "Props"})
      if (Object* o = engine->scene()->find(field)) o->set_active(false);
    std::string without = inner(panel);
    ASSERT_EQ(with_pins.size(), without.size());
    size_t differ = 0;
    for (size_t i = 0; i < with_pins.size(); i += 3) differ += with_pins.compare(i, 3, without, i, 3) != 0;
    EXPECT_EQ(differ, 0u) << "of " << with_pins.size() / 3 << " pixels inside the panel";
  }
}

}  // namespace
}  // namespace pf
