/*
 * Builds the mixer's master page from tables of control specs, lays it out in a filter section and
 * a master section, and draws the limiter's readouts and history. tick() carries the data: it
 * reads the processor's atomic meters, keeps the shown values and writes one entry into both
 * history rings, which paintContent() and paintHistory() then draw. layoutRegions() must run
 * before painting, because it sets the boxes and also knobCentreY and captionRowY, the two heights
 * that line up the readouts with the knobs. The settings card is built on demand from its own
 * table.
 */
#include "ui/pages/mix/MixMasterPage.h"

#include "engine/processor/BrevalonProcessor.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/ColoursAndNames.h"
#include "ui/shared/FilterCaptions.h"
#include "ui/shared/PageDrawing.h"

#include <cmath>

namespace brevalon
{
namespace
{
    constexpr int masterSwitchEaseChannel = 220;
    // Must agree with the filter4 ids in the tables below: the captions and the curve go by this
    // index, the controls by those ids.
    constexpr int masterFilterIndex = 4;
    constexpr float controlWidth = 56.0f;

    juce::String masterFilterCutoffText (juce::AudioProcessorValueTreeState& state)
    {
        return filterCutoffVowelText (masterFilterIndex, state);
    }

    juce::String masterFilterAmountLabel (juce::AudioProcessorValueTreeState& state)
    {
        return filterAmountLabel (masterFilterIndex, state);
    }

    juce::String voiceWidthText (juce::AudioProcessorValueTreeState& state)
    {
        const auto* raw = state.getRawParameterValue ("voice-stereo-width");
        if (raw == nullptr)
            return {};
        const float v = raw->load (std::memory_order_relaxed);
        // The raw value 0..1 stands for 0..200, so 0.5 is passed on as 100. A missing or
        // non-finite value gives an empty text.
        return std::isfinite (v) ? formatPercent (v * 200.0f, false) : juce::String();
    }

    float unitOf (float v) noexcept
    {
        return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
    }

    constexpr const char* filterTypeId = "filter4-type";

    // The order here is the order on screen, left to right. The Freq text and the Amount caption
    // depend on the filter type, so both specs name its id as the one to follow.
    const std::array<ControlSpec, 6> masterFilterSpecs { {
        { .parameterId = "filter4-cutoff", .label = "Freq", .valueTextProvider = masterFilterCutoffText,
          .syncParameterId = filterTypeId, .longTitle = "Frequency" },
        { .parameterId = "filter4-res", .label = "Reso" },
        { .parameterId = "filter4-amount", .label = "Amount", .centred = true, .captionProvider = masterFilterAmountLabel,
          .captionFollowsId = filterTypeId },
        { .parameterId = filterTypeId, .label = "Type", .kind = 2, .keepCaption = true, .plainCase = true,
          .choiceFamily = filterModelFamily, .groupedChoices = true },
        { .parameterId = "filter4-slope", .label = "Slope", .kind = 6, .keepCaption = true },
        { .parameterId = "filter4-mix", .label = "Mix" },
    } };

    // Level has to stay first: layoutRegions() takes the height of its knob as the centre line for
    // the pan bar and the readouts.
    const std::array<ControlSpec, 3> masterOutputSpecs { {
        { .parameterId = "level", .label = "Level" },
        { .parameterId = "voice-gain", .label = "Voice", .longTitle = "Voice Gain" },
        { .parameterId = "limiter-ceiling", .label = "Ceil", .longTitle = "Ceiling" },
    } };

