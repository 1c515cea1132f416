#include "engine/console/lines.h"

#include <cstring>

namespace pf {

void LineBuffer::add(const char* data, size_t n) {
  if (skipping_) {
    const char* nl = static_cast<const char*>(std::memchr(data, '\n', n));
    if (!nl) {
      skipped_ += n;
      return;
    }
    skipping_ = false;
    too_long_ended_ = true;
    size_t after = size_t(nl - data) + 1;
    data += after;
    n -= after;
  }
  buf_.append(data, n);
}

LineBuffer::Got LineBuffer::next(std::string& line) {
  if (too_long_ended_) {
    too_long_ended_ = false;
    return Got::TooLong;
  }
  if (skipping_) {
    if (skipped_ > kMaxEndless) return Got::Endless;
    if (!ended_) return Got::More;
    skipping_ = false;  // the input's end ends the line
    return Got::TooLong;
  }
  size_t nl = buf_.find('\n', scanned_);
  if (nl != std::string::npos) {
    bool fits = nl - from_ <= kMaxLine;
    if (fits) line.assign(buf_, from_, nl - from_);
    from_ = scanned_ = nl + 1;
    return fits ? Got::Line : Got::TooLong;
  }
  scanned_ = buf_.size();
  if (buf_.size() - from_ > kMaxLine) {
    skipping_ = true;
    skipped_ = buf_.size() - from_;
    buf_.clear();
    from_ = scanned_ = 0;
    return next(line);
  }
  if (ended_) {
    if (from_ == buf_.size()) return Got::End;
    line.assign(buf_, from_, std::string::npos);  // a last line without '\n' counts
    from_ = scanned_ = buf_.size();
    return Got::Line;
  }
  // Only the start of a line is left: move it to the front once, not at every read.
  if (from_ > 0) {
    buf_.erase(0, from_);
    scanned_ -= from_;
    from_ = 0;
  }
  return Got::More;
}

}  // namespace pf
