/*
 * Shows an oscillator's pitch offset as text zones and turns drags, clicks, typed numbers and
 * dropped modulation sources into edits. The pitch parameter's normalised float is turned into a
 * whole number by the pitch functions, an edit is worked out on that number, and the result is
 * limited and converted back just before it goes through pitchFollower. refreshState alone fills
 * the cached pitch and route values that zoneText and paint read; the parameter followers and
 * onFrame both run it. A press stores the grabbed zone and the start value, mouseDrag works from
 * that start, and mouseUp closes the gesture before it may open the typed entry, which comes back
 * through commitTyped.
 */
#include "ui/pages/sources/PitchField.h"

#include "engine/params/ModulationTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ModLookups.h"
#include "ui/controls/ModRouteMenus.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/FontOptions.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/shared/ColoursAndNames.h"

#include <cmath>
#include <cstdlib>
#include <span>

namespace brevalon
{
//==============================================================================
namespace pitch
{
    namespace
    {
        constexpr double span = 2.0 * maximum;
    }

    // Inverse of normalisedOf. One unit is about 4.95e-7 of the normalised range, while a float
    // near 1 is spaced about 6e-8 apart, so a whole number survives the trip through the parameter
    // and back.
    int valueOf (float normalised)
    {
        // The comparison is written so that NaN fails it and lands at 0, the bottom of the range,
        // before llround sees it.
        const double n = normalised >= 0.0f ? std::min ((double) normalised, 1.0) : 0.0;
        return (int) std::llround (n * span) - maximum;
    }

    // Values beyond the range are limited first, so the result stays within 0 to 1. For example
    // 120000 (12 semitones) gives 1129900 / 2019800, about 0.5594.
    float normalisedOf (int value)
    {
        return (float) ((double) (juce::jlimit (-maximum, maximum, value) + maximum) / span);
    }

    // Splits -12345 into -1 semitone, -23 cents, a remainder of -2345 and a fine total of -1.2345.
    // The remainder still contains the cents, so semitones times 10000 plus remainder always
    // restores the value.
    Parts partsOf (int value)
    {
        Parts p;
        p.semitones = juce::jlimit (-100, 100, value / unitsPerSemitone);
        // Dividing by 100 drops the hundredths of a cent; taking off the semitones in cents leaves
        // -99 to 99, as in 1009900: 10099 - 10000 = 99.
        p.cents = value / 100 - p.semitones * 100;
        p.remainder = value - p.semitones * unitsPerSemitone;
        p.fine = (double) value / unitsPerSemitone;
        return p;
    }
} // namespace pitch

HertzReadout hertzReadout (int pitchValue)
{
    // The normalised range spans 20198 cents centred on 0, so 120000 becomes 1200 cents, one
    // octave up, and 880 Hz. commitTyped holds the inverse of this formula, and the two have to
    // change together.
    const double cents = (double) pitch::normalisedOf (pitchValue) * 20198.0 - 10099.0;
    const double f = 440.0 * std::pow (2.0, cents / 1200.0);
    if (f >= 10000.0)
        return { (float) (f / 1000.0), 2, true };
    return { (float) f, f >= 1000.0 ? 0 : f >= 100.0 ? 1 : f >= 10.0 ? 2 : 3, false };
}

namespace
{
    using Grab = PitchField::Grab;

    // A number with a fixed count of decimals (0: rounded to a whole number).
    juce::String withDecimals (double value, int decimals)
    {
        // JUCE's decimal constructor fixes the number of places only for counts above 0, so whole
        // numbers are rounded here instead.
        return decimals > 0 ? juce::String (value, decimals) : juce::String (std::llround (value));
    }

    // Only the plus sign has to be added: a negative number brings its own minus, and 0 stays
    // unsigned.
    juce::String signedText (int n)
    {
        return (n > 0 ? "+" : "") + juce::String (n);
    }

    // The widest text each zone shows, which sizes the font and places the text.
    juce::String sampleText (Grab zone)
    {
        switch (zone)
        {
            case Grab::semitones: return toCaps ("-100 st");
            case Grab::cents: return toCaps ("-99 ct");
            case Grab::fine: return toCaps ("-100.000");
            case Grab::hertz: return toCaps ("8888.888 Hz");
            case Grab::none: break;
        }
        return {};
    }

