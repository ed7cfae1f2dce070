#pragma once

#include "ui/lookandfeel/Ease.h"
#include "ui/pages/routing/RoutingPage.h"

#include <juce_gui_basics/juce_gui_basics.h>

class BrevalonProcessor;

// The stereo control of the MASTER mix page: a track whose coloured band shows
// the stereo image (centred on the pan, as wide as the width) and a readout
// ("L50  140%"). A left drag moves the pan, a right drag the width (twice as
// fast: the track spans it twice), a double-click resets both. It edits
// "stereo-pan" and "stereo-width", each step one complete host gesture, and
// follows them on its frame timer.
//
// Message thread only.
namespace brevalon
{
class PanWidthBar : public juce::Component,
                    public FrameTimer
{
public:
    explicit PanWidthBar (BrevalonProcessor& processor);
    ~PanWidthBar() override;

    static constexpr const char* panParameterId = "stereo-pan";
    static constexpr const char* widthParameterId = "stereo-width";

    juce::Rectangle<float> trackArea() const;
    juce::Rectangle<float> readoutArea() const;
    // The band the image covers on the track (x from, x to).
    std::pair<float, float> bandSpan() const;
    // "L50  140%", "C  100%".
    static juce::String readoutText (float pan, float width);
    juce::String readoutText() const;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void onFrame() override;

private:
    RoutingPage::Binding panBinding, widthBinding;
    float shownPan = -1.0f, shownWidth = -1.0f;
    float dragStart = 0.0f;
    bool draggingWidth = false;

    JUCE_DECLARE_NON_COPYABLE (PanWidthBar)
};
} // namespace brevalon
