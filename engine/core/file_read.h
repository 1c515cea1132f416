// Reading a file whole, and text line by line, with the C library's files: the game's own
// reading needs nothing of iostreams (whose locale machinery is a tenth of the browser's program).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace pf {

// The file's bytes into `out`, at most `max` of them; false (and `out` empty) where it cannot be
// opened or read.
bool read_file(const std::string& path, std::string& out, size_t max = SIZE_MAX);

// Calls fn(line) for each line of text, without its '\n' (a last line without one counts too).
template <class F>
void for_each_line(const std::string& text, F&& fn) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    fn(text.substr(at, end - at));
    at = end + 1;
  }
}

}  // namespace pf
