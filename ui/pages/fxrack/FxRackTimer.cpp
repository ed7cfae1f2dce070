// The FX page's timer: the slot and lane level traces, following changes of
// the rack made elsewhere (host, undo, a loaded sound), the glow and pulse of
// the switches, and the page's own rate.

#include "ui/pages/fxrack/FxRackPage.h"

namespace brevalon
{
void FxRackPage::timerCallback() {}
} // namespace brevalon
