// The hub's chapter buttons and level pages: a chapter button opens its page (and the page bar
// with the back button); back shows the three chapter buttons again.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class menu_mainlevel : public Component {
 public:
  Object* levels1 = nullptr;  // the level pages of chapters 1, 2 and 3
  Object* levels2 = nullptr;
  Object* levels3 = nullptr;
  Object* btn1 = nullptr;  // the chapter buttons
  Object* btn2 = nullptr;
  Object* btn3 = nullptr;
  Object* panel = nullptr;  // shown while a page is open

  bool menus = false;
  bool menus2 = false;
  bool menus3 = false;
  bool bazgasht = false;

  void start() override;
  void update() override;
  void level1() { menus = true; }
  void level1sp() { menus = false; }
  void level2() { menus2 = true; }
  void level2sp() { menus2 = false; }
  void level3() { menus3 = true; }
  void level3sp() { menus3 = false; }
  void bazgashts() { bazgasht = true; }
  void bazgashtsp() { bazgasht = false; }

 private:
  static constexpr int kPerPage = 35;  // levels on a chapter page
  void ring_to_page(int page);
  void show(bool p1, bool p2, bool p3, bool buttons, bool panel_on);
};

}  // namespace pf
