#pragma once

#include "ui/controls/ControlSpec.h"
#include "ui/controls/OwnsParameters.h"
#include "ui/controls/ParameterControl.h"
#include "ui/controls/ParameterFollower.h"
#include "ui/shared/CachedLayer.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace brevalon
{
// A panel that groups controls: a rounded raised surface with a 26 px header
// holding a title, optionally a power switch bound to a module's on/off
// parameter, and optionally a strip of page tabs. Subclasses lay out their own
// content below the header.
class Card : public juce::Component,
             public juce::Timer,
             public audit::OwnsParameters
{
public:
    static constexpr int headerHeight = 26;

    Card (juce::AudioProcessorValueTreeState& state, juce::String title, const char* powerParamId);
    ~Card() override;

    virtual void pageChanged() {}
    virtual void paintContent (juce::Graphics&) {}
    virtual void powerChanged() {}

    void selectPage (int page);
    void setPages (juce::StringArray names);
    void setTitle (juce::String newTitle);
    void showPowerSwitch (int index);

    bool isPowerOn() const;
    bool isPowerSwitchOn (int index) const;
    int getCurrentPage() const noexcept { return currentPage; }
    const juce::String& getTitle() const noexcept { return title; }

    // Lights the power switch up twice within 800 ms when it is off (a control
    // of a switched-off module was pressed).
    void flashPower();
    float getFlashLevel() const noexcept { return flashLevel; }

    juce::Rectangle<int> tabBounds (int page) const;
    juce::Rectangle<int> tabStripBounds() const;
    juce::Rectangle<int> powerBounds() const;
    juce::Rectangle<int> contentBounds() const;

    juce::StringArray ownedParameterIds() const override;

    // Pages whose tab carries a marker dot.
    std::function<bool (int)> tabMarker;

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void timerCallback() override;

    // A hidden "ON" button bound to the parameter; its click handler (which the
    // follower also runs when the parameter moves) sets the target's
    // "moduleOff".
    struct PowerSwitch
    {
        PowerSwitch (Card& owner, juce::RangedAudioParameter& parameter, juce::Component& target);

        std::unique_ptr<juce::TextButton> button;
        std::unique_ptr<ButtonFollower> follower;
        juce::Component* target;
    };

    // The hidden button of a power switch (clicking it toggles the parameter).
    juce::Button* powerButton (int index) const;

    // The controls made by add, in order.
    const std::vector<std::unique_ptr<ParameterControl>>& getControls() const noexcept { return controls; }

protected:
    // A parameter control owned by the card, added to parent (the card when
    // null); a press on it flashes the card's power switch. A boolean
    // parameter's label becomes its switch text.
    ParameterControl& add (const ControlSpec& spec, juce::Component* parent = nullptr);
    // The ControlSpec's parameter in the card's tree, or null.
    juce::RangedAudioParameter* parameterOf (const ControlSpec& spec) const;

    // The two ways the cards add a control of their tables, each laid out at
    // once. A knob: pie and field kinds become plain knobs, a stepped pie a
    // stepped knob; the compact caption below, in the muted ink.
    ParameterControl& addKnobControl (const ControlSpec& spec, juce::Component* parent = nullptr);
    // A switch, stepper or field as a bottom row holds it: with its ControlSpec's
    // keepCaption its compact caption below in the muted ink, otherwise its
    // value strip across the top (row mode).
    ParameterControl& addRowControl (const ControlSpec& spec, juce::Component* parent = nullptr);

    int addPower (const char* paramId, juce::Component& target);
    void applyPower (PowerSwitch& power);

    juce::AudioProcessorValueTreeState& stateTree;
    std::vector<std::unique_ptr<ParameterControl>> controls;
    juce::StringArray ownedIds;

private:
    bool inPowerZone (juce::Point<int> p) const;
    int tabAt (juce::Point<int> p) const;
    void repaintHeader();

    juce::String title;
    juce::StringArray pages;
    int currentPage = 0;
    int hoveredTab = -1;
    bool powerHovered = false;
    // The card's surface (its gradient, rim and sheen), drawn once per size,
    // pixel scale and colours.
    CachedLayer surfaceLayer;
    // The header over it, drawn once per state of its switch, texts and tabs.
    CachedLayer headerLayer;
    float flashLevel = 0.0f;
    double flashTime = 0.0;
    std::vector<std::unique_ptr<PowerSwitch>> powerSwitches;
    int headerSwitch = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Card)
};

// The card of a popover: rows of fixed-size cells.
class PopoverCard : public Card
{
public:
    struct Cell
    {
        juce::Component* component;
        int width;
        int height;
    };

    PopoverCard (juce::AudioProcessorValueTreeState& state, const juce::String& title);

    // A compact knob with its caption below, in a 64 x 66 cell (pie and field
    // kinds become plain knobs, stepped pies stepped knobs).
    ParameterControl& addKnob (const ControlSpec& spec);
    // A switch, stepper or field with its caption below (or, without a
    // caption, its value strip at the top), in a 64 x 44 cell.
    ParameterControl& addSwitch (const ControlSpec& spec);

    // A component in a 64 px wide cell; with a caption it is wrapped in a
    // captioned cell 56 px high (height is then not used).
    juce::Component* addComponent (std::unique_ptr<juce::Component> component, int height, juce::String caption);
    void newRow();
    void fitToContent();

    void resized() override;

    const std::vector<std::vector<Cell>>& getRows() const noexcept { return rows; }
    int getTitleWidth() const noexcept { return titleWidth; }

protected:
    void appendCell (juce::Component* component, int width, int height);
    // addKnob and addSwitch without a cell, into a parent of the caller's.
    ParameterControl& addKnobTo (const ControlSpec& spec, juce::Component* parent);
    ParameterControl& addSwitchTo (const ControlSpec& spec, juce::Component* parent);

private:
    std::vector<std::vector<Cell>> rows;
    std::vector<std::unique_ptr<juce::Component>> extras;
    int titleWidth = 0;
};

// Places the components side by side in equal cells of area.width /
// max(n, minCells), the group centred.
void layoutRow (const std::vector<juce::Component*>& components, juce::Rectangle<int> area, int minCells);
} // namespace brevalon
