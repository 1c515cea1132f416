// Console input cut into lines, in time linear in its length and in memory bounded by the longest
// line it keeps. A line past kMaxLine is not kept: it is skipped to its end and reported once; one
// that runs on past kMaxEndless is taken as input without end.
#pragma once
#include <cstddef>
#include <string>

namespace pf {

class LineBuffer {
 public:
  // Room for `store set string KEY VALUE` with a key and a value of 1 MiB each, the value written
  // as a JSON string (up to six characters a byte).
  static constexpr size_t kMaxLine = size_t(8) << 20;
  static constexpr size_t kMaxEndless = 32 * kMaxLine;

  enum class Got {
    Line,     // the next line is in `line` (without its '\n')
    TooLong,  // a line longer than kMaxLine ended and was skipped
    Endless,  // a line ran past kMaxEndless without ending: nothing more will come
    More,     // no whole line yet: add more input, or end it
    End,      // the input ended and every line was given
  };

  void add(const char* data, size_t n);
  void end() { ended_ = true; }
  Got next(std::string& line);

 private:
  std::string buf_;
  size_t from_ = 0;     // where the line being read starts in buf_
  size_t scanned_ = 0;  // buf_ holds no '\n' between from_ and here
  size_t skipped_ = 0;  // bytes of the over-long line being skipped
  bool skipping_ = false;
  bool too_long_ended_ = false;
  bool ended_ = false;
};

}  // namespace pf