    // Digits and signs take one cell each so that changing numbers keep still.
    bool takesCell (juce::juce_wchar c)
    {
        return juce::CharacterFunctions::isDigit (c) || c == '+' || c == '-';
    }

    // Measures the widest of the digits and signs in this font; using that one width for each of
    // them keeps neighbours in place when a 1 turns into an 8.
    float digitCellWidth (const juce::Font& font)
    {
        float widest = 0.0f;
        for (const char* c : { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "+", "-" })
            widest = std::max (widest, stringWidth (font, c));
        return widest;
    }

    float advanceOf (const juce::Font& font, juce::juce_wchar c, float cell)
    {
        return takesCell (c) ? cell : stringWidth (font, juce::String::charToString (c));
    }

    // Adds up the same advances drawTabular steps by, so measuring and drawing agree. Empty text
    // is 0 wide.
    float tabularWidth (const juce::Font& font, const juce::String& text)
    {
        const float cell = digitCellWidth (font);
        float width = 0.0f;
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            width += advanceOf (font, *p, cell);
        return width;
    }

    // The text drawn from its last character back, its right edge where the
    // zone's sample text would end when centred.
    void drawTabular (juce::Graphics& g, const juce::Font& font, const juce::String& text, Grab zone,
                      juce::Rectangle<float> bounds)
    {
        const float cell = digitCellWidth (font);
        // The anchor comes from the sample text, not from the text drawn, so the unit at the end
        // stays put while a number gains or loses digits on its left.
        float right = bounds.getCentreX() + tabularWidth (font, sampleText (zone)) / 2.0f;
        g.setFont (font);
        for (int i = text.length() - 1; i >= 0; --i)
        {
            const auto c = text[i];
            const float advance = advanceOf (font, c, cell);
            // Each character gets 2 px of extra room on both sides, so a glyph as wide as its cell
            // is not cut off; only the bare advance moves the position on.
            g.drawText (juce::String::charToString (c),
                        juce::Rectangle<float> (right - advance - 2.0f, bounds.getY(), advance + 4.0f, bounds.getHeight()),
                        juce::Justification::centred, false);
            right -= advance;
        }
    }

    // A leading whole number, optionally signed, saturating far beyond every
    // zone's range (0 when there is none).
    long long readWhole (const juce::String& text)
    {
        constexpr long long limit = 1000000000LL;
        auto p = text.getCharPointer();
        bool negative = false;
        if (*p == '+' || *p == '-')
            negative = *p++ == '-';
        long long n = 0;
        // Limiting after each digit keeps n at 1e9 or less, so the next n * 10 + 9 is at most
        // about 1e10 and fits a long long however many digits follow.
        for (; juce::CharacterFunctions::isDigit (*p); ++p)
            n = std::min (limit, n * 10 + (*p - '0'));
        return negative ? -n : n;
    }

    // A leading decimal number (0 when there is none), limited to +-1e12.
    double readDecimal (const juce::String& text)
    {
        const double x = std::strtod (text.toRawUTF8(), nullptr);
        if (std::isnan (x))
            return 0.0;
        // A number too large for a double comes back from strtod as infinity, which this brings
        // down to a finite value that commitTyped can multiply.
        return juce::jlimit (-1.0e12, 1.0e12, x);
    }

