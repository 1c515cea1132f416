// Object templates: each template's chain ("template" naming the one it starts from) merged once,
// iteratively, so that long chains cost their length and never the stack.
#include <algorithm>

#include "engine/scene/load/build.h"

namespace pf {

namespace {
// Two orders must hold at once. The names are sorted, since key_index searches them by halves, and
// each stands at the number of its Key, since key_name indexes with it. A new key therefore goes
// into its sorted place here and at the same place in the enum.
const char* const kKeyNames[kKeys] = {
    "active", "body", "button", "camera", "children", "collider", "colliders", "color", "components", "layer", "loop",
    "modal", "name", "order", "parent", "passthrough", "pos", "rot", "scale", "size", "sound", "sprite", "tag", "text", "ui",
};

// The position of k in kKeyNames, or -1. lower_bound gives the first name not less than k, which
// need not be k: "colour" lands on "components", so the equality test decides.
int key_index(const std::string& k) {
  const char* const* end = kKeyNames + kKeys;
  const char* const* at = std::lower_bound(kKeyNames, end, k, [](const char* a, const std::string& b) { return b.compare(a) > 0; });
  return at != end && k == *at ? int(at - kKeyNames) : -1;
}
}  // namespace

const char* key_name(Key k) { return kKeyNames[int(k)]; }

// Lays def's keys over a copy of base's. A key in def replaces the inherited value whole; nothing
// inside it is merged. The entries point into the JSON, so the document must outlive them and stay
// unchanged.
ObjectEntry entry_over(const Json& def, const ObjectEntry* base) {
  ObjectEntry e;
  if (base) e = *base;
  std::string own_unknown;
  for (auto it = def.begin(); it != def.end(); ++it) {
    if (it.key() == "template") continue;
    int k = key_index(it.key());
    if (k >= 0) e.values[k] = &*it;
    else if (own_unknown.empty()) own_unknown = it.key();
  }
  // An unknown key of def's own is reported before an inherited one; with none of its own, the one
  // copied from base stands.
  if (!own_unknown.empty()) e.unknown = own_unknown;
  return e;
}

// Relies on by_name_ being sorted, so expand() calls it only after its sort. The result is an
// index into infos_, or -1.
int TemplateTable::find(const std::string& name) const {
  auto it = std::lower_bound(by_name_.begin(), by_name_.end(), name,
                             [](const std::pair<std::string, int>& a, const std::string& b) { return a.first < b; });
  return it != by_name_.end() && it->first == name ? it->second : -1;
}

// Rebuilds the table, so indices from an earlier call no longer hold. Parents are looked up once
// all the names are in, which lets a template start from one that stands later in the file.
void TemplateTable::expand(const Json& templates) {
  infos_.clear();
  by_name_.clear();
  for (auto it = templates.begin(); it != templates.end(); ++it) {
    TemplateInfo t;
    t.name = it.key();
    t.def = &*it;
    by_name_.emplace_back(t.name, int(infos_.size()));
    infos_.push_back(std::move(t));
  }
  std::sort(by_name_.begin(), by_name_.end());
  const int n = size();
  // Each template's parent, or the error that keeps any object from starting from it.
  std::vector<int> parent(static_cast<size_t>(n), -1);
  std::vector<std::string> own_error(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const Json& def = *infos_[size_t(i)].def;
    if (!def.is_object()) {
      own_error[size_t(i)] = "template '" + infos_[size_t(i)].name + "' is not a JSON object";
      continue;
    }
    auto tn = def.find("template");
    if (tn == def.end()) continue;
    if (!tn->is_string()) {
      own_error[size_t(i)] = "template '" + infos_[size_t(i)].name + "': expected template name";
      continue;
    }
    int p = find(tn->get<std::string>());
    if (p < 0) own_error[size_t(i)] = "no template '" + tn->get<std::string>() + "' in the scene";
    else parent[size_t(i)] = p;
  }
  // Walk each chain up to a template already done (or its end), then merge on the way back down.
  enum State : char { Fresh, OnPath, Done };
  std::vector<char> state(static_cast<size_t>(n), Fresh);
  std::vector<int> path;
  // For A from B from C the path is A, B, C, and the merge runs C, B, A. A later walk stops at the
  // first one that is Done, so each template is merged once.
  for (int start = 0; start < n; ++start) {
    path.clear();
    int at = start;
    while (at >= 0 && state[size_t(at)] == Fresh) {
      state[size_t(at)] = OnPath;
      path.push_back(at);
      if (!own_error[size_t(at)].empty()) break;
      at = parent[size_t(at)];
    }
    // A walk that stopped at a template with an error of its own also ends OnPath, hence the last
    // test. For A from B, B from C, C from B, the path is A, B, C and the walk is back at B: B and
    // C get this error, and A takes it from B below.
    if (at >= 0 && state[size_t(at)] == OnPath && own_error[size_t(at)].empty()) {
      // The chain came back to itself: every template on the loop includes itself.
      for (size_t k = std::find(path.begin(), path.end(), at) - path.begin(); k < path.size(); ++k) {
        TemplateInfo& t = infos_[size_t(path[k])];
        t.error = "template '" + t.name + "' includes itself";
        state[size_t(path[k])] = Done;
      }
    }
    // Backwards, so that a parent's entry or error is final before its child reads it.
    for (size_t k = path.size(); k-- > 0;) {
      int id = path[k];
      TemplateInfo& t = infos_[size_t(id)];
      if (state[size_t(id)] == Done) continue;
      state[size_t(id)] = Done;
      if (!own_error[size_t(id)].empty()) {
        t.error = own_error[size_t(id)];
        continue;
      }
      int p = parent[size_t(id)];
      if (p >= 0) {
        const TemplateInfo& up = infos_[size_t(p)];
        if (!up.error.empty()) {
          t.error = up.error;
          continue;
        }
        t.parent = p;
        // The root is handed down from the end of the chain, where a template is its own root.
        t.root = up.root;
        t.entry = entry_over(*t.def, &up.entry);
      } else {
        t.root = id;
        t.entry = entry_over(*t.def, nullptr);
      }
    }
  }
}

}  // namespace pf
