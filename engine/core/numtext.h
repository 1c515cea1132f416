// How the game writes numbers on screen: a 32-bit float in general form with at most seven
// significant digits, the exponent form from 10^7 up and below 10^-4 ("1E+07", "1.5E-05"), and
// the decimal separator of the process locale.
#pragma once
#include <string>

namespace pf {

std::string number_text(float v);
// Writes into buf (at least 32 bytes) and returns the length; the frame path uses this form.
int number_text(float v, char* buf, int size);
// Float as the console prints it: the 32-bit value with up to 9 significant digits, '.' always.
std::string console_float(float v);
// A number as files and messages write it: general form with 6 significant digits, '.' always
// ("0.25", "1e+06", "inf").
std::string plain_number(double v);

}  // namespace pf
