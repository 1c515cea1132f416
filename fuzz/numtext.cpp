// Number text on any float: the on-screen form has at most seven significant digits and reads
// back close to the value; the console form reads back as exactly the same float.
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/numtext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  float v;
  std::memcpy(&v, data, sizeof v);
  // A short buffer, sized by the next byte, is never overrun.
  int small = size > 4 ? data[4] % 33 : 32;
  char buf[64];
  std::memset(buf, 'x', sizeof buf);
  int n = pf::number_text(v, buf, small);
  if (n < 0 || n > 31) __builtin_trap();
  for (int i = small; i < int(sizeof buf); ++i)
    if (buf[i] != 'x') __builtin_trap();

  const std::string shown = pf::number_text(v);
  const std::string exact = pf::console_float(v);
  if (std::isnan(v)) {
    if (shown != "NaN" || exact != "NaN") __builtin_trap();
    return 0;
  }
  if (std::isinf(v)) {
    const char* want = v > 0 ? "Infinity" : "-Infinity";
    if (shown != want || exact != want) __builtin_trap();
    return 0;
  }
  // The fuzzer runs in the C locale: '.' is the separator in both forms.
  int digits = 0;
  bool leading = true;
  for (char c : shown.substr(0, shown.find('E'))) {
    if (c < '0' || c > '9') continue;
    if (c != '0') leading = false;
    if (!leading) ++digits;
  }
  if (digits > 7) __builtin_trap();
  double back = std::strtod(shown.c_str(), nullptr);
  if (std::fabs(back - double(v)) > std::fabs(double(v)) * 1e-6 + 1e-45) __builtin_trap();
  float same = std::strtof(exact.c_str(), nullptr);
  if (std::memcmp(&same, &v, sizeof v) != 0) __builtin_trap();
  return 0;
}
