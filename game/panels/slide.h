// A page strip that slides left, 1000 units per second, while a page request is raised and the
// strip is still at or right of that page's bound; shows the page's indicator as it goes.
#pragma once
#include <cstdint>

#include "engine/scene/component.h"
#include "game/panels/page_requests.h"

namespace pf {

class slide : public Component, public PageRequests {
 public:
  Vec3 direction;
  int32_t zz = 0;  // kept for scenes that set it; the strip does not use it
  Object* menusss1 = nullptr;
  Object* menusss2 = nullptr;
  Object* menusss3 = nullptr;
  Object* menusss4 = nullptr;
  Object* menusss5 = nullptr;
  Object* menusss6 = nullptr;
  Object* menusss7 = nullptr;

  void start() override;
  void update() override;

 private:
  Object* indicator(int k) const;
};

}  // namespace pf