    // The limit is applied in 64 bits before the cast, so a drag or entry far outside the range
    // becomes the nearest end rather than a wrapped int.
    int limitedPitch (long long v)
    {
        return (int) juce::jlimit ((long long) -pitch::maximum, (long long) pitch::maximum, v);
    }
} // namespace

juce::String formatHertz (const HertzReadout& readout)
{
    return withDecimals (readout.value, readout.decimals) + (readout.kilo ? " kHz" : " Hz");
}

//==============================================================================
PitchField::DragSteps PitchField::dragSteps (Grab zone)
{
    // Pixels per coarse step, pixels per fine step (0 for none) and the travel limit given to the
    // drag pointer. The limit matches the zone's whole span: 200 semitones x 6 px = 1200, 198
    // cents x 1.2 px = 237.6, and 201980 steps of 10 units x 1.2 px = about 242376.
    switch (zone)
    {
        case Grab::semitones: return { 6.0f, 0.0f, 1200.0f };
        case Grab::cents: return { 1.2f, 0.0f, 237.6f };
        case Grab::fine: return { 1.2f, 1.2f, 242376.02f };
        case Grab::hertz: return { 6.0f, 1.2f, 1200.0f };
        case Grab::none: break;
    }
    return {};
}

PitchField::PitchField (juce::AudioProcessorValueTreeState& tree, const juce::String& pitchId, const juce::String& fixedId)
    : pitchParameterId (pitchId)
{
    pitchParameter = tree.getParameter (pitchId);
    // Leaves pitchFollower null, the destination id empty and the timer unstarted, and the other
    // methods test for this before they use them.
    if (pitchParameter == nullptr)
        return;

    // Both followers share this callback. It ignores the value passed in and lets refreshState
    // read the parameters, so the cached values are compared in one place.
    const auto follow = [this] (float)
    {
        if (refreshState())
            repaint();
    };
    if (fixedId.isNotEmpty())
        fixedParameter = tree.getParameter (fixedId);
    if (fixedParameter != nullptr)
    {
        fixedFollower = std::make_unique<ParameterFollower> (*fixedParameter, follow);
        fixedFollower->sendInitialUpdate();
    }

    processor = dynamic_cast<BrevalonProcessor*> (&tree.processor);
    destinationId = modDestinationForParameter (pitchId);
    // -1 marks a pitch without a modulation destination, and refreshState then shows the base
    // value.
    destinationIndex = destinationId.isNotEmpty() ? modulationIndex (destinationId, modulationDestinations) : -1;
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);

    pitchFollower = std::make_unique<ParameterFollower> (*pitchParameter, follow);
    pitchFollower->sendInitialUpdate();

    // Reads once more with the processor and destination index in place, so that modulation and
    // routes are known before the first frame.
    refreshState();
    start();
}

PitchField::~PitchField()
{
    // FrameTimer is a base class and is destroyed after the members onFrame uses, so the timer has
    // to stop first.
    stopTimer();
}

juce::StringArray PitchField::ownedParameterIds() const
{
    return { pitchParameterId };
}

//==============================================================================
bool PitchField::refreshState()
{
    if (pitchParameter == nullptr)
        return false;

    const float n = pitchParameter->getValue();
    const int base = pitch::valueOf (n);
    int shown = base;
    bool isModulated = false;
    if (processor != nullptr && destinationIndex >= 0)
    {
        const float m = processor->matrix.getModulatedValueAt (destinationIndex);
        // Offsets this small move the pitch by about ten units at most, a tenth of a cent, and
        // count as no modulation.
        if (std::abs (m) > 1.0e-5f)
        {
            // An offset of 1 is worth half the normalised range: m = 0.1 adds 0.05, which is
            // 100990 units or about 10.1 semitones. The sum is limited to the parameter's range.
            shown = pitch::valueOf (juce::jlimit (0.0f, 1.0f, n + 0.5f * m));
            isModulated = true;
        }
    }
    const bool fixed = fixedParameter != nullptr && fixedParameter->getValue() > 0.5f;

    bool routes = hasRoutes;
    // Collecting routes on each frame would repeat the same work, so the list is asked for only
    // when its revision moves. The member starts at the largest value, so a first revision of any
    // other number collects.
    if (const auto revision = routeRevisionOf (processor); revision != routeRevision)
    {
        routeRevision = revision;
        routes = ! collectIncomingModRoutes (processor, destinationId).empty();
    }

    if (base == basePitch && shown == shownPitch && isModulated == modulated && fixed == fixedFrequency
        && routes == hasRoutes)
        return false;
    basePitch = base;
    shownPitch = shown;
    modulated = isModulated;
    fixedFrequency = fixed;
    hasRoutes = routes;
    return true;
}

