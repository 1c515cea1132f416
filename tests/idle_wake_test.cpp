// The game's components that go idle (the frame skips them until something reaches them) wake
// for everything they read: each is left until it is idle, then reached the way the game reaches
// it, and must act; then left idle again and reached once more.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/console/console.h"
#include "engine/engine.h"
#include "engine/scene/component.h"
#include "tests/console_script.h"
#include "tests/support.h"

namespace pf {
namespace {

struct Case {
  const char* name;
  const char* setup;                // opens the scene and leaves the component time to go idle
  const char* type;                 // the component, as TYPE or TYPE#K
  std::vector<const char*> pokes;   // each: what reaches it, and what it must then have done
};

const Case kCases[] = {
    {"the pause panel: its buttons", "load level1\nframes 30", "menu",
     {"call menu pause\nframes 1\nget menu.panel.active\n#= true",
      "call menu play\nframes 1\nget menu.panel.active\n#= false"}},
    {"the music switch: its button", "load level1\nframes 30", "Uimanagertolvistar",
     {"call Uimanagertolvistar musicbtnon1\nframes 1\nvolume\n#= 0",
      "call Uimanagertolvistar musicbtnon1\nframes 1\nvolume\n#= 0.5"}},
    {"the effects switch: its button", "load level1\nframes 30", "effectsswitch",
     {"call effectsswitch toggle\nframes 1\nstore get int effects_off\n#= 1",
      "call effectsswitch toggle\nframes 1\nstore get int effects_off\n#= 0"}},
    {"the peg flash: a hit, each time", "load level1\nframes 30", "pegflash",
     {"contact pegflash collision ball\nframes 3\nget pegflash.self.scale\n#= [1.30333328, 1.30333328, 1.30333328]",
      "contact pegflash collision ball\nframes 3\nget pegflash.self.scale\n#= [1.30333328, 1.30333328, 1.30333328]"}},
    {"the completion key: a key", "load level1\nframes 30", "levels_controller",
     {"key D\nframes 1\nscene\n#= \"main_level\""}},
    {"the end panel's pause: an end panel shown", "load level1\nframes 30", "endpause",
     {"set endpause.winner.active true\nframes 1\nget endpause.pausebtn.active\n#= false"}},
    {"the stars kept: the win panel shown by the scoreboard", "load level1\nframes 30", "levelstars",
     {"set UIManager.score 500\nset UIManager.sa 2\nframes 2\nstore get int stars1\n#= 1"}},
    {"the locked level's note: a tap on its cover, each time",
     "load main_level\nframes 2\nclick Canvas/Main/Chapter1\nframes 30", "lockednote#4",
     {"click Canvas/Main/Page1/Level5/Lock\nframes 2\nget lockednote#4.note.active\n#= true\n"
      "frames 200\nget lockednote#4.note.active\n#= false",
      "click Canvas/Main/Page1/Level5/Lock\nframes 2\nget lockednote#4.note.active\n#= true"}},
    // (Open, it stays awake to show the settings as they change; closed, it goes idle.)
    {"the settings view: opened, each time", "load main_level\nframes 30", "settingsview",
     {"call settingsview open\nframes 1\nget settingsview.panel.active\n#= true\n"
      "call settingsview close\nframes 1\nget settingsview.panel.active\n#= false",
      "call settingsview open\nframes 1\nget settingsview.panel.active\n#= true\ncall settingsview close"}},
};

class IdleWake : public test::EngineTest {
 protected:
  // The component named as the console names it, TYPE or TYPE#K.
  Component* find(const std::string& which) {
    size_t hash = which.find('#');
    std::string type = which.substr(0, hash);
    int k = hash == std::string::npos ? 0 : std::stoi(which.substr(hash + 1));
    return engine->scene() ? engine->scene()->first_component(type, k) : nullptr;
  }
};

TEST_F(IdleWake, EveryIdleComponentWakesForWhatItReads) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fresh();
    Console con(*engine);
    test::run_script(con, c.setup);
    for (const char* poke : c.pokes) {
      Component* comp = find(c.type);
      ASSERT_NE(comp, nullptr) << c.type;
      // Idle, or the poke would prove nothing.
      EXPECT_NE(comp->idle_mode, Component::kAwake) << c.type << " is not idle before it is reached";
      test::run_script(con, poke);
      test::run_script(con, "frames 30");
    }
  }
}

}  // namespace
}  // namespace pf