    // The card's knobs (the first seven) and switches.
    constexpr int cardKnobCount = 7;
    // makeSettingsCard() tells knobs from switches by position, not by kind, so an entry added
    // among the knobs must raise cardKnobCount. Its id belongs in cardParameterIds() too, which is
    // a separate list.
    const std::array<ControlSpec, 13> masterCardSpecs { {
        { .parameterId = "output-trim", .label = "Trim", .centred = true },
        { .parameterId = "limiter-release", .label = "Release" },
        { .parameterId = "noise-gate", .label = "Gate" },
        { .parameterId = "ms-balance", .label = "M/S Bal", .centred = true, .longTitle = "M/S Balance" },
        { .parameterId = "voice-stereo-width", .label = "Voice W", .valueTextProvider = voiceWidthText, .longTitle = "Voice Width" },
        { .parameterId = "voice-stereo-balance", .label = "Voice Bal", .centred = true, .longTitle = "Voice Balance" },
        { .parameterId = "voice-stereo-decorrelation", .label = "Decorr", .longTitle = "Decorrelation" },
        { .parameterId = "output-mono", .label = "Mono" },
        { .parameterId = "voice-count", .label = "Voices", .kind = 2 },
        { .parameterId = "morph-quality", .label = "Morph", .kind = 2, .longTitle = "Morph Quality" },
        { .parameterId = "oversampling", .label = "OS", .kind = 2, .longTitle = "Oversampling" },
        { .parameterId = "dc-block", .label = "DC" },
        { .parameterId = "dither", .label = "Dither" },
    } };

    const specs::RegisterTable masterFilterTable { "master page filter", masterFilterSpecs };
    const specs::RegisterTable masterOutputTable { "master page output", masterOutputSpecs };
    const specs::RegisterTable masterCardTable { "master settings card", masterCardSpecs };

