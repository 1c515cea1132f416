// The unlock board: removes LEVn and REFILBTTNn of every gated level 16..52 whose refill is
// stored ("DELn" reads n) when it starts, and keeps checking level 17 every frame.
#pragma once
#include <array>

#include "engine/scene/component.h"

namespace pf {

class shopping : public Component {
 public:
  static constexpr int kFirst = 16, kLast = 52, kCount = kLast - kFirst + 1;
  static bool l11;    // unused
  static int32_t i;   // unused

  // LEV[n - 16] is field "LEVn", REFILBTTN[n - 16] field "REFILBTTNn".
  std::array<Object*, kCount> LEV{};
  std::array<Object*, kCount> REFILBTTN{};

  void start() override;
  void update() override;

 private:
  void check(int n);
};

}  // namespace pf
