// The page requests of the strip components: flags menus1 ... menus9, each raised by its button
// operation page1 ... page9. Only the strip's own frame step lowers them.
#pragma once
#include <string>

#include "engine/scene/registry.h"

namespace pf {

struct PageRequests {
  static constexpr int kPages = 9;
  bool menus[kPages] = {};
};

// Registers the fields menus1 ... menus9 and the operations page1 ... page9 of strip class C.
template <class C>
void add_page_requests(TypeBuilder<C>& t) {
  for (int i = 0; i < PageRequests::kPages; ++i) {
    std::string n = std::to_string(i + 1);
    t.info().fields.push_back(FieldInfo::element("menus" + n, Kind::Bool, [](Component& c, size_t k) -> void* {
      return &static_cast<C&>(c).menus[k];
    }, size_t(i)));
    t.op("page" + n, [](C& c, size_t k) { c.menus[k] = true; }, size_t(i));
  }
}

// The world x bounds of pages 1 to 6 of slide and slideppb, 400 units apart.
inline float page_bound(int page) { return -152.0f - 400.0f * float(page - 1); }

}  // namespace pf
