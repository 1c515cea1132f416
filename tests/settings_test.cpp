// The player's settings (their file, the console) and the language: catalogues read from .mo
// bytes, the language picked from what the system asks for, texts translated with their numbers.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <sstream>
#include <unistd.h>
#include <string>
#include <utility>
#include <vector>

#include "engine/console/console.h"
#include "engine/core/i18n.h"
#include "engine/core/numtext.h"
#include "engine/core/settings.h"
#include "tests/console_script.h"
#include "tests/support.h"

namespace pf::test {
namespace {

TEST(PlayerSettingsFile, ReadsWhatItWritesAndLeavesBadLinesAtTheirDefaults) {
  PlayerSettings s;
  s.language = "pt_BR";
  s.safe_colours = true;
  s.text_percent = 150;
  s.reduced_motion = true;
  EXPECT_EQ(parse_player_settings(format_player_settings(s)), s);

  // What cannot be used keeps its default and is named by its line, so that the player is told.
  struct Case {
    const char* text;
    PlayerSettings want;
    std::vector<std::string> problems;
  };
  PlayerSettings de;
  de.language = "de";
  const Case cases[] = {
      {"", PlayerSettings{}, {}},
      {"language=de\n", de, {}},
      {"  language = de  \r\n", de, {}},
      {"language=../../etc\n", PlayerSettings{}, {"line 1: setting language takes a language code (de, pt_BR) or nothing, not '../../etc': the default is used"}},  // no path reaches the disk
      {"language=DE\ntext_size=130\n", PlayerSettings{}, {"line 1: setting language takes a language code (de, pt_BR) or nothing, not 'DE': the default is used", "line 2: setting text_size takes 100, 125 or 150, not '130': the default is used"}},
      {"palette=purple\n\nreduced_motion=yes\n", PlayerSettings{}, {"line 1: setting palette takes standard or safe, not 'purple': the default is used", "line 3: setting reduced_motion takes true or false, not 'yes': the default is used"}},
      {"colour=safe\n# language=de\nlanguage\n", PlayerSettings{}, {"line 1: no setting 'colour' (language, palette, text_size, reduced_motion, aiming_guide): the default is used", "line 3: not a key=value line: passed over"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> problems;
    EXPECT_EQ(parse_player_settings(c.text, &problems), c.want) << c.text;
    EXPECT_EQ(problems, c.problems) << c.text;
  }
}

// A .mo file as msgfmt writes it (little-endian, no hash table), from pairs sorted by msgid.
std::string mo_bytes(std::vector<std::pair<std::string, std::string>> pairs, bool big_endian = false) {
  auto put = [&](std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char(big_endian ? (v >> (24 - 8 * i)) & 0xff : (v >> (8 * i)) & 0xff);
  };
  uint32_t n = uint32_t(pairs.size()), orig = 28, trans = orig + 8 * n, data = trans + 8 * n;
  std::string head, tables, strings;
  put(head, 0x950412deu);
  put(head, 0);
  put(head, n);
  put(head, orig);
  put(head, trans);
  put(head, 0);
  put(head, 0);
  std::string o, t;
  for (int pass = 0; pass < 2; ++pass)
    for (auto& [id, text] : pairs) {
      const std::string& s = pass == 0 ? id : text;
      put(pass == 0 ? o : t, uint32_t(s.size()));
      put(pass == 0 ? o : t, data + uint32_t(strings.size()));
      strings += s;
      strings += '\0';
    }
  return head + o + t + strings;
}

TEST(Catalogue, ReadsMoFilesOfEitherByteOrderAndRefusesDamagedOnes) {
  std::vector<std::pair<std::string, std::string>> pairs = {
      {"", "Content-Type: text/plain; charset=UTF-8\n"}, {"Best", "Rekord"}, {"Level %d", "Level %d"}};
  for (bool big : {false, true}) {
    Catalog c;
    std::string error;
    ASSERT_TRUE(parse_mo(mo_bytes(pairs, big), c, &error)) << error;
    EXPECT_EQ(c.size(), 2u);  // the header is no text
    EXPECT_EQ(c["Best"], "Rekord");
  }
  std::string good = mo_bytes(pairs);
  struct Bad {
    const char* what;
    std::string bytes;
  };
  std::string wrong_magic = good, long_string = good;
  wrong_magic[0] = 'x';
  long_string[28 + 8] = char(0xff);  // the second msgid's length runs far past the end
  const Bad bad[] = {{"empty", ""}, {"cut short", good.substr(0, 20)}, {"wrong magic", wrong_magic},
                     {"a string past the end", long_string}, {"tables past the end", good.substr(0, 40)}};
  for (const Bad& b : bad) {
    Catalog c{{"kept", "kept"}};
    std::string error;
    EXPECT_FALSE(parse_mo(b.bytes, c, &error)) << b.what;
    EXPECT_FALSE(error.empty()) << b.what;
    EXPECT_EQ(c.size(), 1u) << b.what << ": a bad file changes nothing";
  }
}

TEST(Catalogue, PicksTheLanguageTheSystemAsksForByGettextsRules) {
  const std::vector<std::string> have = {"en", "de", "fr", "pt_BR", "ru"};
  struct Case {
    const char* list;
    const char* want;
  };
  const Case cases[] = {
      {"de", "de"},
      {"de_DE.UTF-8", "de"},
      {"de_AT@euro", "de"},
      {"pt_BR.UTF-8", "pt_BR"},
      {"pt", "pt_BR"},
      {"nl:fr_CA:de", "fr"},      // the first one there is
      {"en_GB:de", ""},           // English comes first: the source
      {"C.UTF-8", ""},
      {"C:de", ""},               // "C" ends the list
      {"", ""},
      {"ja_JP.UTF-8", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(pick_language(languages_from(c.list), have), c.want) << c.list;
}

// The msgids of a .pot or .po file, continuation lines joined (the header's empty one left out).
std::vector<std::string> msgids_in(const std::string& text) {
  auto unquote = [](const std::string& q) {
    std::string out;
    for (size_t i = 1; i + 1 < q.size(); ++i) {
      if (q[i] == '\\' && i + 2 < q.size()) {
        ++i;
        out += q[i] == 'n' ? '\n' : q[i];
      } else {
        out += q[i];
      }
    }
    return out;
  };
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line, id;
  bool in_id = false;
  while (std::getline(in, line)) {
    if (line.rfind("msgid ", 0) == 0) {
      in_id = true;
      id = unquote(line.substr(6));
    } else if (in_id && !line.empty() && line[0] == '"') {
      id += unquote(line);
    } else if (in_id) {
      in_id = false;
      if (!id.empty()) out.push_back(id);
    }
  }
  return out;
}

// Every text of the scenes and the code is in the template, and every language's catalogue, as
// the build compiled it, translates every one of them.
TEST(Catalogue, TheTemplateHoldsEveryTextAndEveryLanguageTranslatesIt) {
  std::string out = ::testing::TempDir() + "/pinfall_" + std::to_string(::getpid()) + ".pot";
  std::string cmd = std::string(PINFALL_BUILD_DIR) + "/pinfall_gen_pot " + source_dir() + " " + out;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::vector<std::string> game = msgids_in(read_file(out));
  std::remove(out.c_str());
  ASSERT_GT(game.size(), 50u);
  std::string pot = read_file(source_dir() + "/po/pinfall.pot");
  std::vector<std::string> in_pot = msgids_in(pot);
  for (const std::string& id : game)
    EXPECT_NE(std::find(in_pot.begin(), in_pot.end(), id), in_pot.end())
        << "po/pinfall.pot lacks \"" << id << "\": run scripts/update-pot.sh";
  std::istringstream langs(read_file(source_dir() + "/po/LINGUAS"));
  std::string lang;
  int n = 0;
  while (std::getline(langs, lang)) {
    if (lang.empty()) continue;
    ++n;
    Catalog c;
    std::string error;
    std::string mo = std::string(PINFALL_BUILD_DIR) + "/locale/" + lang + "/LC_MESSAGES/pinfall.mo";
    ASSERT_TRUE(parse_mo(read_file(mo), c, &error)) << mo << ": " << error;
    for (const std::string& id : game) EXPECT_TRUE(c.count(id)) << lang << " does not translate \"" << id << "\"";
    // Buttons that do different things read differently: the win panel's four, and its Next
    // against the Launch button met a moment before (compared without case or punctuation).
    auto word = [&](const std::string& id) {
      std::string w;
      for (char ch : c.count(id) ? c.at(id) : id)
        if (!std::ispunct(static_cast<unsigned char>(ch))) w += char(std::tolower(static_cast<unsigned char>(ch)));
      return w;
    };
    const char* buttons[] = {"Levels", "Again", "Watch", "Next", "Launch"};
    for (size_t i = 0; i < std::size(buttons); ++i)
      for (size_t j = i + 1; j < std::size(buttons); ++j)
        EXPECT_NE(word(buttons[i]), word(buttons[j])) << lang << ": \"" << buttons[i] << "\" and \"" << buttons[j] << "\"";
  }
  EXPECT_EQ(n, 7);
}

class Translating : public EngineTest {
 protected:
  void TearDown() override {
    use_catalog("en", {});
    set_player_settings(PlayerSettings{});
    EngineTest::TearDown();
  }
};

TEST_F(Translating, TextsAreFoundWholeOrWithTheirNumbersAndNumbersFollowTheLanguage) {
  use_catalog("de", {{"Best", "Rekord"},
                     {"Level %d", "Level %d"},
                     {"Levels %d to %d", "Level %d bis %d"},
                     {"Pay %d points", "Zahle %d Punkte"},
                     {"%d%% sure %d", "%d%% sicher: %d"},
                     {"Fastest: %d s", "Bestzeit: %d s"}});
  struct Case {
    const char* source;
    const char* shown;
  };
  const Case cases[] = {
      {"Best", "Rekord"},
      {"Levels 16 to 30", "Level 16 bis 30"},
      {"Pay 400000 points", "Zahle 400000 Punkte"},  // as the scoreboard beside it writes it
      {"100% sure 7", "100% sicher: 7"},
      {"Unknown text", "Unknown text"},
      {"12345", "12345"},  // a bare number is no text to translate
      {"Fastest: 12345,5 s", "Bestzeit: 12345,5 s"},  // a fraction in the language's form is one number
      {"Fastest: 4.2 s", "Fastest: 4.2 s"},            // not in the English form
  };
  for (const Case& c : cases) EXPECT_EQ(translate(c.source), c.shown) << c.source;
  EXPECT_EQ(number_text(2.5f), "2,5");
  use_catalog("en", {});
  EXPECT_EQ(translate("Best"), "Best");
}

TEST_F(Translating, TheConsoleShowsAndChangesTheSettingsAndErasingProgressKeepsThem) {
  Console console(*engine);
  store.set_int("music1on", 1);
  EXPECT_EQ(console.run("settings set palette safe"), "ok");
  EXPECT_EQ(console.run("settings set text_size 150"), "ok");
  EXPECT_EQ(console.run("settings set reduced_motion true"), "ok");
  EXPECT_EQ(console.run("settings set text_size 130"), "error: setting text_size takes 100, 125 or 150, not '130'");
  EXPECT_EQ(console.run("settings set colour red"),
            "error: no setting 'colour' (language, palette, text_size, reduced_motion, aiming_guide)");
  EXPECT_EQ(console.run("store clear"), "ok");
  EXPECT_EQ(console.run("settings"),
            R"({"aiming_guide": false, "effects": true, "language": "", "music": true, "palette": "safe", "reduced_motion": true, "shown_in": "en", "text_size": 150})");
  // Before any scene has read the switches, the answer is the store's.
  store.set_int("music1on", 1);
  store.set_int("effects_off", 1);
  std::string answer = console.run("settings");
  EXPECT_NE(answer.find(R"("music": false)"), std::string::npos) << answer;
  EXPECT_NE(answer.find(R"("effects": false)"), std::string::npos) << answer;
}

// Reduced motion: the colour cycling, the shake and the hit flash are shown still; the shake
// still moves what it moves (the level's physics stays as it is).
TEST_F(Translating, ReducedMotionShowsCyclingShakingAndFlashingStill) {
  PlayerSettings s;
  s.reduced_motion = true;
  set_player_settings(s);
  open(R"({"objects": [
      {"name": "logo", "sprite": "white", "components": [{"type": "sidecolor",
        "fields": {"m_colors": ["#FF0000", "#00FF00"], "speed": 0.1}}]},
      {"name": "cluster", "rot": 35, "components": [{"type": "larzesh"}],
       "children": [{"name": "pin", "pos": [1, 0], "sprite": "pin"}]},
      {"name": "peg", "scale": [2, 2], "color": "#204080", "sprite": "peg_blue", "components": [{"type": "pegflash"}]}]})");
  frames(1);
  Object& pin = obj("cluster/pin");
  Vec3 drawn = pin.position() - pin.shaken(), real = pin.position();
  obj("peg").get<Component>()->on_collision(obj("peg"));
  for (int i = 0; i < 30; ++i) {
    frames(1);
    EXPECT_FLOAT_EQ(obj("logo").color.r, 1) << "frame " << i;
    EXPECT_FLOAT_EQ(obj("logo").color.g, 0) << "frame " << i;
    Vec3 now = pin.position() - pin.shaken();
    EXPECT_NEAR(now.x, drawn.x, 1e-5f);
    EXPECT_NEAR(now.y, drawn.y, 1e-5f);
    EXPECT_FLOAT_EQ(obj("peg").local_scale().x, 2);
  }
  EXPECT_GT(std::fabs(pin.position().x - real.x) + std::fabs(obj("cluster").position().x), 0.0f)
      << "the shake itself goes on";

  set_player_settings(PlayerSettings{});
  frames(8);  // the cycle runs again, from red towards green
  EXPECT_LT(obj("logo").color.r, 1);
  EXPECT_EQ(pin.shaken().x, 0);
}

// The settings view as a player reaches it: from the hub's Settings button and from the pause
// panel, each row's button moving its setting on; the progress eraser leaves them all.
TEST_F(Translating, TheSettingsViewChangesTheSettingsAndErasingProgressKeepsThem) {
  Console c(*engine);
  run_script(c, R"(
    load main_level
    frames 2
    click Canvas/NavBar/SettingsButton
    frames 2
    get settingsview.panel.active
    #= true
    get settingsview.palette_text.text
    #= "Usual colours"
    click Canvas/Settings/View/Panel/Palette
    frames 1
    click Canvas/Settings/View/Panel/TextSize
    frames 1
    click Canvas/Settings/View/Panel/TextSize
    frames 1
    click Canvas/Settings/View/Panel/Motion
    frames 1
    click Canvas/Settings/View/Panel/Music
    frames 2
    get settingsview.palette_text.text
    #= "Colour-safe"
    get settingsview.size_text.text
    #= "150%"
    get settingsview.music_text.text
    #= "Off"
    store get int music1on
    #= 1
    key Escape
    frames 2
    get settingsview.panel.active
    #= false
    # Erase all progress: the hub asks, then empties the store and opens afresh.
    click Canvas/Header/Erase
    frames 2
    click Canvas/EraseDialog/Panel/Confirm
    frames 3
    scene
    #= "main_level"
    store get string level2
    #= ""
    # The music switch lives in the store, so erasing turns the sound on again; the rest stays.
    settings
    #= {"aiming_guide": false, "effects": true, "language": "", "music": true, "palette": "safe", "reduced_motion": true, "shown_in": "en", "text_size": 150}
  )");
}

// The language button goes through every language and back to the system's choice (an empty
// setting), which names what it stands for; from there it goes on as a fresh player's first press.
TEST_F(Translating, TheLanguageButtonComesBackToTheSystemsChoice) {
  // A choice is used at once, as in the game; the system asks for nothing here (English).
  set_player_settings_keeper([](const PlayerSettings&) { use_player_language({}); });
  ASSERT_TRUE(engine->load("main_level"));
  frames(2);
  engine->input().push_click(&obj("Canvas/NavBar/SettingsButton"));
  frames(2);
  Object& label = obj("Canvas/Settings/View/Panel/Language");
  EXPECT_EQ(label.text->text, "System (English)");
  struct Step {
    const char* chosen;
    const char* label;
  } steps[] = {{"de", "Deutsch"}, {"fr", "Français"}, {"es", "Español"}, {"pt_BR", "Português (BR)"},
               {"it", "Italiano"}, {"pl", "Polski"}, {"ru", "Русский"}, {"en", "English"},
               {"", "System (English)"}, {"de", "Deutsch"}};
  for (const Step& s : steps) {
    engine->input().push_click(&obj("Canvas/Settings/View/Panel/Language"));
    frames(2);
    EXPECT_EQ(player_settings().language, s.chosen);
    EXPECT_EQ(label.text->text, s.label) << s.chosen;
  }
  // The system's choice is named in the language it resolves to, its word translated.
  set_player_settings_keeper(nullptr);
  use_catalog("de", {{"System", "Systemsprache"}});
  set_player_settings(PlayerSettings{});
  frames(2);
  EXPECT_EQ(label.text->text, "Systemsprache (Deutsch)");
}

TEST_F(Translating, ThePausePanelOpensTheSettingsAndTheLevelStaysPausedUnderThem) {
  Console c(*engine);
  run_script(c, R"(
    load level12
    frames 3
    key Escape
    frames 2
    touch 0 begin 478 595
    frames 1
    touch 0 end 478 595
    frames 2
    get settingsview.panel.active
    #= true
    click Canvas/Settings/View/Panel/Palette
    frames 2
    settings
    #= {"aiming_guide": false, "effects": true, "language": "", "music": true, "palette": "safe", "reduced_motion": false, "shown_in": "en", "text_size": 100}
    key Escape
    frames 2
    get settingsview.panel.active
    #= false
    get menu.panel.active
    #= true
    timescale
    #= 0
  )");
}

// What the game tells the player: a locked level says what opens it, the welcome greets only a
// player who has won nothing yet, a hint speaks of the device last used, a lost level says why.
TEST_F(Translating, TheGameSaysWhatOpensALevelWhoIsWelcomeAndHowToPlayOnEachDevice) {
  Console c(*engine);
  run_script(c, R"(
    load main_level
    frames 2
    get welcomeonce.self.active
    #= true
    click Canvas/Main/Chapter1
    frames 2
    click Canvas/Main/Page1/Level5/Lock
    frames 2
    get lockednote#4.note.active
    #= true
    get lockednote#4.note.text
    #= "Win level 4 first"
    scene
    #= "main_level"
    frames 160
    get lockednote#4.note.active
    #= false
    store set string level2 on
    load main_level
    frames 2
    get welcomeonce.self.active
    #= false
    load level2
    frames 2
    get starthint.self.text
    #= "Touch to stop the ball, lift to drop it"
    key F5
    frames 1
    get starthint.self.text
    #= "Hold Space to stop the ball, release to drop it"
    pad dpleft down
    frames 1
    get starthint.self.text
    #= "Hold A to stop the ball, release to drop it"
    touch 0 begin 360 600
    frames 1
    get starthint.self.text
    #= "Click to stop the ball, release to drop it"
    touch 0 end 360 600
    frames 1
  )");
}

// The HUD and the end panels show the best in one form: after a loss of a best of 150 both say
// 150 (the scoreboard's summary of it would still be 0), after a win of 20250 both say 20250.
TEST_F(Translating, TheHudAndThePanelsAgreeOnTheBest) {
  Console c(*engine);
  run_script(c, R"(
    store set float Highscore 150
    load level1
    frames 2
    contact bounciess22 trigger zamin
    frames 3
    get UIManager.gameover.active
    #= true
    get UIManager.Highscore_text.text
    #= "150"
    get bestline#1.text.text
    #= "150"
    store set float score 20250
    load level1
    frames 2
    set UIManager.sa 2
    frames 3
    get UIManager.winner.active
    #= true
    get UIManager.score_text2.text
    #= "20250"
    get bestline#0.text.text
    #= "20250"
    get UIManager.heart_text.active
    #= false
  )");
}

}  // namespace
}  // namespace pf::test
