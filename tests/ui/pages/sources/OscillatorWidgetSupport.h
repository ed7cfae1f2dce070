#pragma once

#include "../../controls/ControlTestSupport.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/SelectionPanel.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/shared/HoveredRoute.h"

#include <gtest/gtest.h>

namespace brevalon::test
{
// The oscillator widgets on a hosted processor, under a root that stands in for
// the editor: the selection panel over everything, the process-wide hover
// state cleared before and after.
class OscillatorWidgetTest : public UiTest
{
protected:
    OscillatorWidgetTest()
    {
        ease::clockMs = &ManualClock::read;
        clearLookedAtSources();
        processor.selectedModSource = -1;
        root.setSize (640, 420);
        root.addAndMakeVisible (panel);
        panel.setBounds (root.getLocalBounds());
        styled (root);
    }

    ~OscillatorWidgetTest() override
    {
        clearLookedAtSources();
        ease::clockMs = &juce::Time::getMillisecondCounterHiRes;
    }

    static void clearLookedAtSources()
    {
        hoveredModSource = {};
        hoveredRoute = {};
        modSourcesPageShown = false;
    }

    // Adds a widget to the root, under the panel.
    template <class Widget>
    Widget& place (Widget& widget, juce::Rectangle<int> bounds)
    {
        root.addAndMakeVisible (widget);
        widget.setBounds (bounds);
        panel.toFront (false);
        return widget;
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // Lets the panel finish opening or closing.
    void settlePanel()
    {
        ManualClock::nowMs += 400.0;
        panel.step (ManualClock::nowMs);
    }

    // Picks item `item` of heading group `group` in the open panel.
    void pickInPanel (int group, int item)
    {
        settlePanel();
        ASSERT_TRUE (panel.isOpen());
        panel.mouseDown (mouseAt (panel, panel.headingBounds (group).getCentre()));
        panel.mouseDown (mouseAt (panel, panel.itemBounds (item).getCentre()));
        settlePanel();
    }

    // Exactly one complete gesture with at least one change, then a reset.
    static void expectOneGesture (GestureCounter& g, const juce::String& what)
    {
        EXPECT_EQ (g.begins, 1) << what;
        EXPECT_GT (g.changes, 0) << what;
        EXPECT_TRUE (g.balanced()) << what << ": " << g.begins << " begins, " << g.ends << " ends, "
                                   << g.changesOutsideGesture << " changes outside";
        g.reset();
    }

    static void expectNothingSent (GestureCounter& g, const juce::String& what)
    {
        EXPECT_EQ (g.begins, 0) << what;
        EXPECT_EQ (g.changes, 0) << what;
        g.reset();
    }

    BrevalonProcessor processor;
    juce::Component root;
    SelectionPanel panel;
};
} // namespace brevalon::test
