// Scene text to one JSON document.
#include <set>
#include <string>
#include <vector>

#include "engine/scene/load/build.h"

namespace pf {

namespace {

// Where the text nests arrays and objects deeper than kMaxJsonDepth (outside strings), or npos.
size_t too_deep(const std::string& text) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string::npos;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

void put_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// The string that starts at text[i] (a '"') as the parser reads it, escapes decoded, so that
// "a" and "\u0061" are the same key; i ends after the closing quote. The text is valid JSON.
std::string read_string(const std::string& text, size_t& i) {
  std::string out;
  ++i;
  while (i < text.size() && text[i] != '"') {
    char c = text[i++];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i >= text.size()) break;
    char e = text[i++];
    switch (e) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'u': {
        auto hex4 = [&](size_t at) {
          uint32_t v = 0;
          for (size_t k = 0; k < 4 && at + k < text.size(); ++k) v = v * 16 + uint32_t(hex_digit(text[at + k]));
          return v;
        };
        uint32_t cp = hex4(i);
        i += 4;
        if (cp >= 0xD800 && cp < 0xDC00 && i + 6 <= text.size() && text[i] == '\\' && text[i + 1] == 'u') {
          uint32_t lo = hex4(i + 2);
          i += 6;
          cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        }
        put_utf8(out, cp);
        break;
      }
      default: out += e;  // '"', '\\', '/'
    }
  }
  ++i;
  return out;
}

// Where a key appears a second time in one object of the (valid JSON) text, or npos; `key` is
// set to it. The parser would keep the last one and drop the other without a word.
size_t duplicate_key(const std::string& text, std::string& key) {
  struct Level {
    bool object;
    bool want_key;
    std::set<std::string> keys;
  };
  std::vector<Level> open;
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '"') {
      size_t at = i;
      std::string s = read_string(text, i);
      if (!open.empty() && open.back().object && open.back().want_key) {
        open.back().want_key = false;
        if (!open.back().keys.insert(std::move(s)).second) {
          size_t j = at;
          key = read_string(text, j);
          return at;
        }
      }
      continue;
    }
    if (c == '{' || c == '[') open.push_back({c == '{', c == '{', {}});
    else if ((c == '}' || c == ']') && !open.empty()) open.pop_back();
    else if (c == ',' && !open.empty() && open.back().object) open.back().want_key = true;
    ++i;
  }
  return std::string::npos;
}

}  // namespace

std::string text_location(const std::string& text, size_t byte) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

Json parse_scene_json(const std::string& text, const std::string& file) {
  if (text.size() > kMaxFileBytes) throw SceneError(file + ": larger than 32 MiB");
  // Copying and freeing JSON values recurses; a file nested thousands deep would overflow the stack.
  if (size_t at = too_deep(text); at != std::string::npos)
    throw SceneError(file + ": " + text_location(text, at) + ": nested deeper than " + std::to_string(kMaxJsonDepth) +
                     " levels of arrays and objects");
  // The JSON reader takes a NUL byte for the end of the text: what follows one would be dropped
  // unread (and a NUL is no JSON anywhere).
  if (size_t at = text.find('\0'); at != std::string::npos)
    throw SceneError(file + ": " + text_location(text, at) + ": not valid JSON (a NUL byte)");
  Json doc;
  try {
    doc = Json::parse(text);
  } catch (const Json::parse_error& e) {
    std::string what = e.what();
    size_t p = what.find("syntax error");
    throw SceneError(file + ": " + text_location(text, e.byte ? e.byte - 1 : 0) + ": not valid JSON (" +
                     (p == std::string::npos ? what : what.substr(p)) + ")");
  } catch (const Json::exception& e) {
    // A number too big for any type ("1e999") is an out_of_range error, not a parse_error.
    std::string what = e.what();
    size_t p = what.find("] ");
    throw SceneError(file + ": not valid JSON (" + (p == std::string::npos ? what : what.substr(p + 2)) + ")");
  }
  if (!doc.is_object()) throw SceneError(file + ": a scene file is one JSON object");
  std::string key;
  if (size_t at = duplicate_key(text, key); at != std::string::npos)
    throw SceneError(file + ": " + text_location(text, at) + ": key " + Json(key).dump(-1, ' ', false, Json::error_handler_t::replace) +
                     " appears twice in one object (the second would hide the first)");
  return doc;
}

}  // namespace pf
