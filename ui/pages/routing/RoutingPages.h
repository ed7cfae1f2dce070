#pragma once

#include "ui/pages/routing/ModRoutingPage.h"
#include "ui/pages/routing/MidiRoutingPage.h"
#include "ui/pages/routing/PatchRoutingPage.h"

#include <functional>

class BrevalonProcessor;

// The routing pages that the drawer's bridges show: the modulation matrix,
// the patch graph and MIDI routing.