void PitchField::onFrame()
{
    if (! isShowing())
        return;
    const bool changed = refreshState();
    // A change repaints without asking the pulse, because paint updates the pulse itself.
    // Otherwise the pulse repaints only on the frames it says are due.
    if (changed || (pulse.update (processor, destinationId) && pulse.frameDue()))
        repaint();
}

//==============================================================================
juce::Rectangle<float> PitchField::zoneBounds (Grab zone) const
{
    const float w = (float) getWidth(), h = (float) getHeight();
    switch (zone)
    {
        case Grab::semitones: return { 0.0f, 0.0f, w / 3.0f, h };
        case Grab::cents: return { w / 3.0f, 0.0f, w / 3.0f, h };
        // The last zone takes what the first two leave rather than another third, so float
        // rounding leaves no sliver uncovered at the right edge.
        case Grab::fine: return { 2.0f * w / 3.0f, 0.0f, w - 2.0f * w / 3.0f, h };
        case Grab::hertz: return { 0.0f, 0.0f, w, h };
        case Grab::none: break;
    }
    return {};
}

PitchField::Grab PitchField::grabAt (juce::Point<float> p) const
{
    if (fixedFrequency)
        return zoneBounds (Grab::hertz).contains (p) ? Grab::hertz : Grab::none;
    // JUCE rectangles exclude their right edge, so a shared border belongs to the zone on its
    // right: in a field 144 px wide, x = 48 grabs cents.
    for (const auto zone : { Grab::semitones, Grab::cents, Grab::fine })
        if (zoneBounds (zone).contains (p))
            return zone;
    return Grab::none;
}

juce::String PitchField::zoneText (Grab zone) const
{
    // During a drag every zone shows the base value, so the numbers follow the hand and not the
    // modulation on top.
    const int value = grab != Grab::none ? basePitch : shownPitch;
    const auto parts = pitch::partsOf (value);
    switch (zone)
    {
        case Grab::semitones: return toCaps (signedText (parts.semitones) + " st");
        case Grab::cents: return toCaps (signedText (parts.cents) + " ct");
        case Grab::fine: return (parts.fine > 0.0 ? "+" : "") + juce::String (parts.fine, 3);
        case Grab::hertz: return toCaps (formatHertz (hertzReadout (value)));
        case Grab::none: break;
    }
    return {};
}

juce::Font PitchField::zoneFont (bool hertzZone) const
{
    float height = fonts::roleRow (fonts::Control).height;
    const Grab threeZones[] = { Grab::semitones, Grab::cents, Grab::fine };
    const Grab hertzOnly[] = { Grab::hertz };
    for (const auto zone : hertzZone ? std::span<const Grab> (hertzOnly) : std::span<const Grab> (threeZones))
    {
        const float room = zoneBounds (zone).getWidth() - 4.0f;
        const float measured = tabularWidth (fonts::make (height, false, 0.0f, 1), sampleText (zone));
        // Text width grows about in step with height, so scaling by room over measured width makes
        // it fit: 55 px of text in 44 px of room takes 12 px down to 9.6. Height only falls, so a
        // later zone cannot undo an earlier fit.
        if (measured > 0.0f && measured > room)
            height = std::max (6.0f, height * room / measured);
    }
    return fonts::make (height, false, 0.0f, 1);
}

//==============================================================================
void PitchField::setPitch (int value)
{
    // The follower takes the value in the parameter's own range, hence the conversion from 0 to 1.
    // Without a follower nothing is written.
    if (pitchFollower != nullptr)
        pitchFollower->setValueAsCompleteGesture (pitchParameter->convertFrom0to1 (pitch::normalisedOf (value)));
}

// Clears only what the zone stands for, starting from the stored pitch rather than the modulated
// one. From 72345 a semitone reset leaves 2345, a cents reset leaves 70000, and the fine and hertz
// zones go to 0.
void PitchField::resetGrab (Grab zone)
{
    if (pitchParameter == nullptr)
        return;
    const int v = pitch::valueOf (pitchParameter->getValue());
    const int s = pitch::partsOf (v).semitones;
    switch (zone)
    {
        case Grab::semitones: setPitch (v - s * pitch::unitsPerSemitone); break;
        case Grab::cents: setPitch (s * pitch::unitsPerSemitone); break;
        case Grab::fine:
        case Grab::hertz:
        case Grab::none: setPitch (0); break;
    }
}

