#pragma once

#include "ui/controls/Card.h"
#include "ui/controls/ControlSpec.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/pages/sources/ValueWatch.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// The play page: the voice-wide playing settings in four cards side by side,
// "PITCH" (bend range and transposition), "VOICE" (poly or mono, priority,
// legato, retrigger), "GLIDE" (time, curve, always) and "STACK" (unison
// voices, detune, width). Each card but VOICE draws a small live picture of its
// settings beside its controls. The play strip is the compact card of the four
// most used of these controls that stands among the performance controls.
//
// Message thread only.
namespace brevalon
{
class PlayPage : public juce::Component
{
public:
    // One card: its title, the controls added as knobs and the ones added as
    // switches, steppers and fields.
    struct Group
    {
        const char* title;
        std::vector<ControlSpec> controls;
        std::vector<ControlSpec> secondControls;
    };

    class GroupCard : public Card
    {
    public:
        enum Kind
        {
            voice = 0,
            pitch,
            glide,
            stack
        };

        // A control and how it sits: the height it is given, the distance from
        // its top to the line it is centred on in a row, and its height when
        // the cells are stacked.
        struct Cell
        {
            juce::Component* control;
            int height;
            int anchor;
            int stackHeight;
        };

        GroupCard (juce::AudioProcessorValueTreeState& state, const Group& group);
        ~GroupCard() override;

        // Repaints the card when the parameter moves (nothing for a null id or
        // one the tree does not hold).
        void watch (const char* parameterId);
        // What the card's frame timer does while it shows: repaints the card
        // when a watched parameter moved since the last look; true then.
        bool followParameters();

        Kind getKind() const noexcept { return groupKind; }
        const std::vector<Cell>& getCells() const noexcept { return cells; }
        juce::Rectangle<int> getControlsArea() const noexcept { return controlsArea; }
        juce::Rectangle<int> getPictureArea() const noexcept { return pictureArea; }
        int watchedCount() const noexcept { return watchers.size(); }

        void resized() override;
        void paintContent (juce::Graphics& g) override;

    private:
        // The frame timer that compares the watched values (the card's own
        // timer flashes its power switch).
        struct Follower : FrameTimer
        {
            explicit Follower (GroupCard& c) : card (c) {}
            void onFrame() override;
            GroupCard& card;
        };

        static int rowOf (int cell, int cellCount, int rows, bool twoPerRow);
        void layOutRows (int rows, bool twoPerRow);
        void layOutStacked();
        void paintPitch (juce::Graphics& g, juce::Rectangle<float> inner);
        void paintGlide (juce::Graphics& g, juce::Rectangle<float> inner);
        void paintStack (juce::Graphics& g, juce::Rectangle<float> inner);
        float valueOf (const char* parameterId) const;

        Kind groupKind = voice;
        std::vector<Cell> cells;
        juce::Rectangle<int> controlsArea, pictureArea;
        ValueWatch watchers;
        Follower follower { *this };
    };

    PlayPage();
    ~PlayPage() override;

    const std::vector<std::unique_ptr<GroupCard>>& getCards() const noexcept { return cards; }

    void resized() override;
    void paint (juce::Graphics&) override {}

private:
    friend std::unique_ptr<PlayPage> makePlayPage (juce::AudioProcessorValueTreeState& state);

    std::vector<std::unique_ptr<GroupCard>> cards;
};

// The page with its four cards, in the order of playGroups.
std::unique_ptr<PlayPage> makePlayPage (juce::AudioProcessorValueTreeState& state);

// PITCH, VOICE, GLIDE and STACK.
std::vector<PlayPage::Group> playGroups();

// The card of the play strip: the POLY/MONO and LEGATO switches stacked on the
// left, the glide time and bend range knobs beside them; no header.
class PlayStrip : public Card
{
public:
    explicit PlayStrip (juce::AudioProcessorValueTreeState& state);

    const std::vector<ParameterControl*>& getSwitches() const noexcept { return switches; }
    const std::vector<ParameterControl*>& getKnobs() const noexcept { return knobs; }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    std::vector<ParameterControl*> switches, knobs;
};

// The specs of the play strip, switches first.
std::vector<ControlSpec> playStripSpecs();

// The bend control's text: "±" with the range in semitones (2 to 24) and " st";
// empty when the tree has no "pitch-bend-range".
juce::String bendRangeText (juce::AudioProcessorValueTreeState& state);

// The leading sign and digits of the parameter's current value text as an
// integer ("+12 st" gives 12); 0 when the tree does not hold the parameter.
int integerValueOf (juce::AudioProcessorValueTreeState& state, const char* parameterId);

// The glide picture's time for a normalised glide amount: "0 MS" up to 0.001,
// whole milliseconds below a second ("10 MS"), else seconds with two decimals
// ("10.00 S").
juce::String glideTimeText (float amount);

// A caption inside a picture: in capitals, the Caption font, the surface's
// secondary text colour.
void drawPictureCaption (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text,
                         juce::Justification justification);
} // namespace brevalon
