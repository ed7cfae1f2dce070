#pragma once

#include "ui/pages/PlaceholderPage.h"
#include "ui/pages/routing/ModRoutingPage.h"
#include "ui/pages/routing/MidiRoutingPage.h"
#include "ui/pages/routing/PatchRoutingPage.h"

#include <functional>

class BrevalonProcessor;

// The pages of the routing and mix family that the drawer's bridges show: the
// modulation matrix, the patch graph and MIDI routing, and the three mixer
// pages.
namespace brevalon
{
class MixSourcesPage : public PlaceholderPage
{
public:
    explicit MixSourcesPage (BrevalonProcessor& processor);
};

class MixSendsPage : public PlaceholderPage
{
public:
    explicit MixSendsPage (BrevalonProcessor& processor);
};

class MixMasterPage : public PlaceholderPage
{
public:
    explicit MixMasterPage (BrevalonProcessor& processor);
};
} // namespace brevalon
