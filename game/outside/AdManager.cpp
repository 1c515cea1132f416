#include "game/outside/AdManager.h"

#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "engine/services/services.h"

namespace pf {

void AdManager::show() {
  Services& s = engine().services();
  AdService* ads = s.adverts();
  if (!ads) return;  // adverts are off (no key, or a malformed one)
  ads->set_key(s.advert_key());
  ads->show_banner(kAdCentre, kAdBottom);
}

void AdManager::awake() { show(); }
void AdManager::start() { show(); }

PF_REGISTER(AdManager, nullptr);

}  // namespace pf
