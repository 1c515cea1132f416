// Strict reading of numbers typed by people (console lines, command-line options): the whole text
// is one number and nothing else, read the same way in every locale ('.' is the decimal point).
// No white space, no hexadecimal, no "inf" or "nan", no digit separators.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace pf {

// A whole number: an optional sign and decimal digits. False when the text is not one, or when
// its value lies outside [lo, hi] (huge values included: nothing wraps).
bool parse_whole(std::string_view text, long long lo, long long hi, long long& out);
// The same for the unsigned 64-bit range (seeds); no sign allowed.
bool parse_unsigned(std::string_view text, uint64_t& out);
// A decimal number: optional sign, digits with an optional fraction, an optional exponent
// ("12", "-0.5", ".5", "3e-2"). False when the text is not one or its value is not finite as a
// double.
bool parse_decimal(std::string_view text, double& out);
// A finite double as a 32-bit float, false beyond the float range (where the conversion would
// give infinity, or be undefined).
bool to_float32(double d, float& out);
// A decimal number that fits a 32-bit float (beyond FLT_MAX is refused, not infinity).
bool parse_float32(std::string_view text, float& out);

// TEXT in single quotes for an error message, shortened past 60 bytes and with control
// characters shown as escapes (\n, \x00, ...), so that the message stays one readable line.
std::string quote_input(std::string_view text);
// Appends byte `c` as it reads on one line: \n, \t and \r as those escapes, any other control
// character (below 0x20, or 0x7f) as \xHH, anything else as it is.
void append_escaped(std::string& out, unsigned char c);
// Whether the text holds a control character (below 0x20, or 0x7f), NUL included.
bool has_control_chars(std::string_view text);

}  // namespace pf