    // Works on a copy, so the shared table stays as it is. Type and Slope have other kinds and
    // pass through unchanged.
    ControlSpec compactKnob (ControlSpec spec)
    {
        if (spec.kind == 0)
            spec.compact = true;
        return spec;
    }
} // namespace

const std::array<ControlSpec, 6>& MixMasterPage::filterSpecs()
{
    return masterFilterSpecs;
}

const std::array<ControlSpec, 3>& MixMasterPage::outputSpecs()
{
    return masterOutputSpecs;
}

const std::array<ControlSpec, 13>& MixMasterPage::cardSpecs()
{
    return masterCardSpecs;
}

// The same thirteen ids as masterCardSpecs, but with output-mono moved up to fifth place.
// ownedParameterIds() uses the list as well.
const juce::StringArray& MixMasterPage::cardParameterIds()
{
    // The order the glyph watches them in.
    static const juce::StringArray ids { "output-trim", "limiter-release", "noise-gate", "ms-balance", "output-mono",
                                         "voice-stereo-width", "voice-stereo-balance", "voice-stereo-decorrelation",
                                         "voice-count", "morph-quality", "oversampling", "dc-block", "dither" };
    return ids;
}

//==============================================================================
MixMasterPage::MixMasterPage (BrevalonProcessor& owner) : MixPageBase (owner, nullptr)
{
    filterOnBinding = bindingFor ("filter4-on");
    for (size_t i = 0; i < filterControls.size(); ++i)
    {
        filterControls[i] = std::make_unique<ParameterControl> (state, compactKnob (masterFilterSpecs[i]));
        placeBelowCaption (*filterControls[i]);
    }
    filterCurve = std::make_unique<standing::FilterCurve> (state, masterFilterIndex);
    addAndMakeVisible (*filterCurve);
    for (size_t i = 0; i < outputControls.size(); ++i)
    {
        outputControls[i] = std::make_unique<ParameterControl> (state, compactKnob (masterOutputSpecs[i]));
        placeBelowCaption (*outputControls[i]);
    }
    panWidthBar = std::make_unique<PanWidthBar> (owner);
    addAndMakeVisible (*panWidthBar);

    // The callback captures the page, which works because the glyph is a member and goes when the
    // page goes.
    moreGlyph.makeContent = [this]() -> std::unique_ptr<juce::Component> { return makeSettingsCard(); };
    moreGlyph.watch (state, cardParameterIds());
    addAndMakeVisible (moreGlyph);
}

MixMasterPage::~MixMasterPage() = default;

void MixMasterPage::placeBelowCaption (ParameterControl& control)
{
    if (control.getKnob() != nullptr)
    {
        control.captionBelow = true;
        control.getCaptionLabel().setColour (juce::Label::textColourId, palette::mutedInk());
        // captionBelow is a plain field, so the control has to be laid out again by hand after
        // setting it.
        control.resized();
    }
    addAndMakeVisible (control);
}

std::unique_ptr<PopoverCard> MixMasterPage::makeSettingsCard()
{
    auto card = std::make_unique<PopoverCard> (state, "Master");
    for (int i = 0; i < (int) masterCardSpecs.size(); ++i)
    {
        if (i == cardKnobCount)
            card->newRow();
        if (i < cardKnobCount)
            card->addKnob (masterCardSpecs[(size_t) i]);
        else
            card->addSwitch (masterCardSpecs[(size_t) i]);
    }
    // Comes last, since the card's size depends on the controls added above.
    card->fitToContent();
    return card;
}

juce::StringArray MixMasterPage::ownedParameterIds() const
{
    auto ids = MixPageBase::ownedParameterIds();
    ids.add (PanWidthBar::panParameterId);
    ids.add (PanWidthBar::widthParameterId);
    // The card lives in the popover only while it is open.
    ids.addArray (cardParameterIds());
    return ids;
}

//==== Texts and scales ==========================================================
juce::String MixMasterPage::decibelText (float dB)
{
    // gainToDecibels() bottoms out at -100, so silence falls under this limit and reads -INF.
    // Otherwise one decimal is kept: -6.02 reads -6.0 DB.
    if (! std::isfinite (dB) || dB <= -99.0f)
        return "-INF";
    return juce::String (dB, 1) + " DB";
}

float MixMasterPage::gainToDecibels (float gain)
{
    // A gain of 0.00001 is -100 dB, so the test and the floor meet without a step. Zero, negative
    // and non-finite gains don't reach the logarithm; 0.5 gives about -6.02.
    return (std::isfinite (gain) && gain > 0.00001f) ? std::max (20.0f * std::log10 (gain), -100.0f) : -100.0f;
}

float MixMasterPage::levelToY (float dB, const juce::Rectangle<float>& plot)
{
    // The scale covers 51 dB, from +3 down to -48. On a plot 102 px high 1 dB takes 2 px, so 0 dB
    // lies 6 px below the top.
    return (3.0f - juce::jlimit (-48.0f, 3.0f, dB)) * plot.getHeight() / 51.0f + plot.getY();
}

float MixMasterPage::reductionBarDepthDb (float reduction)
{
    if (! (reduction >= 0.0001f))
        return 0.0f;
    // Finds the bar's lower end on the plot's scale, counting from +3 dB at the top. A reduction
    // of 0.5 is about -6.02 dB, so c is -3.02 and the depth 6.02; a reduction of 1 is held at -48,
    // which gives the full 51.
    const float c = juce::jlimit (-48.0f, 3.0f, gainToDecibels (std::max (1.0f - reduction, 0.00001f)) + 3.0f);
    return 3.0f - c;
}

//==== Layout ===================================================================
void MixMasterPage::layoutRegions (const juce::Rectangle<float>& area)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // 408 px is what the filter row needs: 16 for the margins and seven widths of 56, as Type can
    // take two. A narrow area goes to the filter first, and the master section gets what is left,
    // down to nothing.
    filterArea = { x, y, std::min (w, 408.0f), h };
    const float gap = std::min (w - filterArea.getWidth(), 1.0f);
    masterArea = { filterArea.getRight() + gap, y, w - filterArea.getWidth() - gap, h };

    const int s = juce::roundToInt (palette::get().layoutGapD);
    switchArea = { filterArea.getX() + (float) (s / 2) + 6.0f, filterArea.getY() + 8.0f, 22.0f, 12.0f };
    addCommandRegion ({ switchArea.getX() - 3.0f, switchArea.getY() - 3.0f, 28.0f, 18.0f }, masterFilterSwitchId);

