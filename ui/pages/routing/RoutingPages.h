#pragma once

#include "ui/pages/PlaceholderPage.h"
#include "ui/pages/routing/ModRoutingPage.h"

#include <functional>

class BrevalonProcessor;

// The pages of the routing and mix family that the drawer's bridges show: the
// modulation matrix, the patch graph and MIDI routing, and the mixer's
// MASTER page.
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

class MixMasterPage : public PlaceholderPage
{
public:
    explicit MixMasterPage (BrevalonProcessor& processor);
};
} // namespace brevalon
