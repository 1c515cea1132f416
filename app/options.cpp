/*
 * Holds a table of accepted options, parses a command's words against it and prints help from the
 * same table. Callers declare the options first, in a chain; what they pass is kept as pointers or
 * callbacks into their own variables, which must therefore live until parsing is over. Every
 * option with a value goes through value(), whose stored Reader checks the text and writes the
 * result. read_command_line() then runs parse() and turns the outcome into an exit code or leave
 * to go on.
 */
#include "app/options.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/core/numparse.h"
#include "engine/core/numtext.h"

namespace pf {

namespace {
// As the option is written on the command line: with a decimal point in any locale.
std::string range_text(double v) { return plain_number(v); }
}  // namespace

// Fills `why` as the end of a sentence that the caller opens with "NAME needs ". `out` is written
// only once every check has passed, so a refused value leaves it as it was.
bool read_text(const std::string& v, const std::string& what, std::string& out, std::string& why) {
  if (v.empty()) {
    why = what + ", not ''";
    return false;
  }
  if (v[0] == '-') {
    why = what + ", not " + quote_input(v) + " (which looks like an option; write ./" + v + " for a file of that name)";
    return false;
  }
  if (has_control_chars(v)) {
    why = what + " without control characters, not " + quote_input(v);
    return false;
  }
  out = v;
  return true;
}

// The pointer leads into listed_, so adding another option may leave it dangling.
Options::Listed* Options::find(const std::string& name) {
  for (Listed& s : listed_)
    if (s.name == name) return &s;
  return nullptr;
}

Options& Options::flag(const std::string& name, bool& out) {
  Listed s;
  s.name = name;
  // No Reader is set: parse() writes true here and never calls read for an option without a value.
  s.flag = &out;
  listed_.push_back(std::move(s));
  return *this;
}

Options& Options::value(const std::string& name, const std::string& what, Reader read, bool repeat) {
  Listed s;
  s.name = name;
  s.what = what;
  s.takes_value = true;
  s.repeat = repeat;
  s.read = std::move(read);
  listed_.push_back(std::move(s));
  return *this;
}

Options& Options::text(const std::string& name, std::string& out, const std::string& what) {
  // `what` is copied into the closure because the parameter may be a temporary, while `out` is the
  // caller's variable and stays a reference.
  return value(name, what, [&out, what](const std::string& v, std::string& why) { return read_text(v, what, out, why); });
}

// `set` runs only for a number within the range, so the range has to fit the type it is stored in.
// `why` stays empty, and parse() composes the error from `what`.
Options& Options::whole(const std::string& name, long long lo, long long hi, std::function<void(long long)> set) {
  std::string what = "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
  return value(name, what, [lo, hi, set = std::move(set)](const std::string& v, std::string&) {
    long long x = 0;
    if (!parse_whole(v, lo, hi, x)) return false;
    set(x);
    return true;
  });
}

Options& Options::seed(const std::string& name, uint64_t& out, bool* given) {
  return value(name, "a whole number from 0 to 18446744073709551615", [&out, given](const std::string& v, std::string&) {
    if (!parse_unsigned(v, out)) return false;
    // Set only after the number was read, so a caller can tell a given seed from the default.
    if (given) *given = true;
    return true;
  });
}

Options& Options::number(const std::string& name, double& out, double lo, double hi) {
  std::string what = "a number from " + range_text(lo) + " to " + range_text(hi);
  return value(name, what, [&out, lo, hi](const std::string& v, std::string&) {
    double d = 0;
    // Written as a negated "inside" test so that a NaN, which fails both comparisons, is refused
    // too.
    if (!parse_decimal(v, d) || !(d >= lo && d <= hi)) return false;
    out = d;
    return true;
  });
}

Options& Options::positional(const std::string& what, std::string& out) {
  positional_what_ = what;
  positional_ = &out;
  return *this;
}

Options& Options::exclusive(const std::string& a, const std::string& b) {
  // The names are not checked against the table; given() answers false for an unlisted one, so a
  // misspelt pair never triggers.
  exclusive_.emplace_back(a, b);
  return *this;
}

Options& Options::about(const std::string& line) {
  if (!listed_.empty()) listed_.back().about = line;
  return *this;
}

std::string Options::help() const {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const Listed& s : listed_) {
    std::string left = s.name + (s.takes_value ? "=VALUE" : "");
    std::string right = s.about;
    if (s.takes_value) right += (right.empty() ? "" : "; ") + s.what;
    if (s.repeat) right += " (may be given more than once)";
    rows.emplace_back(left, right);
  }
  if (positional_) {
    std::string word = positional_what_;
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    rows.emplace_back(word, "the " + positional_what_ + ": a file path");
  }
  for (auto& [x, y] : exclusive_) rows.emplace_back("", x + " and " + y + " do not go together");
  rows.emplace_back("-h, --help", "this list");
  // The first column is as wide as its longest entry. With "--store=VALUE" (13 characters) the
  // longest, "--seed=VALUE" (12) gets 13 + 2 - 12 = 3 spaces, and the subtraction cannot go below
  // 2.
  size_t width = 0;
  for (auto& r : rows) width = std::max(width, r.first.size());
  std::string out;
  for (auto& [left, right] : rows) {
    if (left.empty()) {
      out += "  (" + right + ")\n";
      continue;
    }
    out += "  " + left + (right.empty() ? "" : std::string(width + 2 - left.size(), ' ') + right) + "\n";
  }
  return out;
}

