// The strip's scroll panel with its back, forward and list buttons.
#include "ZorPages.h"

// Until the scroll and list buttons are built the strip has no scroll panel: FUpDownPanel stays empty, and
// the layout then gives the tabs the whole strip.
void TZorPages::CreateUpDownIfNeed(bool) {}