void PitchField::openTypedValue (Grab zone)
{
    if (pitchParameter == nullptr || zone == Grab::none)
        return;
    const int v = pitch::valueOf (pitchParameter->getValue());
    const auto parts = pitch::partsOf (v);
    const auto readout = hertzReadout (v);

    juce::String text;
    switch (zone)
    {
        case Grab::semitones: text = juce::String (parts.semitones); break;
        case Grab::cents: text = juce::String (parts.cents); break;
        // Four decimals carry a full unit, one more than the zone displays, so confirming the text
        // unchanged gives back the same pitch.
        case Grab::fine: text = juce::String ((double) v / pitch::unitsPerSemitone, 4); break;
        case Grab::hertz: text = withDecimals (readout.value, readout.decimals); break;
        case Grab::none: break;
    }

    // The callback may run after the field is gone, hence the SafePointer. Semitones, remainder
    // and the kHz flag are captured as the box opens, so the number is read against the value the
    // user saw.
    openValueEntry (valueEntry, *this, zoneBounds (zone).toNearestInt(), text,
                    [safe = juce::Component::SafePointer<PitchField> (this), zone, s = parts.semitones,
                     r = parts.remainder, kilo = readout.kilo] (const juce::String& typed)
                    {
                        if (safe != nullptr)
                            safe->commitTyped (zone, typed, s, r, kilo);
                    });
}

void PitchField::commitTyped (Grab zone, const juce::String& typed, int s, int r, bool kilo)
{
    if (pitchParameter == nullptr)
        return;
    // The number is limited to the zone's range before it is converted, so
    // that no digit run can overflow.
    const auto text = typed.retainCharacters ("0123456789-+.");
    const long long n = readWhole (text);
    const double x = readDecimal (text);
    long long v = 0;
    switch (zone)
    {
        // Replaces the semitones and keeps the rest: 5 typed over 72345 gives 52345.
        case Grab::semitones: v = juce::jlimit (-100LL, 100LL, n) * pitch::unitsPerSemitone + r; break;
        // Keeps the semitones and clears the hundredths of a cent: with 7 semitones, -25 gives
        // (700 - 25) x 100 = 67500.
        case Grab::cents: v = ((long long) s * 100 + juce::jlimit (-99LL, 99LL, n)) * 100; break;
        case Grab::fine:
        {
            const double limit = (double) pitch::maximum / pitch::unitsPerSemitone;
            v = std::llround (juce::jlimit (-limit, limit, x) * pitch::unitsPerSemitone);
            break;
        }
        case Grab::hertz:
        {
            // The lower limit keeps log2 defined for zero, negative or empty entries, which then
            // end at the lowest pitch.
            const double f = juce::jlimit (0.001, 1.0e7, kilo ? x * 1000.0 : x);
            // Inverse of hertzReadout: 880 Hz is 1200 cents, at 11299 / 20198 of the range, which
            // comes back as 120000.
            const double position = juce::jlimit (0.0, 1.0, (std::log2 (f / 440.0) * 1200.0 + 10099.0) / 20198.0);
            v = std::llround (position * 2.0 * pitch::maximum) - pitch::maximum;
            break;
        }
        case Grab::none: return;
    }
    setPitch (limitedPitch (v));
}

//==============================================================================
void PitchField::mouseMove (const juce::MouseEvent& e)
{
    const auto zone = grabAt (e.position);
    if (zone == hover)
        return;
    hover = zone;
    repaint();
}

void PitchField::mouseExit (const juce::MouseEvent&)
{
    if (hover == Grab::none)
        return;
    hover = Grab::none;
    repaint();
}