    // Filter controls in a row under the title; Type takes two widths.
    float x0 = filterArea.getX() + 8.0f, available = std::max (filterArea.getWidth() - 16.0f, 0.0f);
    // The height is shared out from the top: title, controls, then the curve. With h = 200 the
    // inner height is 188, the title takes 18, the controls 56, and the curve gets 108 after a 6
    // px gap.
    const float ih = std::max (h - 12.0f, 0.0f), th = std::min (ih, 18.0f), ch = std::min (ih - th, 56.0f);
    const float y1 = y + 6.0f + th;
    for (auto& control : filterControls)
    {
        const bool wide = control->presentation() == ParameterControl::Presentation::rowStepper
                          && control->parameterId() == filterTypeId;
        // Bounded by what is left, so late controls shrink to zero width instead of running out of
        // the section.
        const float cw = std::min (available, controlWidth * (wide ? 2.0f : 1.0f));
        control->setBounds (juce::roundToInt (x0), juce::roundToInt (y1), juce::roundToInt (cw), juce::roundToInt (ch));
        x0 += cw;
        available -= cw;
    }
    const float r = ih - th - ch;
    filterCurve->setBounds (juce::roundToInt (filterArea.getX() + 8.0f), juce::roundToInt (y1 + ch + std::min (r, 6.0f)),
                            juce::roundToInt (std::max (filterArea.getWidth() - 16.0f, 0.0f)), juce::roundToInt (r - std::min (r, 6.0f)));

    // The master section.
    const float gx = masterArea.getX() + 8.0f, gw = std::max (masterArea.getWidth() - 16.0f, 0.0f);
    const float gh = std::max (masterArea.getHeight() - 12.0f, 0.0f), tt = std::min (gh, 18.0f);
    const float g = std::min (gw, 22.0f);
    moreGlyph.setBounds (juce::roundToInt (gx + gw - g + (g - 22.0f) / 2.0f), juce::roundToInt (masterArea.getY() + 6.0f + (tt - 16.0f) / 2.0f),
                         22, 16);

    const float ry = masterArea.getY() + 6.0f + tt, rh = std::min (gh - tt, 56.0f);
    float cx = gx, remaining = gw;
    for (auto& control : outputControls)
    {
        const float cw = std::min (remaining, controlWidth);
        control->setBounds (juce::roundToInt (cx), juce::roundToInt (ry), juce::roundToInt (cw), juce::roundToInt (rh));
        cx += cw;
        remaining -= cw;
    }
    const auto& level = *outputControls[0];
    const auto* knob = level.getKnob();
    // Read after the loop above, because the knob has its place once the Level control has its
    // bounds. The knob's y is relative to its control, so both are added to get page coordinates.
    knobCentreY = (float) level.getY() + (knob != nullptr ? (float) knob->getY() + (float) knob->getHeight() / 2.0f : 0.0f);
    captionRowY = ry + rh - 16.0f;

    const float skip = std::min (remaining, 12.0f);
    const float sx = cx + skip;
    remaining -= skip;
    const float lw = std::min (remaining, 84.0f);
    // The rest of the row is given out from the right: LIMIT, then PEAK, and the pan bar takes the
    // remainder. With 432 px left after the knobs, 12 are skipped, the boxes take 84 each, and
    // after a 12 px gap the bar is 240 wide.
    limitBox = { sx + remaining - lw, ry, lw, rh };
    remaining -= lw;
    const float pw = std::min (remaining, 84.0f);
    peakBox = { sx + remaining - pw, ry, pw, rh };
    remaining -= pw;
    const float barGap = std::min (remaining, 12.0f);
    panCaptionArea = { sx, captionRowY, remaining - barGap, 12.0f };
    panWidthBar->setBounds (juce::roundToInt (sx), juce::roundToInt (knobCentreY - 11.0f), juce::roundToInt (remaining - barGap), 22);

    const float q = gh - tt - rh;
    historyArea = { gx, ry + rh + std::min (q, 6.0f), gw, q - std::min (q, 6.0f) };
}

