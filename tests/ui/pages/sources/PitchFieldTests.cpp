// The pitch field of an oscillator on a hosted processor.

#include "OscillatorWidgetSupport.h"

#include "engine/params/ModulationTables.h"
#include "ui/controls/ModRouteMenus.h"
#include "ui/lookandfeel/FontOptions.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/pages/sources/PitchField.h"

#include <cmath>

namespace brevalon
{
namespace
{
    using Grab = PitchField::Grab;

    // Counts the paints that reach the field and otherwise behaves like it, so a test can tell a
    // frame that repainted from one that found nothing to do. paintsAfterFrame reads the counter.
    struct CountedPitch : PitchField
    {
        using PitchField::PitchField;
        void paint (juce::Graphics& g) override
        {
            ++paints;
            PitchField::paint (g);
        }
        int paints = 0;
    };

    // The pitch value of a frequency, in hundredths of a cent from 440 Hz.
    int valueForHertz (double f)
    {
        // An octave is 120000 units: 12 semitones of 100 cents of 100 units. So 880 Hz gives
        // 120000 and 220 Hz gives -120000. Rounding to the nearest unit treats both signs alike,
        // where a plain cast would pull towards 0.
        return (int) std::llround (std::log2 (f / 440.0) * 120000.0);
    }

    // Puts a paint-counting field for osc1-pitch and its fixed switch under the root and reaches
    // it by mouse, by typed text and by frames. Pitches are set up and checked as whole units,
    // converted to and from the normalised parameter, so expectations are exact integers. setPitch
    // writes outside any gesture, which is why tests reset their counter after it. Modulation is
    // written straight into the matrix and shows up in the field once onFrame has run.
    class PitchFieldTest : public test::OscillatorWidgetTest
    {
    protected:
        PitchFieldTest() { place (field, { 10, 10, 144, 22 }); }

        void setPitch (int value) { pitchParameter.setValueNotifyingHost (pitch::normalisedOf (value)); }
        int pitchValue() const { return pitch::valueOf (pitchParameter.getValue()); }
        void setFixed (bool on) { fixedParameter.setValueNotifyingHost (on ? 1.0f : 0.0f); }

        juce::Point<float> centreOf (Grab zone) const { return field.zoneBounds (zone).getCentre(); }

        // Types the text into the open entry box key by key, then Return.
        void type (const juce::String& text)
        {
            auto* box = field.getValueEntry();
            ASSERT_NE (box, nullptr);
            // The box opens filled with the zone's current value, which must go first or the typed
            // text would be added to it.
            box->selectAll();
            box->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
            for (auto c : text)
                box->keyPressed (juce::KeyPress (0, {}, c));
            // Shows that the box took every character, letters and long digit runs included, so a
            // later mismatch comes from reading the text and not from the typing.
            EXPECT_EQ (box->getText(), text);
            box->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            test::pumpMessages (20); // the box tells its owner of Return by a message
        }

        // Closes the typed entry, if one is open.
        void closeTypedValue()
        {
            if (auto* box = field.getValueEntry())
                box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            // Closing is finished by a posted message, so the box may still be there until the
            // queue has run.
            test::pumpMessages (20);
            ASSERT_EQ (field.getValueEntry(), nullptr);
        }

        // Opens the entry without the mouse, so the value tests do not depend on how clicks are
        // told from drags.
        void typeInto (Grab zone, const juce::String& text)
        {
            field.openTypedValue (zone);
            type (text);
        }

        // A drag of a zone through the window: up by the given pixels.
        void dragUp (Grab zone, float pixels, juce::ModifierKeys mods = {})
        {
            const auto at = centreOf (zone);
            test::press (field, at, mods);
            // Both moves are measured from the press point, halfway and then in full, so a drag
            // that added up whole offsets would overshoot. Screen y grows downwards, hence the
            // minus; negative pixels drag down.
            test::drag (field, at, at.translated (0.0f, -pixels * 0.5f), mods);
            test::drag (field, at, at.translated (0.0f, -pixels), mods);
            test::release (field, at, at.translated (0.0f, -pixels), mods);
        }

