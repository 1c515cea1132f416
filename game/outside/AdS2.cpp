#include "game/outside/AdS2.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "engine/services/services.h"

namespace pf {

void AdS2::awake() {
  Services& s = engine().services();
  AdService* ads = s.adverts();
  if (!ads) return;  // adverts are off (no key, or a malformed one)
  ads->set_key(s.advert_key());
  ads->initialise();
  ads->preload_interstitial();
  ads->show_interstitial();
}

PF_REGISTER(AdS2, nullptr);

}  // namespace pf
