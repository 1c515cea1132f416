// How texts are fitted into their boxes (textfit.h): a block is shrunk, never grown, to the box's
// width and height; a one-line text is never broken, a text that may break is broken at the box.
#include <gtest/gtest.h>

#include "engine/render/render.h"
#include "engine/core/paths.h"
#include "engine/render/textfit.h"

namespace pf {
namespace {

TEST(TextFit, ABlockShrinksToTheTighterSideOfItsBoxAndNeverGrows) {
  struct Case {
    const char* what;
    TextBlock block;
    float box_w, box_h;
    float fit;
  } cases[] = {
      {"fits", {100, 40, 1}, 200, 60, 1},
      {"too wide", {300, 40, 1}, 150, 60, 0.5f},
      {"too tall", {100, 80, 2}, 200, 40, 0.5f},
      {"both: the tighter wins", {400, 80, 2}, 200, 20, 0.25f},
      {"a box without a width does not limit it", {400, 40, 1}, 0, 60, 1},
      {"nor one without a height", {100, 400, 9}, 200, 0.5f, 1},
      {"exactly the box", {200, 60, 1}, 200, 60, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextPlace p = place_text(c.block, c.box_w, c.box_h);
    EXPECT_FLOAT_EQ(p.fit, c.fit);
    EXPECT_FLOAT_EQ(p.w, c.block.w * c.fit);
    EXPECT_FLOAT_EQ(p.h, c.block.h * c.fit);
  }
}

TEST(TextFit, ANumberOnOneLineIsNeverBrokenWhereAWrappingTextWouldBe) {
  if (font_file(true).empty()) GTEST_SKIP() << "no font";
  EXPECT_EQ(wrap_width(120, true), 0);
  EXPECT_EQ(wrap_width(120, false), 120);
  TextBlock one = measure_text("1.234568E+07", true, 40, wrap_width(120, true));
  TextBlock wrapped = measure_text("12 345 678", true, 40, wrap_width(120, false));
  EXPECT_EQ(one.lines, 1);
  EXPECT_GT(one.w, 120);  // so it is drawn smaller instead
  EXPECT_GT(wrapped.lines, 1);
  EXPECT_EQ(measure_text("Lives\nBest", false, 20, 0).lines, 2);
  EXPECT_EQ(measure_text("", true, 20, 0).w, 0);
}

// A wrapping text breaks between its words only: a word wider than the box keeps its letters
// together and makes the block wider, for place_text to shrink.
TEST(TextFit, AWordWiderThanTheBoxIsNeverBrokenInside) {
  if (font_file(true).empty()) GTEST_SKIP() << "no font";
  struct Case {
    const char* text;
    int lines;
  } cases[] = {
      {"Einstellungen", 1},
      {"Nochmal ansehen", 2},
      {"Смотреть", 1},
      {"Einstellungen\nSpiel", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextBlock b = measure_text(c.text, true, 40, 100);
    EXPECT_EQ(b.lines, c.lines);
    EXPECT_GT(b.w, 100);
    EXPECT_LT(place_text(b, 100, 200).fit, 1.0f);
  }
}

// A larger text size grows a text to the largest size that still fits its box on as many lines as
// it takes at its own size: a label with room grows all the way, one without room keeps its size,
// and a one-line button label is never grown onto two lines though two larger lines would fit.
TEST(TextFit, GrownTextsTakeTheLargestSizeThatFitsOnTheirOwnLines) {
  if (font_file(true).empty()) GTEST_SKIP() << "no font";
  struct Case {
    const char* what;
    const char* text;
    float box_w, box_h;
    int at_least, at_most;  // the size grown from 28 by 1.5
  } cases[] = {
      {"room for all of it", "Done", 400, 100, 42, 42},
      {"a box without bounds", "Chapter 3   71-105", 0, 0, 42, 42},
      {"a full box", "Settings", float(measure_text("Settings", true, 28, 0).w), 100, 28, 28},
      {"one line in a tall box", "Chapter 3   71-105", float(measure_text("Chapter 3   71-105", true, 33, 0).w) + 2, 200, 33,
       34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int px = grown_px(c.text, true, 28, 1.5f, c.box_w, c.box_h, false);
    EXPECT_GE(px, c.at_least);
    EXPECT_LE(px, c.at_most);
    EXPECT_EQ(measure_text(c.text, true, px, wrap_width(c.box_w, false)).lines, 1);
  }
}

}  // namespace
}  // namespace pf
