#pragma once

#include "ui/pages/PlaceholderPage.h"
#include "ui/pages/routing/ModRoutingPage.h"

#include <functional>

class BrevalonProcessor;

// The routing pages that the drawer's bridges show: the
// modulation matrix, the patch graph and MIDI routing.
namespace brevalon
{
class PatchRoutingPage : public PlaceholderPage
{
public:
    explicit PatchRoutingPage (BrevalonProcessor& processor);
};

class MidiRoutingPage : public PlaceholderPage
{
public:
    explicit MidiRoutingPage (BrevalonProcessor& processor);
};
} // namespace brevalon
