#include "engine/core/numtext.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/i18n.h"

namespace pf {

int number_text(float v, char* buf, int size) {
  if (std::isnan(v)) return std::snprintf(buf, size, "NaN");
  if (std::isinf(v)) return std::snprintf(buf, size, v > 0 ? "Infinity" : "-Infinity");
  // %G switches to the exponent form when the exponent is below -4 or at least the precision,
  // which are exactly the two thresholds; it also drops trailing zeros and uses the locale's
  // decimal point.
  int n = std::snprintf(buf, size, "%.7G", double(v));
  // The player's language may write another separator than the process locale does.
  const char* want = decimal_separator();
  const char* have = std::localeconv()->decimal_point;
  if (n > 0 && n < size && std::strlen(want) == 1 && have && std::strlen(have) == 1 && *want != *have)
    if (char* at = std::strchr(buf, *have)) *at = *want;
  return n;
}

std::string number_text(float v) {
  char buf[48];
  int n = number_text(v, buf, sizeof buf);
  return std::string(buf, n > 0 ? size_t(n) : 0);
}

namespace {
// Whatever decimal separator the process locale writes (a comma, or several bytes): a point.
std::string with_point(const char* buf) {
  const char* sep = std::localeconv()->decimal_point;
  size_t sep_len = sep ? std::strlen(sep) : 0;
  if (sep_len == 0 || (sep_len == 1 && sep[0] == '.')) return buf;
  const char* at = std::strstr(buf, sep);
  if (!at) return buf;
  std::string out(buf, size_t(at - buf));
  out += '.';
  out += at + sep_len;
  return out;
}
}  // namespace

std::string console_float(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.9g", double(v));
  return with_point(buf);
}

std::string plain_number(double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%g", v);
  return with_point(buf);
}

}  // namespace pf
