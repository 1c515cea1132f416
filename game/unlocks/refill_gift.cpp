#include "game/unlocks/refill_gift.h"

#include "engine/core/i18n.h"
#include "engine/engine.h"
#include "engine/scene/registry.h"
#include "game/play/UIManager.h"
#include "game/menus/active.h"
#include "game/menus/notice.h"

namespace pf {

namespace {
const std::string kI = "i";
const std::string kTaken = "DELgift";
const std::string kScore = "score";
constexpr int32_t kTakenMark = 10;
}  // namespace

void refill_gift::view(bool taken) {
  set_shown(unloc, taken);
  set_shown(loc, !taken);
  set_shown(season3, taken);
}

void refill_gift::start() {
  menus100 = false;
  view(false);
  i = store().get_int(kI);
  if (store().get_int(kTaken) == kTakenMark) view(true);
}

void refill_gift::update() {
  Store& st = store();
  bool took = false;
  if (menus100) {
    // Until a level has started in this run the scoreboard's score is not loaded yet: the banked
    // score is the stored one.
    if (!UIManager::score_loaded) {
      UIManager::score = st.get_float(kScore);
      UIManager::score_loaded = true;
    }
    if (st.get_int(kTaken) == kTakenMark) {
      // Taken already: the gift is not sold twice and its view stays as it is.
    } else if (UIManager::score < kPrice) {
      view(false);
    } else {
      i = 1;
      st.set_int(kI, 3);
      view(true);
      st.set_int(kTaken, kTakenMark);
      took = true;
    }
    menus100 = false;
  }
  if (took) {
    UIManager::score -= kPrice;
    st.set_float(kScore, UIManager::score);
  }
  if (i == 0) view(false);
  tell(took);
}

// A take says what it cost and what it gave in the note band; a refused tap shows nothing, as
// the gift always did (a notice already there still goes at the next tap).
void refill_gift::tell(bool took) {
  run_notice(notice_, note, engine().time().real_dt, tapped_this_frame());
  // Put in the player's language here: the hub's short numbers ("400k") are no number the
  // catalogue's lookup of drawn text would find.
  if (took)
    show_notice(notice_, note,
                with_numbers(translate(N_("Gift taken: %d points spent. The gift star is yours.")).c_str(),
                             {short_points(kPrice)}),
                seconds);
}

PF_REGISTER(refill_gift, [](TypeBuilder<refill_gift>& t) {
  t.field("loc", &refill_gift::loc)
      .field("unloc", &refill_gift::unloc)
      .field("season3", &refill_gift::season3)
      .field("menus100", &refill_gift::menus100)
      .field("i", &refill_gift::i)
      .field("note", &refill_gift::note)
      .field("seconds", &refill_gift::seconds)
      .op("openbtn", &refill_gift::openbtn);
});

}  // namespace pf