void PitchField::mouseDown (const juce::MouseEvent& e)
{
    if (pitchParameter == nullptr)
        return;
    const auto zone = grabAt (e.position);
    if (zone == Grab::none)
        return;

    // Ctrl is tested first and so wins over the right button and Alt, and Alt with the right
    // button opens the entry rather than the menu. These branches return with grab still none, so
    // the drag and release of the same press do nothing.
    if (e.mods.isCtrlDown())
    {
        resetGrab (zone);
        return;
    }
    if (e.mods.isRightButtonDown() && ! e.mods.isAltDown())
    {
        showModDestinationRouteMenu (*this, processor, destinationId);
        return;
    }
    if (e.mods.isAltDown())
    {
        openTypedValue (zone);
        return;
    }

    grab = zone;
    dragStartValue = pitchParameter->getValue();
    dragStartY = e.position.y;
    dragPointer.begin (e, true);
    // Opens the host gesture that mouseUp ends; nothing may return between here and there with
    // grab left set.
    pitchFollower->beginGesture();
    repaint();
}

void PitchField::mouseDrag (const juce::MouseEvent& e)
{
    if (grab == Grab::none || pitchParameter == nullptr)
        return;
    const auto steps = dragSteps (grab);
    const auto p = dragPointer.follow (e, steps.maxTravel);
    const float d = dragStartY - p.position.y;
    // Each move is worked out from the value at the press, not from the last one, so rounding does
    // not add up and returning the pointer restores the start.
    const long long b = pitch::valueOf (dragStartValue);
    const long long s0 = pitch::partsOf ((int) b).semitones;
    const long long k = std::lround (d / steps.coarsePixels);
    // Zones without a fine step keep their coarse one under Shift.
    const bool fine = e.mods.isShiftDown() && steps.finePixels > 0.0f;
    const long long kf = fine ? std::lround (d / steps.finePixels) : 0;

    constexpr long long unit = pitch::unitsPerSemitone;
    long long v = b;
    switch (grab)
    {
        // Only the semitone count is limited, and the remainder rides along: from 72345, 18 px up
        // is 3 steps and gives 102345.
        case Grab::semitones: v = b + juce::jlimit (-100LL, 100LL, s0 + k) * unit - s0 * unit; break;
        case Grab::cents:
        {
            // The drag stays within the starting semitone's cents: 72345 may move from 70000 to
            // 79900, and from 0 semitones both signs are open. Including b widens the range for a
            // start such as 79950, which would otherwise jump on the first move.
            const long long low = std::min (s0 <= 0 ? s0 * unit - 9900 : s0 * unit, b);
            const long long high = std::max (s0 >= 0 ? s0 * unit + 9900 : s0 * unit, b);
            v = juce::jlimit (low, high, b + 100 * k);
            break;
        }
        // A coarse step is 10 units, the last decimal shown, and a fine step is a single unit.
        case Grab::fine: v = fine ? b + kf : b + 10 * k; break;
        // A coarse step is one semitone and a fine step one cent, although the zone reads in Hz.
        case Grab::hertz: v = fine ? b + 100 * kf : b + unit * k; break;
        case Grab::none: break;
    }
    pitchFollower->setValueAsPartOfGesture (pitchParameter->convertFrom0to1 (pitch::normalisedOf (limitedPitch (v))));
}

void PitchField::mouseUp (const juce::MouseEvent& e)
{
    if (grab == Grab::none)
        return;
    // Kept because grab is cleared before the entry opens, and the entry still needs to know its
    // zone.
    const auto released = grab;
    grab = Grab::none;
    pitchFollower->endGesture();
    repaint();
    if (e.mouseWasDraggedSinceMouseDown() || e.mods.isRightButtonDown())
        return;

    openTypedValue (released);
    // The second press of a double click belongs to the field, not to the box
    // the first click opened over it.
    if (auto* box = valueEntry.get())
    {
        box->setInterceptsMouseClicks (false, false);
        clicksBack.action = [this]
        {
            // The box is looked up again when the timer fires, since it may have been closed or
            // replaced in the meantime.
            if (auto* shown = valueEntry.get())
                shown->setInterceptsMouseClicks (true, true);
        };
        clicksBack.startTimer (juce::MouseEvent::getDoubleClickTimeout());
    }
}

void PitchField::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The box the clicks opened would show the value from before the reset.
    valueEntry.reset();
    resetGrab (grabAt (e.position));
}