//==== Painting =================================================================
void MixMasterPage::paintContent (juce::Graphics& g)
{
    const auto& p = palette::get();
    const bool on = filterOnBinding->value() > 0.5f;
    paintSection (g, filterArea, "MASTER FILTER", 22.0f + 8.0f, on);
    const float position = ease::follow (this, masterSwitchEaseChannel, on ? 1.0f : 0.0f, 0.16f);
    draw::pillSwitch (g, switchArea, on, hoveredRegionId() == masterFilterSwitchId, 0.0f, position);

    paintSection (g, masterArea, "MASTER", 0.0f, true);
    paintCaption (g, panCaptionArea, "PAN / WIDTH", juce::Justification::centred, palette::mutedInk());
    paintReadout (g, peakBox, "PEAK", decibelText (gainToDecibels (shownPeak)), p.accentCool);

    float reductionDb = 0.0f;
    auto reductionColour = palette::mutedInk();
    // The readout shows the limiter's gain in decibels: a reduction of 0.5 reads -6.0 DB in the
    // destructive colour. Without reduction it stays at 0.0 DB in the muted ink.
    if (shownReduction > 0.0001f)
    {
        // The inner test keeps a full reduction away from log10 of zero; it yields -100, which
        // decibelText() writes as -INF.
        reductionDb = 1.0f - shownReduction > 0.00001f ? std::max (20.0f * std::log10 (1.0f - shownReduction), -100.0f) : -100.0f;
        reductionColour = p.destructive;
    }
    paintReadout (g, limitBox, "LIMIT", decibelText (reductionDb), reductionColour);
    paintHistory (g, historyArea);
}

void MixMasterPage::paintReadout (juce::Graphics& g, const juce::Rectangle<float>& box, const juce::String& title,
                                  const juce::String& value, juce::Colour colour)
{
    // The box supplies just x and width; the heights come from layoutRegions(), so that caption
    // and well line up with the knobs and the pan bar.
    if (box.isEmpty())
        return;
    paintCaption (g, { box.getX(), captionRowY, box.getWidth(), 12.0f }, title, juce::Justification::centred, palette::mutedInk());
    const juce::Rectangle<float> well (box.getX(), knobCentreY - 11.0f, box.getWidth(), 22.0f);
    draw::well (g, well, palette::get().chipCorner);
    g.setColour (colour);
    g.setFont (fonts::forRole (fonts::Field));
    g.drawText (value, well, juce::Justification::centred, false);
}

std::optional<float> MixMasterPage::ceilingLineY() const
{
    const auto* raw = state.getRawParameterValue ("limiter-ceiling");
    if (raw == nullptr || historyArea.isEmpty())
        return std::nullopt;
    const float c = unitOf (raw->load (std::memory_order_relaxed));
    const float y0 = historyArea.getY() + 6.0f, ph = std::max (historyArea.getHeight() - 12.0f, 0.0f);
    // The raw value 0..1 spans -12..0 dB, so 0.5 is -6. The plot's top and height repeat those in
    // paintHistory() and must change with them, or the dashes would leave the grid's scale.
    return levelToY (c * 12.0f - 12.0f, { historyArea.getX(), y0, historyArea.getWidth(), ph });
}

