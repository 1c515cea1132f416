// The console's input: lines cut in linear time, a line too long to keep skipped and answered
// once, input without end ended with an error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/console/lines.h"
#include "tests/support.h"

namespace pf {
namespace {

using Got = LineBuffer::Got;
constexpr size_t kMax = LineBuffer::kMaxLine;

// Everything the buffer gives for `input` fed in pieces of `piece` bytes, as text: each line
// quoted, a skipped line as <long>, input without end as <endless>.
std::string lines_of(const std::string& input, size_t piece) {
  LineBuffer b;
  std::string out, line;
  size_t at = 0;
  for (;;) {
    Got g = b.next(line);
    if (g == Got::Line) out += "[" + line + "]";
    else if (g == Got::TooLong) out += "<long>";
    else if (g == Got::Endless) return out + "<endless>";
    else if (g == Got::End) return out;
    else if (at < input.size()) {
      size_t n = std::min(piece, input.size() - at);
      b.add(input.data() + at, n);
      at += n;
    } else {
      b.end();
    }
  }
}

TEST(ConsoleLines, CutAsGetlineWouldAndSkipWhatIsTooLong) {
  const std::string longest(kMax, 'x'), over(kMax + 1, 'x');
  struct Case {
    const char* name;
    std::string input, lines;
  } cases[] = {
      {"plain lines", "a\nbc\n\nd", "[a][bc][][d]"},
      {"empty input", "", ""},
      {"a last line without a newline", "a\nb", "[a][b]"},
      {"only a newline", "\n", "[]"},
      {"the longest line kept", longest + "\nnext\n", "[" + longest + "][next]"},
      {"one byte too long, then a line", over + "\nnext\n", "<long>[next]"},
      {"too long at the end of the input", "first\n" + over, "[first]<long>"},
      {"two too long in a row", over + "\n" + over + "\nz", "<long><long>[z]"},
      {"too long with its newline far on", std::string(3 * kMax, 'y') + "\nnext", "<long>[next]"},
  };
  // Pieces of every size a reader might get: one byte, a read's worth, all at once.
  for (size_t piece : {size_t(1) << 16, size_t(7), size_t(1) << 30}) {
    for (const Case& c : cases) {
      if (piece == 7 && c.input.size() > 100) continue;  // a byte at a time is for the short ones
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      std::string got = lines_of(c.input, piece);
      EXPECT_EQ(got.size(), c.lines.size());  // (the long ones are not printed whole)
      EXPECT_TRUE(got == c.lines) << got.substr(0, 80);
    }
  }
}

TEST(ConsoleLines, InputWithoutEndIsEndedAndNotKept) {
  LineBuffer b;
  std::string chunk(1 << 16, '\0'), line;
  size_t fed = 0;
  Got g = Got::More;
  while ((g = b.next(line)) == Got::More) {
    ASSERT_LE(fed, LineBuffer::kMaxEndless + chunk.size()) << "never ended";
    b.add(chunk.data(), chunk.size());
    fed += chunk.size();
  }
  EXPECT_EQ(g, Got::Endless);
  EXPECT_GT(fed, LineBuffer::kMaxEndless);
  EXPECT_EQ(b.next(line), Got::Endless);  // and it stays ended
}

// The console program: its answers and exit status for input from a file.
struct Answers {
  std::string out;
  int status;
};
Answers console_on(const std::string& input_file) {
  std::string cmd = std::string(PINFALL_BIN) + " console --memory " + input_file + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  Answers r{"", -1};
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

TEST(ConsoleLines, TheProgramAnswersALongLineOnceAndEndlessInputWithAnError) {
  test::TempDir t("pinfall_console_lines");
  const std::string script = t.file("long.txt");
  {
    // A store value of 1 MiB written as JSON escapes (six characters a byte) fits in a line; a line
    // past the limit is answered once, briefly, and the next line runs.
    std::ofstream f(script, std::ios::binary);
    f << "store set string big \"";
    for (size_t i = 0; i < (size_t(1) << 20); ++i) f << "\\u0041";
    f << "\"\n";
    f << "store set string k " << std::string(kMax, 'v') << "\n";
    f << "scene\n";
  }
  Answers r = console_on(script);
  EXPECT_EQ(r.out, "ok\nerror: a line longer than 8388608 bytes was skipped\nnull\n") << r.out.substr(0, 200);
  EXPECT_EQ(r.status, 1);

  r = console_on("/dev/zero");
  EXPECT_EQ(r.out, "error: a line longer than 268435456 bytes has no end; the console stops\n");
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace pf
