#include "engine/core/numparse.h"

#include <cfloat>
#include <cmath>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pf {

namespace {
bool digit(char c) { return c >= '0' && c <= '9'; }

// Accumulates decimal digits into an unsigned value; false on overflow.
bool digits_value(std::string_view d, uint64_t& v) {
  v = 0;
  for (char c : d) {
    uint64_t x = uint64_t(c - '0');
    if (v > (UINT64_MAX - x) / 10) return false;
    v = v * 10 + x;
  }
  return true;
}

bool all_digits(std::string_view d) {
  if (d.empty()) return false;
  for (char c : d)
    if (!digit(c)) return false;
  return true;
}
}  // namespace

bool parse_unsigned(std::string_view text, uint64_t& out) {
  uint64_t v = 0;
  if (!all_digits(text) || !digits_value(text, v)) return false;
  out = v;
  return true;
}

bool parse_whole(std::string_view text, long long lo, long long hi, long long& out) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  uint64_t mag = 0;
  if (!all_digits(text) || !digits_value(text, mag)) return false;
  long long v;
  if (negative) {
    if (mag > uint64_t(INT64_MAX) + 1) return false;
    v = mag == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -(long long)mag;
  } else {
    if (mag > uint64_t(INT64_MAX)) return false;
    v = (long long)mag;
  }
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

bool parse_decimal(std::string_view text, double& out) {
  // The grammar first, so that the conversion below sees only plain decimal numbers.
  size_t i = 0, n = text.size();
  if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
  size_t int_digits = 0, frac_digits = 0;
  while (i < n && digit(text[i])) ++i, ++int_digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && digit(text[i])) ++i, ++frac_digits;
  }
  if (int_digits + frac_digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
    size_t exp_digits = 0;
    while (i < n && digit(text[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  if (i != n) return false;
  // The text holds a point; strtod reads the process locale's separator (a comma, or several
  // bytes), so that is what it is given. Too small a value reads as 0 or a subnormal, as before.
  std::string s(text);
  const char* sep = std::localeconv()->decimal_point;
  if (sep && *sep && std::strcmp(sep, ".") != 0) {
    size_t at = s.find('.');
    if (at != std::string::npos) s.replace(at, 1, sep);
  }
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool to_float32(double d, float& out) {
  // Up to half a step above FLT_MAX still rounds to FLT_MAX ("3.40282347e+38", the largest
  // float as the console prints it); beyond that lies infinity.
  constexpr double kEdge = 340282356779733661637539395458142568448.0;  // 2^128 - 2^103
  if (!(std::fabs(d) < kEdge)) return false;
  out = std::fabs(d) > double(FLT_MAX) ? std::copysign(FLT_MAX, float(d > 0 ? 1 : -1)) : float(d);
  return true;
}

bool parse_float32(std::string_view text, float& out) {
  double d = 0;
  return parse_decimal(text, d) && to_float32(d, out);
}

bool has_control_chars(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

std::string quote_input(std::string_view text) {
  constexpr size_t kShown = 60;
  std::string out = "'";
  size_t shown = 0;
  for (unsigned char c : text) {
    if (shown >= kShown) {
      out += "...";
      break;
    }
    ++shown;
    append_escaped(out, c);
  }
  return out + "'";
}

void append_escaped(std::string& out, unsigned char c) {
  static const char hex[] = "0123456789abcdef";
  if (c == '\n') out += "\\n";
  else if (c == '\t') out += "\\t";
  else if (c == '\r') out += "\\r";
  else if (c < 0x20 || c == 0x7f) {
    out += "\\x";
    out += hex[c >> 4];
    out += hex[c & 15];
  } else {
    out += char(c);
  }
}

}  // namespace pf