void MixMasterPage::paintHistory (juce::Graphics& g, const juce::Rectangle<float>& r)
{
    if (r.isEmpty())
        return;
    const auto& p = palette::get();
    paintGridWell (g, r, 1, 1);
    const float y0 = r.getY() + 6.0f, ph = std::max (r.getHeight() - 12.0f, 0.0f);
    const float lw = std::min (std::max (r.getWidth() - 12.0f, 0.0f), 28.0f), lx = r.getX() + 6.0f;
    const float px = lx + lw, pw = std::max (r.getWidth() - 12.0f, 0.0f) - lw;
    const juce::Rectangle<float> plot (px, y0, pw, ph);

    g.setFont (fonts::forRole (fonts::Caption));
    for (const auto& [db, label] : { std::pair { 0.0f, "0" }, { -6.0f, "-6" }, { -12.0f, "-12" }, { -24.0f, "-24" }, { -36.0f, "-36" } })
    {
        const float y = levelToY (db, plot);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (db == 0.0f ? 20 : 10)));
        g.fillRect (px, y, pw, 1.0f);
        g.setColour (palette::mutedInk().withAlpha ((juce::uint8) 153));
        g.drawText (label, juce::Rectangle<float> (lx, y - 6.0f, lw, 12.0f), juce::Justification::centredRight, false);
    }

    if (const auto ceiling = ceilingLineY())
    {
        g.setColour (p.destructive.withAlpha ((juce::uint8) 140));
        // Dashes of 4 px with gaps of 3; the last is cut at the plot's right edge.
        for (float x = px; x < px + pw; x += 7.0f)
            g.fillRect (x, *ceiling, std::min (4.0f, px + pw - x), 1.0f);
    }

    juce::Path area;
    area.startNewSubPath (px, y0 + ph);
    for (int i = 0; i < historyLength; ++i)
    {
        // historyWrite points at the entry to be overwritten next, which is the oldest, so i runs
        // from the oldest at the left to the newest at the right.
        const float v = peakHistory[(size_t) ((historyWrite + i) % historyLength)];
        const float level = v > 0.00001f ? juce::jlimit (-48.0f, 3.0f, gainToDecibels (v)) : -48.0f;
        area.lineTo (px + (float) i * pw / (float) (historyLength - 1), levelToY (level, plot));
    }
    area.lineTo (px + pw, y0 + ph);
    area.closeSubPath();
    g.setColour (p.accentCool.withAlpha ((juce::uint8) 56));
    g.fillPath (area);
    g.setColour (p.accentCool.withAlpha ((juce::uint8) 217));
    g.strokePath (area, juce::PathStrokeType (1.2f));

    g.setColour (p.destructive.withAlpha ((juce::uint8) 140));
    for (int i = 0; i < historyLength; ++i)
    {
        const float depth = reductionBarDepthDb (reductionHistory[(size_t) ((historyWrite + i) % historyLength)]);
        if (depth <= 0.0f)
            continue;
        // pw / 298 is half the distance between two of the 150 points (149 gaps), which centres
        // the bar on its point.
        const float bx = px + (float) i * pw / (float) (historyLength - 1) - pw / 298.0f;
        // Bars hang from the top of the plot; a depth of 51 dB fills its whole height.
        g.fillRect (bx, y0, std::max (pw / (float) (historyLength - 1), 1.0f), depth * ph / 51.0f);
    }
}

//==== Commands and tick =========================================================
void MixMasterPage::handleRegionCommand (int id)
{
    if (id != masterFilterSwitchId)
        return;
    filterOnBinding->setValue (filterOnBinding->value() > 0.5f ? 0.0f : 1.0f);
    repaint();
}

bool MixMasterPage::tick()
{
    bool changed = false;
    const float on = filterOnBinding->value();
    // lastFilterOn starts at -1, so a first reading of 0 or 1 counts as a change.
    if (on != lastFilterOn)
    {
        lastFilterOn = on;
        changed = true;
    }

    const float level = unitOf (processor.meters.outputLevel.load (std::memory_order_relaxed));
    float peak = processor.limiter.outputPeak.load (std::memory_order_relaxed);
    // Not limited to 1, since the history can show peaks up to +3 dB.
    peak = std::isfinite (peak) ? std::max (peak, 0.0f) : 0.0f;
    const float reduction = unitOf (processor.limiter.gainReduction.load (std::memory_order_relaxed));

    if (std::abs (reduction - shownReduction) > 0.001f)
    {
        shownReduction = reduction;
        changed = true;
    }
    // Rises at once and falls a quarter of the way per tick: from 0.8 towards 0 it goes to 0.6,
    // then 0.45.
    const float o = level > smoothedOutput ? level : smoothedOutput + (level - smoothedOutput) * 0.25f;
    if (std::abs (o - smoothedOutput) > 0.001f || std::abs (peak - shownPeak) > 0.001f)
    {
        smoothedOutput = o;
        shownPeak = peak;
        changed = true;
    }

    // The newest entry so far, read before the write below; adding historyLength keeps the index
    // from going negative at 0.
    const float previous = peakHistory[(size_t) ((historyWrite + historyLength - 1) % historyLength)];
    peakHistory[(size_t) historyWrite] = peak;
    reductionHistory[(size_t) historyWrite] = shownReduction;
    // The rings move on with each tick, changed or not, so one step across the plot is one tick.
    historyWrite = (historyWrite + 1) % historyLength;
    // Including the previous peak gives one more true on the first silent tick, so the drop to
    // silence is reported too.
    return peak > 0.00001f || previous > 0.00001f || changed;
}
} // namespace brevalon