//==============================================================================
bool PitchField::isInterestedInDragSource (const SourceDetails& details)
{
    return processor != nullptr && destinationId.isNotEmpty() && details.description.toString().isNotEmpty();
}

void PitchField::itemDragEnter (const SourceDetails& details)
{
    itemDragMove (details);
}

void PitchField::itemDragMove (const SourceDetails& details)
{
    const bool over = getLocalBounds().contains (details.localPosition);
    if (over == dropHover)
        return;
    dropHover = over;
    repaint();
}

void PitchField::itemDragExit (const SourceDetails&)
{
    if (! dropHover)
        return;
    dropHover = false;
    repaint();
}

void PitchField::itemDropped (const SourceDetails& details)
{
    if (dropHover)
    {
        dropHover = false;
        repaint();
    }
    if (! getLocalBounds().contains (details.localPosition))
        return;
    const auto source = details.description.toString();
    // Dropping a source sets its route to 0.5, and the next new route revision makes refreshState
    // pick up the outline.
    if (processor != nullptr && source.isNotEmpty() && destinationId.isNotEmpty())
        processor->matrix.setRouteAmount (source, destinationId, 0.5f);
    if (processor != nullptr)
        if (const int index = modSourceIndex (source); index >= 0)
            processor->selectedModSource.exchange (index);
}

//==============================================================================
void PitchField::paint (juce::Graphics& g)
{
    const auto& p = palette::get();
    const float w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> r { 0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f) };
    const float k = p.controlCorner;
    draw::well (g, r, k);

    const bool dragging = grab != Grab::none;
    struct Zone
    {
        Grab grab;
        juce::Colour colour;
        bool bright;
    };
    std::vector<Zone> zones;
    if (fixedFrequency)
    {
        zones.push_back ({ Grab::hertz, p.modulation, true });
    }
    else
    {
        zones.push_back ({ Grab::semitones, p.accentWarm, true });
        zones.push_back ({ Grab::cents, p.textBright, false });
        zones.push_back ({ Grab::fine, p.modulation, false });
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 18));
        for (const float x : { w / 3.0f, 2.0f * w / 3.0f })
            g.fillRect (juce::Rectangle<float> (x - 0.5f, 6.5f, 1.0f, std::max (0.0f, h - 13.0f)));
    }

    const auto font = zoneFont (fixedFrequency);
    for (const auto& zone : zones)
    {
        const auto bounds = zoneBounds (zone.grab);
        const bool grabbed = grab == zone.grab;
        // Hover is shown only while nothing is dragged, so passing over another zone during a drag
        // does not light it.
        if (grabbed || (! dragging && hover == zone.grab))
        {
            juce::Graphics::ScopedSaveState saved (g);
            juce::Path clip;
            clip.addRoundedRectangle (r, k);
            // Clipping to the rounded field keeps the fill of an end zone out of the corners. The
            // saved state restores the clip before the text is drawn.
            g.reduceClipRegion (clip);
            g.setColour (zone.colour.withAlpha (grabbed ? 0.22f : 0.08f));
            g.fillRect (bounds);
        }
        g.setColour (grabbed ? zone.colour : zone.bright ? palette::brightInk() : palette::mutedInk());
        drawTabular (g, font, zoneText (zone.grab), zone.grab, bounds);
    }

    if (dragging || dropHover || hasRoutes)
    {
        juce::Colour outline;
        // A hovering drop decides the colour ahead of a drag or existing routes.
        if (dropHover)
            outline = onStandingSurface (this) ? p.accent : p.accentWarm;
        else
            outline = p.accent.withAlpha (dragging ? 0.8f : 0.45f);
        g.setColour (outline);
        g.drawRoundedRectangle ({ 1.0f, 1.0f, w - 2.0f, h - 2.0f }, k, dragging || dropHover ? 1.5f : 1.0f);
    }

    if (pulse.update (processor, destinationId))
        draw::sourcePulse (g, r, modSourceColour (modSourceIndex (shownModSourceFor (processor, destinationId))), k, this);
}
} // namespace brevalon