bool Options::given(const std::string& name) const {
  for (const Listed& s : listed_)
    if (s.name == name) return s.seen > 0;
  return false;
}

// Stops at the first error, by which time earlier options may already have written their
// variables. Help returns at once, before later words and the exclusive pairs are looked at.
bool Options::parse(const Args& args, std::string& error) {
  bool positional_seen = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "-h" || word == "--help") {
      help_asked_ = true;
      return true;
    }
    // A lone "-" is not an option here; it goes on to the positional word, where read_text()
    // refuses it.
    if (word.size() > 1 && word[0] == '-') {
      // "--name=value" is "--name value"; the value may itself hold '='.
      size_t eq = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
      // Without '=' `eq` is npos and the whole word is the name. Words with a single dash are
      // never split.
      const std::string a = word.substr(0, eq);
      Listed* s = find(a);
      if (!s) {
        error = "unknown option " + quote_input(a);
        return false;
      }
      if (s->seen && !s->repeat) {
        error = a + " is given more than once";
        return false;
      }
      ++s->seen;
      if (!s->takes_value) {
        if (eq != std::string::npos) {
          error = a + " takes no value, not " + quote_input(word.substr(eq + 1));
          return false;
        }
        *s->flag = true;
        continue;
      }
      if (eq == std::string::npos && i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      // A missing value is not taken from the next option ("--store --memory"), nor given as
      // one after '=' ("--store=--memory").
      const std::string v = eq == std::string::npos ? args[++i] : word.substr(eq + 1);
      std::string why;
      // A value starting with "--" is refused before its reader runs; one with a single dash still
      // reaches the reader, which decides.
      if (v.rfind("--", 0) == 0 || !s->read(v, why)) {
        error = a + " needs " + (why.empty() ? s->what + ", not " + quote_input(v) : why);
        return false;
      }
      continue;
    }
    if (!positional_ || positional_seen) {
      error = "unexpected " + quote_input(word);
      return false;
    }
    std::string why;
    if (!read_text(word, "a file path", *positional_, why)) {
      error = "the " + positional_what_ + " needs " + why;
      return false;
    }
    positional_seen = true;
  }
  // Checked after all words, so the order of the two options does not matter.
  for (auto& [x, y] : exclusive_)
    if (given(x) && given(y)) {
      error = x + " and " + y + " do not go together";
      return false;
    }
  return true;
}

bool read_command_line(Options& p, const Args& args, const char* command, const char* usage, int& rc) {
  std::string error;
  // The first of the two wins: "--bogus --help" is a usage error, "--help --bogus" prints the
  // list.
  if (!p.parse(args, error)) {
    std::fprintf(stderr, "%s: %s\n%s(%s --help lists the options)\n", command, error.c_str(), usage, command);
    rc = 2;
    return false;
  }
  if (p.help_asked()) {
    std::printf("%s\noptions:\n%s", usage, p.help().c_str());
    rc = 0;
    return false;
  }
  return true;
}

}  // namespace pf
