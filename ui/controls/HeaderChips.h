#pragma once

#include "ui/controls/OwnsParameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class BrevalonProcessor;

// The small self-drawn widgets of the editor's header: the tempo, preset and CPU
// chips, the stereo peak meter, the rating stars and the glyph buttons. Chips
// that show live engine data read the processor from their own timers.
namespace brevalon
{
// ceil(text width in the Chip font) + 16.
int chipWidthFor (const juce::String& text);
// 0 for silence; the peak in dB from -48 to 0 mapped to 0..1.
float meterPosition (float peak);
// Green through yellow and orange to red along the meter.
juce::Colour meterColour (float position);

class TempoChip : public juce::Component,
                  public juce::Timer,
                  public audit::OwnsParameters
{
public:
    explicit TempoChip (BrevalonProcessor& processor);
    ~TempoChip() override;

    void beginEntry();
    void endEntry (bool commit);
    // The synthesiser's own tempo and its switch, which a typed tempo sets.
    juce::StringArray ownedParameterIds() const override;

    // "120" for a whole tempo, "127.5" otherwise (one decimal).
    static juce::String tempoText (double bpm);
    juce::TextEditor& getEntry() noexcept { return entry; }
    int getState() const noexcept { return state; }

    void timerCallback() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    BrevalonProcessor& processor;
    juce::TextEditor entry;
    juce::uint8 state = 0;
    double shownTempo = -1.0;
};

class PresetChip : public juce::Component
{
public:
    PresetChip();

    std::function<void (int)> onClick; // with the release's x
    std::function<void (int)> onStep;  // -1 or +1

    void setPresetName (juce::String name);
    void setOrigin (juce::String bank, juce::String path);
    const juce::String& getOrigin() const noexcept { return origin; }
    // The origin, or "PRESET", upper-cased.
    juce::String labelText() const;

    juce::TextButton& previousButton() noexcept { return previous; }
    juce::TextButton& nextButton() noexcept { return next; }

    // The chip in a state: 0 idle, 1 hovered, 2 pressed (paint passes the
    // pointer's state).
    void paintInState (juce::Graphics&, int state);

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    juce::TextButton previous { "<" }, next { ">" };
    juce::String presetName, origin;
};

class CpuChip : public juce::Component,
                public juce::Timer
{
public:
    explicit CpuChip (BrevalonProcessor* processor);
    ~CpuChip() override;

    // Adds one load sample (0..1) to the ten-second history.
    void addSample (float load);
    int sampleCount() const noexcept { return count; }

    void timerCallback() override;
    void paint (juce::Graphics&) override;

private:
    BrevalonProcessor* processor;
    std::array<float, 10> history {};
    int index = 0;
    int count = 0;
};

class HeaderMeter : public juce::Component,
                    public juce::Timer
{
public:
    explicit HeaderMeter (BrevalonProcessor* processor);
    ~HeaderMeter() override;

    // One 33 ms step with the two peaks taken from the processor; true when it
    // needs a repaint.
    bool step (float leftPeak, float rightPeak);
    float shownPeak (int channel) const { return shown[(size_t) channel]; }
    bool clipLit (int channel) const { return clipHold[(size_t) channel] > 0; }

    void timerCallback() override;
    void paint (juce::Graphics&) override;

private:
    BrevalonProcessor* processor;
    std::array<float, 2> shown {};
    std::array<int, 2> clipHold {};
};

class RatingStars : public juce::Component
{
public:
    RatingStars() = default;

    std::function<void (int)> onRate;

    void setRating (int rating);
    int getRating() const noexcept { return rating; }
    int getHoveredStar() const noexcept { return hoveredStar; }
    int starAt (int x) const;
    juce::Rectangle<int> starsBounds() const;

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    int rating = -1;
    int hoveredStar = -1;
};

class GlyphButton : public juce::Button
{
public:
    enum Glyph
    {
        undo = 0,
        redo,
        save,
        saveAs,
        keys
    };

    GlyphButton (const juce::String& name, int glyph);

    int glyph;

    void paintButton (juce::Graphics&, bool over, bool down) override;
    // Draws a glyph in the ink, centred in a button of this size.
    static void paintGlyph (juce::Graphics&, int glyph, int width, int height, juce::Colour ink);
};

class OverflowButton : public juce::Button
{
public:
    explicit OverflowButton (const juce::String& name);
    void paintButton (juce::Graphics&, bool over, bool down) override;
};
} // namespace brevalon
