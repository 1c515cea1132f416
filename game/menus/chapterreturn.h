// Back from a level, the hub opens on the chapter page that holds that level, not on the chapter
// buttons. Sits in the hub after its menu_mainlevel, whose page requests it raises when it starts.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class chapterreturn : public Component {
 public:
  int per_page = 35;  // levels on one chapter page
  int pages = 3;

  void start() override;
};

}  // namespace pf
