// The player's settings (their file, the console) and the language: catalogues read from .mo
// bytes, the language picked from what the system asks for, texts translated with their numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/console/console.h"
#include "engine/core/i18n.h"
#include "engine/core/numtext.h"
#include "engine/core/settings.h"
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

  struct Case {
    const char* text;
    PlayerSettings want;
  };
  PlayerSettings de;
  de.language = "de";
  const Case cases[] = {
      {"", PlayerSettings{}},
      {"language=de\n", de},
      {"  language = de  \r\n", de},
      {"language=../../etc\n", PlayerSettings{}},    // not a language code: no path reaches the disk
      {"language=DE\ntext_size=130\n", PlayerSettings{}},
      {"palette=purple\nreduced_motion=yes\n", PlayerSettings{}},
      {"colour=safe\n# language=de\nlanguage\n", PlayerSettings{}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_player_settings(c.text), c.want) << c.text;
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
                     {"%d%% sure %d", "%d%% sicher: %d"}});
  struct Case {
    const char* source;
    const char* shown;
  };
  const Case cases[] = {
      {"Best", "Rekord"},
      {"Levels 16 to 30", "Level 16 bis 30"},
      {"Pay 400000 points", "Zahle 400.000 Punkte"},  // grouped as German groups
      {"100% sure 7", "100% sicher: 7"},
      {"Unknown text", "Unknown text"},
      {"12345", "12345"},  // a bare number is no text to translate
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
            "error: no setting 'colour' (language, palette, text_size, reduced_motion)");
  EXPECT_EQ(console.run("store clear"), "ok");
  EXPECT_EQ(console.run("settings"),
            R"({"effects":true,"language":"","music":true,"palette":"safe","reduced_motion":true,"shown_in":"en","text_size":150})");
}

}  // namespace
}  // namespace pf::test