        void setModulation (float value)
        {
            // Stores a live value without creating a route, so the field can be modulated while it
            // still has no incoming routes.
            processor.matrix.globalModulation[(size_t) modulationIndex (destination, modulationDestinations)].store (value);
        }

        // The paints one frame causes.
        int paintsAfterFrame (bool paintWanted = false)
        {
            // Pass true where a paint is expected, and leave it false where the frame should cause
            // none or the count is ignored.
            return test::paintsAfter (field.paints, [this] { field.onFrame(); }, paintWanted, 40);
        }

        // These references and the field use the processor in the base class, which is built
        // before them and destroyed after them.
        juce::RangedAudioParameter& pitchParameter = parameter ("osc1-pitch");
        juce::RangedAudioParameter& fixedParameter = parameter ("osc1-fixed");
        const juce::String destination = modDestinationForParameter ("osc1-pitch");
        CountedPitch field { processor.parameters, "osc1-pitch", "osc1-fixed" };
    };

    // A semitone is 10000 units and a cent 100, so 7 * st + 1200 reads as 7 semitones and 12
    // cents.
    constexpr int st = pitch::unitsPerSemitone;
} // namespace

TEST_F (PitchFieldTest, PitchArithmeticOfOneTable)
{
    struct Case
    {
        float normalised;
        const char *semitones, *cents, *fine;
    };
    // Semitones and cents are cut towards 0 and both carry the sign of the pitch. -250 is 0
    // semitones and -2 cents, with the half cent visible only in the fine text; -39550 splits into
    // -3 and -95. The ends are 100 semitones plus 99 cents, or 1009900 units.
    const Case cases[] = {
        { 0.5f, "0 ST", "0 CT", "0.000" },
        { 1.0f, "+100 ST", "+99 CT", "+100.990" },
        { 0.0f, "-100 ST", "-99 CT", "-100.990" },
        { pitch::normalisedOf (-250), "0 ST", "-2 CT", "-0.025" },
        { pitch::normalisedOf (7 * st + 1200), "+7 ST", "+12 CT", "+7.120" },
        { pitch::normalisedOf (-3 * st - 9550), "-3 ST", "-95 CT", "-3.955" },
    };
    for (const auto& c : cases)
    {
        pitchParameter.setValueNotifyingHost (c.normalised);
        EXPECT_EQ (field.zoneText (Grab::semitones), c.semitones) << c.normalised;
        EXPECT_EQ (field.zoneText (Grab::cents), c.cents) << c.normalised;
        EXPECT_EQ (field.zoneText (Grab::fine), c.fine) << c.normalised;
    }
    EXPECT_EQ (pitch::valueOf (0.5f), 0);
    EXPECT_EQ (pitch::valueOf (1.0f), pitch::maximum);
    // A normalised value below 0 is held at the lowest pitch.
    EXPECT_EQ (pitch::valueOf (-1.0f), -pitch::maximum);
    // The range has 2019801 whole values, about 5e-7 apart when normalised. A float still
    // separates those near 1, so no unit may be lost on the way there and back.
    for (const int v : { -pitch::maximum, -123457, -1, 0, 1, 98765, pitch::maximum })
        EXPECT_EQ (pitch::valueOf (pitch::normalisedOf (v)), v) << "round trip of " << v;

    // Fixed frequency: Hz with 3 to 0 decimals, kHz with 2 from 10 kHz.
    setPitch (0);
    setFixed (true);
    // The field writes its unit in capitals, while formatHertz in the table below keeps Hz and
    // kHz.
    EXPECT_EQ (field.zoneText (Grab::hertz), "440.0 HZ");
    struct HertzCase
    {
        double hertz;
        const char* text;
    };
    // The pairs sit on both sides of 10 kHz, 1 kHz, 100 Hz and 10 Hz, where the number of decimals
    // or the unit changes.
    const HertzCase hertz[] = { { 15000.0, "15.00 kHz" }, { 10050.0, "10.05 kHz" }, { 9950.0, "9950 Hz" },
                                { 1005.0, "1005 Hz" },    { 995.0, "995.0 Hz" },    { 100.5, "100.5 Hz" },
                                { 99.5, "99.50 Hz" },     { 10.05, "10.05 Hz" },    { 9.95, "9.950 Hz" } };
    for (const auto& h : hertz)
        EXPECT_EQ (formatHertz (hertzReadout (valueForHertz (h.hertz))), h.text) << h.hertz;
    // 100.99 semitones are about 8.416 octaves, a factor of about 341: 440 Hz becomes about 1.29
    // Hz at the bottom and 150.3 kHz at the top. The value is in kHz when kilo is set.
    EXPECT_NEAR (hertzReadout (-pitch::maximum).value, 1.3f, 0.05f);
    EXPECT_NEAR (hertzReadout (pitch::maximum).value, 150.0f, 1.0f);
    EXPECT_TRUE (hertzReadout (pitch::maximum).kilo);
    setFixed (false);
}

TEST_F (PitchFieldTest, ZoneDragsWithAndWithoutShift)
{
    test::OnScreen screen (root);
    test::GestureCounter g (pitchParameter);
    const auto shift = juce::ModifierKeys::shiftModifier;

    struct Case
    {
        const char* what;
        Grab zone;
        int start;
        float pixels;
        juce::ModifierKeys mods;
        int expected;
    };
    // Plain semitone drags take 6 px a step: 12 px add 2 and -18 px take 3 away, while Shift needs
    // 60 px for one. From 98, ten steps would reach 108 and stop at 100 with the 500 units kept.
    // Cents take 1.2 px each, or 12 px under Shift, and never carry into the semitones: 95 plus 50
    // stops at 99. Fine moves 10 units per 1.2 px, or one unit per 12 px under Shift.
    const Case cases[] = {
        // A semitone step keeps the remainder; Shift keeps the coarse step.
        { "semitones", Grab::semitones, 7 * st + 1200, 12.0f, {}, 9 * st + 1200 },
        { "semitones down", Grab::semitones, 7 * st + 1200, -18.0f, {}, 4 * st + 1200 },
        { "semitones, Shift", Grab::semitones, 7 * st + 1200, 60.0f, shift, 8 * st + 1200 },
        { "semitones past +100", Grab::semitones, 98 * st + 500, 60.0f, {}, 100 * st + 500 },
        // The cents stop at +99 and -99 within their semitone.
        { "cents", Grab::cents, 3 * st + 5000, 6.0f, {}, 3 * st + 5500 },
        { "cents up to +99", Grab::cents, 3 * st + 9500, 60.0f, {}, 3 * st + 9900 },
        { "cents down to -99", Grab::cents, -3 * st - 9500, -60.0f, {}, -3 * st - 9900 },
        { "cents from 0 st up", Grab::cents, 0, 200.0f, {}, 9900 },
        { "cents from 0 st down", Grab::cents, 0, -200.0f, {}, -9900 },
        { "cents, Shift", Grab::cents, 1200, 12.0f, shift, 1300 },
        // Fine: 0.1 ct per 1.2 px, 0.01 ct under Shift.
        { "fine", Grab::fine, 0, 12.0f, {}, 100 },
        { "fine, Shift", Grab::fine, 0, 24.0f, shift, 2 },
    };
    for (const auto& c : cases)
    {
        setPitch (c.start);
        // Forgets the change made by setPitch, which lies outside a gesture.
        g.reset();
        dragUp (c.zone, c.pixels, c.mods);
        EXPECT_EQ (pitchValue(), c.expected) << c.what;
        // The two moves of the drag have to share one gesture, so that the host sees a single
        // edit.
        expectOneGesture (g, c.what);
        EXPECT_EQ (field.getValueEntry(), nullptr) << c.what << ": a drag opens no typed entry";
    }

    // Hertz: a semitone per 6 px, a cent per 1.2 px under Shift.
    setFixed (true);
    setPitch (0);
    g.reset();
    dragUp (Grab::hertz, 12.0f);
    EXPECT_EQ (pitchValue(), 2 * st);
    expectOneGesture (g, "hertz");
    dragUp (Grab::hertz, 24.0f, shift);
    // The drag starts from the 2 semitones left by the one before. 200 units are 2 cents, so the
    // 24 px under Shift come to 12 px a cent.
    EXPECT_EQ (pitchValue(), 2 * st + 200);
    expectOneGesture (g, "hertz, Shift");
}

TEST_F (PitchFieldTest, ResetsTypedEntriesAndTheRouteMenuFromTheMouse)
{
    test::OnScreen screen (root);
    test::GestureCounter g (pitchParameter);
    const auto ctrl = juce::ModifierKeys::ctrlModifier;

    // Starting from 7 semitones 12 cents, a reset clears just what its zone shows: semitones leave
    // the 1200 units, cents leave the 7 semitones, and fine, which shows the whole pitch, leaves
    // 0.
    const std::pair<Grab, int> resets[] = { { Grab::semitones, 1200 }, { Grab::cents, 7 * st }, { Grab::fine, 0 } };
    for (const auto& [zone, expected] : resets)
    {
        setPitch (7 * st + 1200);
        g.reset();
        test::click (field, centreOf (zone), ctrl);
        EXPECT_EQ (pitchValue(), expected) << (int) zone;
        expectOneGesture (g, "ctrl click");
        EXPECT_EQ (field.getValueEntry(), nullptr);
    }

    // A double click resets its zone and leaves no typed entry open over it.
    for (const auto& [zone, expected] : resets)
    {
        setPitch (7 * st + 1200);
        g.reset();
        test::doubleClick (field, centreOf (zone));
        EXPECT_EQ (pitchValue(), expected) << (int) zone;
        // Asks for matched begins and ends but not for exactly one gesture, since a double click
        // is made of more than one press.
        EXPECT_TRUE (g.balanced());
        EXPECT_EQ (field.getValueEntry(), nullptr) << (int) zone;
        test::pumpMessages (20);
    }

    // A click without movement and an Alt click open the zone's typed entry.
    setPitch (-2 * st - 1000);
    test::click (field, centreOf (Grab::cents));
    ASSERT_NE (field.getValueEntry(), nullptr);
    EXPECT_EQ (field.getValueEntry()->getText(), "-10");
    EXPECT_EQ (field.getValueEntry()->getBounds(), field.zoneBounds (Grab::cents).toNearestInt());
    // The cents entry is still open at this point, so this also covers moving from one zone's
    // entry to another's.
    test::click (field, centreOf (Grab::semitones), juce::ModifierKeys::altModifier);
    ASSERT_NE (field.getValueEntry(), nullptr);
    EXPECT_EQ (field.getValueEntry()->getText(), "-2");
    // The Alt click must not leave a drag behind, or later mouse moves would change the pitch
    // under the entry.
    EXPECT_EQ (field.getGrab(), Grab::none);
    field.openTypedValue (Grab::fine);
    EXPECT_EQ (field.getValueEntry()->getText(), "-2.1000");
    setFixed (true);
    field.openTypedValue (Grab::hertz);
    // The pitch is about 389.7 Hz, in the range that is written with one decimal.
    EXPECT_EQ (field.getValueEntry()->getText(), juce::String (hertzReadout (-2 * st - 1000).value, 1));
    setFixed (false);
    closeTypedValue();

    // A right click opens the menu of the routes into the pitch, no gesture.
    processor.matrix.setRouteAmount ("lfo1", destination, 0.3f);
    g.reset();
    test::press (field, centreOf (Grab::fine), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (openModRouteMenuCount(), 1);
    EXPECT_EQ (field.getGrab(), Grab::none);
    test::release (field, centreOf (Grab::fine), centreOf (Grab::fine), juce::ModifierKeys::rightButtonModifier);
    // A menu goes away through the message loop, so the queue is run before the test moves on.
    juce::PopupMenu::dismissAllActiveMenus();
    test::pumpMessages (50);
    expectNothingSent (g, "right click");
}

TEST_F (PitchFieldTest, TypedValuesThroughTheKeyboard)
{
    test::OnScreen screen (root);
    test::GestureCounter g (pitchParameter);

    struct Case
    {
        const char* what;
        int start;
        bool fixed;
        Grab zone;
        const char* text;
        int expected;
    };
    // Typed cents replace the cents and keep the semitone part with its sign: at -21000 units, 50
    // gives -20000 + 5000 = -15000. Typed semitones keep the signed rest, and fine and hertz
    // replace the whole pitch. An empty hertz text means 0 Hz, which has no finite pitch and ends
    // at the lowest one.
    const Case cases[] = {
        { "cents of a negative pitch", -2 * st - 1000, false, Grab::cents, "50", -15000 },
        { "negative cents", -2 * st - 1000, false, Grab::cents, "-50", -25000 },
        { "semitones keep the rest", 7 * st + 1234, false, Grab::semitones, "-12", -12 * st + 1234 },
        { "fine", 0, false, Grab::fine, "-3.4567", -34567 },
        { "440 Hz", 5 * st, true, Grab::hertz, "440", 0 },
        // Empty and non-numeric texts read as 0.
        { "empty semitones", 7 * st + 1200, false, Grab::semitones, "", 1200 },
        { "letters in the cents", 7 * st + 1200, false, Grab::cents, "abc", 7 * st },
        { "empty fine", 7 * st + 1200, false, Grab::fine, "", 0 },
        { "empty hertz", 0, true, Grab::hertz, "", -pitch::maximum },
        // Long digit runs saturate within the zone's range.
        { "30 digits of semitones", 1200, false, Grab::semitones, "999999999999999999999999999999", 100 * st + 1200 },
        { "30 digits of cents", 5 * st, false, Grab::cents, "999999999999999999999999999999", 5 * st + 9900 },
        { "30 negative digits of cents", -5 * st, false, Grab::cents, "-999999999999999999999999999999",
          -5 * st - 9900 },
        { "30 digits of fine", 0, false, Grab::fine, "999999999999999999999999999999", pitch::maximum },
        { "30 negative digits of fine", 0, false, Grab::fine, "-999999999999999999999999999999", -pitch::maximum },
        { "30 digits of hertz", 0, true, Grab::hertz, "999999999999999999999999999999", pitch::maximum },
    };
    for (const auto& c : cases)
    {
        // The switch comes before typing because it decides whether the hertz zone or the three
        // pitch zones are shown.
        setFixed (c.fixed);
        setPitch (c.start);
        g.reset();
        typeInto (c.zone, c.text);
        EXPECT_EQ (pitchValue(), c.expected) << c.what;
        // A row that types the value already set would have no change to count, so the gesture is
        // required only where the pitch moves.
        if (c.start != c.expected)
            expectOneGesture (g, c.what);
        EXPECT_EQ (field.getValueEntry(), nullptr) << c.what << ": the box closes after the commit";
    }

    // While kHz shows, a typed number is in kHz.
    setFixed (true);
    setPitch (valueForHertz (12000.0));
    // The unit of the typed number depends on this, so the test stops here if the start is not
    // shown in kHz.
    ASSERT_TRUE (hertzReadout (pitchValue()).kilo);
    typeInto (Grab::hertz, "2.5");
    // 2.5 is read as 2500 Hz, and as that lies below 10 kHz the readout goes back to Hz.
    EXPECT_EQ (formatHertz (hertzReadout (pitchValue())), "2500 Hz");
    EXPECT_NEAR (hertzReadout (pitchValue()).value, 2500.0f, 0.1f);
}

TEST_F (PitchFieldTest, LiveModulationRoutesAndDrops)
{
    test::OnScreen screen (root);
    setPitch (2 * st);
    setModulation (0.1f); // half of it in the normalised range: +0.05 of 2019800
    field.onFrame();
    EXPECT_EQ (field.getBasePitch(), 2 * st);
    // 0.05 of 2019800 is 100990, added to 20000 for 120990 units, which the semitone zone shows as
    // +12. The base pitch stays at the parameter's value.
    EXPECT_EQ (field.getShownPitch(), 2 * st + 100990);
    EXPECT_TRUE (field.isModulated());
    EXPECT_EQ (field.zoneText (Grab::semitones), "+12 ST");

    const auto at = centreOf (Grab::semitones);
    test::press (field, at);
    EXPECT_EQ (field.zoneText (Grab::semitones), "+2 ST") << "the base value while dragged";
    test::release (field, at, at);
    // The press was released without moving, which opens the typed entry; it has to go before
    // paints are counted.
    closeTypedValue();
    setModulation (0.0f);
    // The count is ignored here: the frame takes up the cleared modulation and its repaint before
    // the later counts.
    paintsAfterFrame();
    EXPECT_FALSE (field.isModulated());

    // The outline follows the routes, recounted only when the route revision
    // moves.
    EXPECT_FALSE (field.hasIncomingRoutes());
    // Setting an amount moves the route revision, so the next frame recounts, finds the route and
    // repaints.
    processor.matrix.setRouteAmount ("lfo2", destination, 0.4f);
    EXPECT_GT (paintsAfterFrame (true), 0);
    EXPECT_TRUE (field.hasIncomingRoutes());
    processor.matrix.resetModulationMatrix(); // no revision
    EXPECT_EQ (paintsAfterFrame(), 0);
    EXPECT_TRUE (field.hasIncomingRoutes()) << "no recount without a new revision";
    // The route goes to another destination, but it moves the revision. The recount it causes
    // finds the pitch without routes, as the matrix was emptied above.
    processor.matrix.setRouteAmount ("lfo2", "filter1-cutoff", 0.4f);
    paintsAfterFrame();
    EXPECT_FALSE (field.hasIncomingRoutes());

    // Drops: anywhere on the field routes at 0.5 and selects the source; a
    // drop delivered outside only clears the highlight.
    const juce::DragAndDropTarget::SourceDetails inside { "lfo5", &field, { 70, 11 } };
    // The field is 144 px wide, so x 200 lies past its right edge.
    const juce::DragAndDropTarget::SourceDetails outside { "lfo5", &field, { 200, 11 } };
    EXPECT_TRUE (field.isInterestedInDragSource (inside));
    field.itemDragEnter (inside);
    EXPECT_TRUE (field.isDropHover());
    field.itemDropped (outside);
    EXPECT_FALSE (field.isDropHover());
    EXPECT_EQ (processor.matrix.getRouteAmount ("lfo5", destination), 0.0f);
    // The fixture starts with no source selected, so -1 shows that the outside drop left the
    // selection alone.
    EXPECT_EQ (processor.selectedModSource.load(), -1);
    field.itemDragEnter (inside);
    // Leaving by a move must clear the highlight without a drop, and moving back in must still
    // allow one.
    field.itemDragMove (outside);
    EXPECT_FALSE (field.isDropHover());
    field.itemDragMove (inside);
    field.itemDropped (inside);
    EXPECT_FALSE (field.isDropHover());
    EXPECT_FLOAT_EQ (processor.matrix.getRouteAmount ("lfo5", destination), 0.5f);
    EXPECT_EQ (processor.selectedModSource.load(), modSourceIndex ("lfo5"));

    // The pulse of a hovered route repaints at the frame rate.
    hoveredRoute = { "lfo5", destination };
    // The pulse reads a process-wide clock, held here at 5 s. The first frame takes any repaint
    // still due, the second finds no time passed, and the step to 6 s is well beyond a frame
    // period.
    SourcePulseState::clockMs = [] { return (std::uint32_t) 5000; };
    paintsAfterFrame();
    EXPECT_EQ (paintsAfterFrame(), 0) << "within one frame period";
    SourcePulseState::clockMs = [] { return (std::uint32_t) 6000; };
    EXPECT_GT (paintsAfterFrame (true), 0);
    // The fixture restores the easing clock but not this one, so a later test in the same process
    // would otherwise see time stand still.
    SourcePulseState::clockMs = &juce::Time::getMillisecondCounter;
}

TEST_F (PitchFieldTest, FontShrinksToFitAndNeverBelowSix)
{
    const float full = fonts::roleRow (fonts::Control).height;
    EXPECT_FLOAT_EQ (field.zoneFont (false).getHeight(), full) << "144 px: every text fits";

    for (const int width : { 90, 60, 40 })
    {
        field.setSize (width, 22);
        const auto font = field.zoneFont (false);
        EXPECT_LT (font.getHeight(), full) << width;
        EXPECT_GE (font.getHeight(), 6.0f) << width;
        // Above the floor of 6 the text has to fit; at the floor it may be wider than its zone.
        if (font.getHeight() > 6.0f)
        {
            // A zone is a third of the width less 4 px, which is 26 px at width 90 and 16 px at
            // 60. The half pixel allows for rounding in the measured text.
            EXPECT_LE (stringWidth (font, "-100 ST") - 0.5f, (float) width / 3.0f - 4.0f) << width;
        }
    }
    // 12 / 3 - 4 leaves no room at all, so nothing but the floor can set the height.
    field.setSize (12, 22);
    EXPECT_FLOAT_EQ (field.zoneFont (false).getHeight(), 6.0f);
    EXPECT_FLOAT_EQ (field.zoneFont (true).getHeight(), 6.0f);
}

TEST_F (PitchFieldTest, WithoutItsParametersTheFieldIsInert)
{
    EXPECT_EQ (field.ownedParameterIds(), juce::StringArray { "osc1-pitch" }) << "the fixed switch is not reported";
    // Guards the next line, which two empty ids would also satisfy.
    EXPECT_FALSE (destination.isEmpty());
    EXPECT_EQ (field.getDestinationId(), destination);

    PitchField lost { processor.parameters, "osc9-pitch", "osc9-fixed" };
    lost.setSize (144, 22);
    EXPECT_EQ (lost.ownedParameterIds(), juce::StringArray { "osc9-pitch" });
    EXPECT_FALSE (lost.isTimerRunning());
    // On a working field this Ctrl click would reset a zone; here it must find no parameter and do
    // nothing.
    lost.mouseDown (test::mouseAt (lost, { 20.0f, 11.0f }, juce::ModifierKeys::ctrlModifier));
    lost.openTypedValue (Grab::semitones);
    EXPECT_EQ (lost.getValueEntry(), nullptr);
    // With no parameter to read, the field shows the text of pitch 0.
    EXPECT_EQ (lost.zoneText (Grab::semitones), "0 ST");
    EXPECT_FALSE (lost.isInterestedInDragSource ({ "lfo1", &lost, { 10, 10 } }));

    // Without a fixed switch it never shows hertz.
    PitchField unfixed { processor.parameters, "osc2-pitch", "" };
    unfixed.setSize (144, 22);
    // x 10 lies in the first third of 144 px. In fixed mode the hertz zone would be in play
    // instead of the semitones.
    EXPECT_EQ (unfixed.grabAt ({ 10.0f, 11.0f }), Grab::semitones);
}
} // namespace brevalon
