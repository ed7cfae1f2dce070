/*
 * Builds the sub and noise cards from their spec tables, lays out the controls and shows those of
 * the current page. The base card makes the controls, and the raw pointers kept here are used to
 * place them and switch their visibility. Layout covers every page at once, so a page change only
 * toggles visibility. The sub card's wave picture is redrawn by polling the parameter on a frame
 * timer, whereas each noise source sits in a holder component that is shown or hidden as a whole.
 */
#include "ui/pages/sources/SubNoiseCards.h"

#include "ui/lookandfeel/Palette.h"
#include "ui/pages/sources/OscCard.h"
#include "ui/shared/PageDrawing.h"

#include <algorithm>
#include <cmath>

namespace brevalon::standing
{
SubCard::SubCard (juce::AudioProcessorValueTreeState& state) : Card (state, "SUB", "sub-on")
{
    const auto spec = specs::subCard();
    waveSelector = &add (spec.wave);
    levelControl = &addKnobControl (spec.level);
    levelControl->knobSize = 48;
    // The knob size changed after the control was built, so its layout is run again.
    levelControl->resized();

    sends = makeFaderStack (state, spec.sends);
    sends->onPressed = [this] { flashPower(); };
    addAndMakeVisible (*sends);

    for (const auto& c : spec.mixControls)
        mixControls.push_back (&addKnobControl (c));
    for (const auto& c : spec.uniControls)
        uniControls.push_back (&addKnobControl (c));
    startControl = &addRowControl (spec.start);

    waveValue = state.getRawParameterValue ("sub-wave");
    // Without the parameter there is nothing to poll: the timer stays off and shownWave answers 0.
    if (waveWatch.add (state, "sub-wave"))
        waveFollower.start();

    setPages ({ "WAVE", "UNI" });
    // pageChanged reaches through the pointers set above, so it must come after all the controls
    // are made.
    pageChanged();
}

// The timer calls back into the card, so it stops before the members it reads are destroyed.
SubCard::~SubCard() { waveFollower.stopTimer(); }

void SubCard::WaveFollower::onFrame()
{
    // While the card is off screen the watch keeps its old value, so a change made meanwhile is
    // noticed on the first frame after the card shows again.
    if (card.isShowing())
        card.followWave();
}

bool SubCard::followWave()
{
    if (! waveWatch.changed())
        return false;
    repaint (pictureBounds());
    return true;
}

int SubCard::shownWave() const
{
    if (waveValue == nullptr)
        return 0;
    const float value = waveValue->load (std::memory_order_relaxed);
    // Cuts 0..1 into six equal parts: 0.5 gives 3, and 1.0, which would give 6, is held at 5.
    // Negative and non-finite values give 0.
    return value < 0.0f || ! std::isfinite (value) ? 0 : std::min (5, (int) (std::min (1.0f, value) * 6.0f));
}

void SubCard::resized()
{
    const int w = getWidth(), h = getHeight();
    waveSelector->setBounds (4, 26, w - 8, 26);
    // Level and sends share the space right of the picture. With w 254, b is 54: level covers 139
    // to 193 and the sends 193 to 248, six units short of the edge.
    const int b = (w - 145) / 2;
    levelControl->setBounds (139, 54, b, 64);
    sends->setBounds (139 + b, 56, w - 145 - b, 60);
    layoutRow ({ mixControls.begin(), mixControls.end() }, { 6, 122, w - 12, h - 126 }, 4);

    const int h1 = (h - 32) / 2;
    // Only the first four go in the upper row; the minimum keeps the end iterator valid when there
    // are fewer.
    layoutRow ({ uniControls.begin(), uniControls.begin() + std::min<std::ptrdiff_t> (4, (std::ptrdiff_t) uniControls.size()) },
               { 6, 28, w - 12, std::max (0, h1) }, 4);
    // The second row takes the remainder of the halving: with h 178, h1 is 73, y2 is 101 and the
    // row ends at 174.
    const int y2 = h1 + 28, c = (w - 12) / 4, h2 = std::max (0, (h - 32) - h1);
    startControl->setBounds (6, y2, c, h2);
    // The start control holds the first column, so control 4 goes into the second one and control
    // 5 into the third.
    for (size_t i = 4; i < uniControls.size(); ++i)
        uniControls[i]->setBounds (6 + c * ((int) i - 3), y2, c, h2);
}

void SubCard::pageChanged()
{
    const bool wave = getCurrentPage() == 0;
    waveSelector->setVisible (wave);
    levelControl->setVisible (wave);
    sends->setVisible (wave);
    for (auto* c : mixControls)
        c->setVisible (wave);
    for (auto* c : uniControls)
        c->setVisible (! wave);
    startControl->setVisible (! wave);
}

void SubCard::paintContent (juce::Graphics& g)
{
    if (getCurrentPage() != 0)
        return;

    const auto& p = palette::get();
    const auto well = pictureBounds().toFloat();
    paintGridWell (g, well, 4, 2);

    const int wave = shownWave();
    juce::Path curve;
    for (int i = 0; i <= 224; ++i)
    {
        const float t = (float) i / 224.0f;
        // The wrap draws two periods across the picture; point 112, the middle one, starts the
        // second at phase 0.
        const float phase = std::fmod (2.0f * t, 1.0f);
        const juce::Point<float> point (14.0f + 112.0f * t, 88.0f - 21.0f * subWaveShape (wave, phase));
        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }
    // The fill is closed along y 88, the zero line of the curve, so it lies between the wave and
    // that line.
    auto area = curve;
    area.lineTo (126.0f, 88.0f);
    area.lineTo (14.0f, 88.0f);
    area.closeSubPath();

    const auto colour = isPowerOn() ? p.accent : palette::mutedInk().withAlpha ((juce::uint8) 0x99);
    const juce::Graphics::ScopedSaveState save (g);
    juce::Path clip;
    clip.addRoundedRectangle (well, p.controlCorner);
    g.reduceClipRegion (clip);
    paintFilledCurve (g, curve, area, well, colour, 1.5f);
}

//==============================================================================
NoiseCard::NoiseCard (juce::AudioProcessorValueTreeState& state) : Card (state, "NOISE 1", nullptr)
{
    for (int n = 1; n <= 3; ++n)
    {
        const auto spec = specs::noiseSource (n);
        auto& source = sources[(size_t) n - 1];
        source.holder = std::make_unique<juce::Component>();
        // The holder covers the whole card, so it lets clicks through to the card and only its
        // children take them.
        source.holder->setInterceptsMouseClicks (false, true);
        addAndMakeVisible (*source.holder);
        source.typeSelector = &add (spec.selector, source.holder.get());
        for (const auto& c : spec.controls)
            source.knobs.push_back (&addKnobControl (c, source.holder.get()));
        for (const auto& c : spec.secondControls)
            source.switches.push_back (&addRowControl (c, source.holder.get()));
        // Power switches are addressed by page index later, so they are added in source order.
        addPower (spec.powerId, *source.holder);
    }

    // Marks the tab of each source that is switched on, whichever page is showing.
    tabMarker = [this] (int i) { return powerButton (i) != nullptr && isPowerSwitchOn (i); };
    setPages ({ "1", "2", "3" });
    pageChanged();
}

NoiseCard::~NoiseCard() = default;

void NoiseCard::resized()
{
    const int w = getWidth(), h = getHeight();
    const int h1 = (h - 32) / 2;
    const int c = (w - 12) / 2;
    // Centres a block 64 high in the lower half. With h 232, h1 is 100, ys is 146 and the switches
    // sit at 162 to 188, above the selector at 200.
    const int ys = h1 + 28 + (std::max (0, (h - 32) - h1) - 64) / 2;
    for (auto& source : sources)
    {
        source.holder->setBounds (0, 0, w, h);
        layoutRow ({ source.knobs.begin(), source.knobs.end() }, { 6, (std::max (0, h1) - 64) / 2 + 28, w - 12, 64 }, 4);
        for (size_t i = 0; i < source.switches.size(); ++i)
            source.switches[i]->setBounds (16 + (int) i * c, ys + 16, c - 20, 26);
        source.typeSelector->setBounds (4, h - 32, w - 8, 26);
    }
}

void NoiseCard::pageChanged()
{
    const int page = getCurrentPage();
    for (int i = 0; i < 3; ++i)
        sources[(size_t) i].holder->setVisible (i == page);
    if (powerButton (page) != nullptr)
    {
        showPowerSwitch (page);
        repaint();
    }
    setTitle ("NOISE " + juce::String (page + 1));
}
} // namespace brevalon::standing
