#pragma once

#include "ui/pages/PlaceholderPage.h"

#include <functional>

class BrevalonProcessor;

// The pages of the routing and mix family that the drawer's bridges show: the
// modulation matrix, the patch graph and MIDI routing, and the three mixer
// pages.
namespace brevalon
{
class ModRoutingPage : public PlaceholderPage
{
public:
    explicit ModRoutingPage (BrevalonProcessor& processor);

    // 300 + s shows only the routes of source s.
    void handleRegionCommand (int command);
    // The source whose routes alone are shown, -1 for all.
    int shownSource() const noexcept { return onlySource; }

    std::function<void (const juce::String& description, juce::Component& source, const juce::Image& image)> onStartDrag;
    std::function<void (const juce::String& sourceId)> onShowSource;

private:
    int onlySource = -1;
};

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
