// A short notice: a text object shown with its words for a few seconds, then hidden again. One
// object may serve several components (the hub's note band says both what opens a locked level and
// what a tap on the gift did): whoever showed its words last owns it, and an earlier one's time
// running out no longer hides it.
#pragma once
#include <string>

#include "engine/scene/object.h"

namespace pf {

struct Notice {
  float left = 0;     // seconds still shown; 0 when this caller shows nothing
  std::string words;  // what this caller put in the object
};

// Puts `words` (English source; drawn in the player's language) in the note and shows it.
// Nothing when the scene left the note unset or gave it no text.
void show_notice(Notice& n, Object* note, const std::string& words, float seconds);

// Counts the notice down by `dt`; it goes when its time is up or, with `tapped`, at once.
// False when it shows nothing (any more), so the caller may rest.
bool run_notice(Notice& n, Object* note, float dt, bool tapped = false);

// A touch went down or a key was pressed in this frame.
bool tapped_this_frame();

// A banked score as the hub writes prices: "950", "12.3k", "400k", "1.5M" (cut, not rounded,
// so that 399999 is never "400k"), with the language's decimal separator.
std::string short_points(float v);

}  // namespace pf
