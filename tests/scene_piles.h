// Scene text for what the physics' limits are about: objects heaped in one place. Shared by the
// limit tests and the benchmark of the worst frame the limits allow.
#pragma once
#include <string>

namespace pf::test {

// `n` objects named PREFIX0, PREFIX1, ... at the origin, each with `keys` and `k` colliders there,
// as entries of an "objects" list.
inline std::string pile(const std::string& prefix, int n, int k, const std::string& keys = "") {
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += std::string(i ? ", " : "") + "{\"name\": \"" + prefix + std::to_string(i) + "\"" + keys + ", \"colliders\": [";
    for (int j = 0; j < k; ++j) s += std::string(j ? ", " : "") + "{\"radius\": 0.5}";
    s += "]}";
  }
  return s;
}

}  // namespace pf::test
