// Switches the hub between its chapter 1 view (with its panel) and its chapter 2 view.
#pragma once
#include "engine/scene/component.h"

namespace pf {

class main_menu_asli : public Component {
 public:
  Object* chapter1 = nullptr;
  Object* chapter2 = nullptr;
  Object* panel = nullptr;         // shown together with chapter 1
  Object* main_chapter = nullptr;  // held for the scene; no step uses it

  bool ch_1 = false;
  bool ch_2 = false;
  bool ch_3 = false;     // lowered by chapter3s; no step reads it
  bool main_ch = false;  // raised at start, lowered by main_shapters; no step reads it

  void start() override;
  void update() override;
  void chapter1s() { ch_1 = true; }
  void chapter2s() { ch_2 = true; }
  void chapter3s() { ch_3 = false; }
  void main_shapters() { main_ch = false; }
};

}  // namespace pf
