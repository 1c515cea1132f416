// Services outside the game: opening links, starting other apps, adverts. Each has a desktop
// implementation and a recording one; the engine holds one set.
#pragma once

namespace pf {

class Services {
 public:
  virtual ~Services() = default;
};

}  // namespace pf
