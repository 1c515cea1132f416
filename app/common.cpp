#include <cstdlib>

#include "app/commands.h"

namespace pf {

bool take_common_options(Args& args, CommonOptions& o, std::string& error) {
  Args rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--memory") {
      o.memory = true;
    } else if (a == "--store") {
      if (!value(o.store_path)) return false;
      // An empty path would quietly mean the default file, and "--memory" a file of that name.
      if (o.store_path.empty() || o.store_path.rfind("--", 0) == 0) {
        error = "--store needs a file path, not '" + o.store_path + "'";
        return false;
      }
    } else if (a == "--seed") {
      if (!value(v)) return false;
      char* end = nullptr;
      o.seed = std::strtoull(v.c_str(), &end, 10);
      if (v.empty() || *end) {
        error = "--seed takes a whole number, not '" + v + "'";
        return false;
      }
      o.seed_given = true;
    } else if (a == "--dt") {
      if (!value(v)) return false;
      char* end = nullptr;
      o.dt = std::strtod(v.c_str(), &end);
      if (v.empty() || *end || !(o.dt >= 0)) {
        error = "--dt takes seconds, not '" + v + "'";
        return false;
      }
    } else if (a == "--scene") {
      if (!value(o.scene)) return false;
    } else {
      rest.push_back(a);
    }
  }
  if (o.memory && !o.store_path.empty()) {
    error = "--store and --memory do not go together";
    return false;
  }
  args = rest;
  return true;
}

std::unique_ptr<Store> make_store(const CommonOptions& o) {
  if (o.memory) return std::make_unique<Store>();
  return std::make_unique<Store>(sqlite_backend(o.store_path.empty() ? default_store_path() : o.store_path));
}

}  // namespace pf
