#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <string>

#include <unistd.h>

#include "engine/core/numparse.h"
#include "engine/core/numtext.h"
#include "engine/core/random.h"

namespace pf {
namespace {

// Seven digits are the limit for plain whole numbers: 9999999 stays as it is, 10000000 becomes
// 1E+07, and 123456789 is rounded to 1.234568E+08.
TEST(NumberText, GeneralFormWithSevenDigits) {
  struct Case {
    float v;
    const char* text;
  } cases[] = {
      {1050, "1050"},       {1.05f, "1.05"},     {2500000, "2500000"},  {0.1f, "0.1"},
      {-5, "-5"},           {0, "0"},            {9999999, "9999999"},  {10000000, "1E+07"},
      {1.5e-5f, "1.5E-05"}, {0.0001f, "0.0001"}, {123456789.0f, "1.234568E+08"},
      {1e9f, "1E+09"},      {3.4e38f, "3.4E+38"}, {9.999f, "9.999"},     {400000, "400000"},
  };
  for (auto& c : cases) EXPECT_EQ(number_text(c.v), c.text) << c.v;
}

TEST(NumberText, UsesTheLocaleDecimalSeparator) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = old ? old : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    // Not installed: build it from the locale sources into a folder of our own.
    std::string dir = ::testing::TempDir() + "/pinfall_locales_" + std::to_string(getpid());
    std::string cmd = "mkdir -p " + dir + " && localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(cmd.c_str()) == 0) {
      setenv("LOCPATH", dir.c_str(), 1);
      std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
  }
  if (!std::setlocale(LC_NUMERIC, nullptr) || std::string(std::setlocale(LC_NUMERIC, nullptr)) == saved)
    GTEST_SKIP() << "no locale with a decimal comma on this machine";
  EXPECT_EQ(number_text(1.05f), "1,05");
  EXPECT_EQ(console_float(1.05f), "1.04999995");  // the console keeps its point in any locale
  // and reads numbers with it.
  double d = 0;
  EXPECT_TRUE(parse_decimal("1.05", d));
  EXPECT_EQ(d, 1.05);
  EXPECT_FALSE(parse_decimal("1,05", d));
  EXPECT_EQ(plain_number(0.25), "0.25");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// Files and messages wrote numbers through a stream in the classic locale; they still read the same.
TEST(PlainNumber, WritesWhatAClassicStreamWrote) {
  for (double v : {0.0, -0.0, 0.25, -1.5, 1000.0, 1e6, 123456789.0, 1e-5, 3.14159265, 1e300, 5e-324,
                   double(FLT_MAX), HUGE_VAL, -HUGE_VAL}) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << v;
    EXPECT_EQ(plain_number(v), out.str()) << v;
  }
}

TEST(ConsoleFloat, NineSignificantDigits) {
  EXPECT_EQ(console_float(0.1f), "0.100000001");
  EXPECT_EQ(console_float(500000), "500000");
  EXPECT_EQ(console_float(1200), "1200");
}

TEST(Random, SameSeedSameDrawsAndRangesHold) {
  random_seed(42);
  float a = random_range(0.3f, 0.9f);
  int b = random_int(0, 330);
  random_seed(42);
  EXPECT_EQ(random_range(0.3f, 0.9f), a);
  EXPECT_EQ(random_int(0, 330), b);
  bool lo = false, hi = false;
  for (int i = 0; i < 200000; ++i) {
    int k = random_int(0, 3);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 3);
    float f = random_range(-2, 2);
    ASSERT_GE(f, -2);
    ASSERT_LE(f, 2);
  }
  // Stops as soon as both ends of the range have been drawn.
  for (int i = 0; i < 5000000 && !(lo && hi); ++i) {
    int k = random_int(0, 2);
    lo |= k == 0;
    hi |= k == 1;
  }
  EXPECT_TRUE(lo && hi);
  // An empty range yields its lower bound.
  EXPECT_EQ(random_int(5, 5), 5);
}

}  // namespace
}  // namespace pf
