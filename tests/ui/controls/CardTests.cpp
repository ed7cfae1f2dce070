/*
 * Tests card widgets on a real parameter tree: where the header, tabs and power switch lie, what
 * clicks on them do, and how outside changes reach them. Most tests build a card as a local on the
 * fixture's tree, send it made-up mouse events and read back bounds, flags and counters. A
 * parameter set from outside reaches a card only after the message loop has run or the pending
 * changes have been delivered, so tests do one of these before they look. The picture tests
 * compare a long-lived card with a newly built one and put the shared palette back at the end.
 */
#include "../UiTestSupport.h"

#include "support/ImageChecks.h"
#include "support/ParameterOnlyProcessor.h"
#include "ui/controls/ParameterFollower.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/controls/Card.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Palette.h"

#include <gtest/gtest.h>

namespace brevalon
{
namespace
{
    // One switch starts on and the other off, so a test can see both states of the module-off flag
    // without touching a parameter first.
    juce::AudioProcessorValueTreeState::ParameterLayout cardLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "power", 1 }, "Power", true));
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "second", 1 }, "Second", false));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "cutoff", 1 }, "Cutoff", 0.0f, 1.0f, 0.5f));
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                                  juce::StringArray { "Loop", "One shot", "Gate" }, 0));
        return layout;
    }

    // The processor is the base class, so it is complete before the tree, which takes a reference
    // to it, is built.
    struct Holder : test::ParameterOnlyProcessor
    {
        juce::AudioProcessorValueTreeState tree { *this, nullptr, "PARAMS", cardLayout() };
    };

    // A card titled FILTER that counts its notifications and makes add and addPower callable from
    // the tests. A null power ID gives a card without a power switch.
    class CountingCard : public Card
    {
    public:
        CountingCard (juce::AudioProcessorValueTreeState& tree, const char* power) : Card (tree, "FILTER", power)
        {
            // The expected bounds in the header tests are worked out from this size, for example
            // the 74 px of content under a 26 px header.
            setSize (240, 100);
        }
        using Card::add;
        using Card::addPower;
        void pageChanged() override { ++pageChanges; }
        void powerChanged() override { ++powerChanges; }
        int pageChanges = 0, powerChanges = 0;
    };
} // namespace

class CardTest : public test::UiTest
{
protected:
    // The fixture is built anew for each test, so parameters start at their defaults. Cards are
    // locals of the test bodies and so are gone before this tree is.
    Holder holder;
};

TEST_F (CardTest, CardWithoutPagesOrPowerHasAPlainHeader)
{
    CountingCard card (holder.tree, nullptr);
    styled (card);
    EXPECT_TRUE (card.tabStripBounds().isEmpty());
    EXPECT_TRUE (card.powerBounds().isEmpty());
    EXPECT_TRUE (card.isPowerOn());
    EXPECT_EQ (card.contentBounds(), juce::Rectangle<int> (0, 26, 240, 74));

    // These points lie where a power switch and a tab strip would be. Without either, a press must
    // change no page and the cursor must stay the normal one.
    card.mouseDown (test::mouseAt (card, { 12, 12 }));
    card.mouseDown (test::mouseAt (card, { 200, 12 }));
    EXPECT_EQ (card.pageChanges, 0);
    card.mouseMove (test::mouseAt (card, { 10, 10 }));
    EXPECT_EQ (card.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    // The title starts at x 8, in surfaceText.
    const auto image = test::paintComponent (card);
    // Looks column by column for the first pixel close to the text colour. The break leaves only
    // the inner loop, and the outer one stops because firstInk is no longer negative.
    int firstInk = -1;
    for (int x = 0; x < 40 && firstInk < 0; ++x)
        for (int y = 6; y < 20; ++y)
            if (test::colourDistance (image.getPixelAt (x, y), palette::get().surfaceText) < 60)
            {
                firstInk = x;
                break;
            }
    // A glyph may begin a pixel or two right of its origin, hence the range. When no ink is found,
    // firstInk is still -1 and this line fails.
    EXPECT_GE (firstInk, 8);
    EXPECT_LE (firstInk, 10);
}

TEST_F (CardTest, TabsAreLaidOutFromTheRightAndSelectPagesByClick)
{
    CountingCard card (holder.tree, nullptr);
    card.setPages ({ "WAVE", "UNISON" });
    const auto font = fonts::tab();
    // A tab is as wide as its text, rounded up, plus 10 px. The strip adds 2 px on either side and
    // ends 6 px before the card's right edge. With tabs of 40 and 50 px the strip would be 94 px
    // wide at x 140, and the tabs would start at 142 and 182.
    const int w0 = (int) std::ceil (stringWidth (font, "WAVE")) + 10, w1 = (int) std::ceil (stringWidth (font, "UNISON")) + 10;
    EXPECT_EQ (card.tabStripBounds(), juce::Rectangle<int> (240 - (4 + w0 + w1) - 6, 5, 4 + w0 + w1, 18));
    EXPECT_EQ (card.tabBounds (0), juce::Rectangle<int> (card.tabStripBounds().getX() + 2, 7, w0, 14));
    EXPECT_EQ (card.tabBounds (1).getX(), card.tabBounds (0).getRight());
    // An index past the last tab gives an empty rectangle, so callers can test for a missing tab
    // without knowing the page count.
    EXPECT_TRUE (card.tabBounds (2).isEmpty());

    card.mouseMove (test::mouseAt (card, card.tabBounds (1).getCentre().toFloat()));
    EXPECT_EQ (card.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    card.mouseDown (test::mouseAt (card, card.tabBounds (1).getCentre().toFloat()));
    EXPECT_EQ (card.getCurrentPage(), 1);
    EXPECT_EQ (card.pageChanges, 1);

    card.selectPage (1);
    card.selectPage (5);
    card.selectPage (-1);
    EXPECT_EQ (card.pageChanges, 1) << "the current page or one out of range changes nothing";
}

TEST_F (CardTest, PowerClicksToggleTheParameterAndTheModuleOffFlag)
{
    // Declared before the card so that it is destroyed after it, because the card's second switch
    // sets a flag on this component.
    juce::Component target;
    CountingCard card (holder.tree, "power");
    // The return value is the index of the new switch. The constructor's own switch has index 0,
    // so the first one added here gets 1, while an unknown or null ID gives -1 and adds nothing to
    // the owned IDs.
    EXPECT_EQ (card.addPower ("no such parameter", target), -1);
    EXPECT_EQ (card.addPower (nullptr, target), -1);
    EXPECT_EQ (card.addPower ("second", target), 1);
    EXPECT_EQ (card.ownedParameterIds(), juce::StringArray ({ "power", "second" }));
    EXPECT_FALSE (getFlag (card, props::moduleOff));
    EXPECT_TRUE (getFlag (target, props::moduleOff)) << "the second switch starts off";

    auto* power = holder.tree.getParameter ("power");
    // The parameter starts on, so click 1 turns it off, click 2 on and click 3 off again.
    for (int click = 1; click <= 3; ++click)
    {
        card.mouseDown (test::mouseAt (card, { 12, 12 }));
        test::pumpMessages (30);
        const bool on = power->getValue() > 0.5f;
        EXPECT_EQ (on, click % 2 == 0) << "one toggle per click";
        EXPECT_EQ (getFlag (card, props::moduleOff), ! on);
        EXPECT_EQ (card.isPowerOn(), on);
        // One call per click, although the parameter's change also comes back to the card while
        // messages are pumped.
        EXPECT_EQ (card.powerChanges, click);
    }
}

// A power parameter moved by the host (automation, a loaded sound) dims or
// lights its module as a click does.
TEST_F (CardTest, ModuleOffFollowsParameterChangesFromOutside)
{
    CountingCard card (holder.tree, "power");
    auto* power = holder.tree.getParameter ("power");
    // The card is told through the message loop, so the flag is read only after pumping.
    power->setValueNotifyingHost (0.0f);
    test::pumpMessages (50);
    EXPECT_TRUE (getFlag (card, props::moduleOff));
    EXPECT_FALSE (card.isPowerOn());
    power->setValueNotifyingHost (1.0f);
    test::pumpMessages (50);
    EXPECT_FALSE (getFlag (card, props::moduleOff));
}

TEST_F (CardTest, FlashLightsASwitchedOffPowerTwiceWithin800Ms)
{
    CountingCard card (holder.tree, "power");
    // The switch is still on here, so the call must leave both the level and the timer alone.
    card.flashPower();
    EXPECT_FLOAT_EQ (card.getFlashLevel(), 0.0f) << "a switched-on card does not flash";
    EXPECT_FALSE (card.isTimerRunning());

    holder.tree.getParameter ("power")->setValueNotifyingHost (0.0f);
    test::pumpMessages (30);
    card.flashPower();
    EXPECT_FLOAT_EQ (card.getFlashLevel(), 1.0f);
    ASSERT_TRUE (card.isTimerRunning());

    // A peak is counted when the highlight rises past 0.8, and high stays set until it drops
    // again, so that polling every few milliseconds does not count one peak many times.
    int peaks = 0;
    bool high = false;
    const double start = juce::Time::getMillisecondCounterHiRes();
    // The time limit only keeps a timer that never stops from hanging the test; the check after
    // the loop reports that case.
    while (card.isTimerRunning() && juce::Time::getMillisecondCounterHiRes() - start < 3000.0)
    {
        test::pumpMessages (5);
        const float level = card.getFlashLevel();
        // The level falls from 1 to 0 and the highlight is the size of a full sine turn over that
        // fall. It is 0 at level 1, 1 at 0.75, 0 at 0.5, 1 at 0.25 and 0 at the end, which makes
        // two peaks. Each stays above 0.8 for about a fifth of the fall, long enough to be seen by
        // the polling.
        const float highlight = level > 0.0f ? std::abs (std::sin ((1.0f - level) * juce::MathConstants<float>::twoPi)) : 0.0f;
        if (highlight > 0.8f && ! high)
            ++peaks;
        high = highlight > 0.8f;
    }
    EXPECT_FALSE (card.isTimerRunning());
    EXPECT_FLOAT_EQ (card.getFlashLevel(), 0.0f);
    EXPECT_EQ (peaks, 2);
    // The limit is looser than the 800 ms in the test's name, to leave room for a slow machine.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1500.0);
}

TEST_F (CardTest, PopoverCardCellsAndFit)
{
    PopoverCard card (holder.tree, "Noise options");
    EXPECT_EQ (card.getTitle(), "NOISE OPTIONS");
    const int titleWidth = (int) std::ceil (stringWidth (fonts::forRole (fonts::Title), "NOISE OPTIONS"));
    EXPECT_EQ (card.getTitleWidth(), titleWidth);
    // With no rows only the title counts: its width plus 12 px on either side, and 32 px of height
    // that every later fit also includes.
    card.fitToContent();
    EXPECT_EQ (card.getWidth(), titleWidth + 24) << "an empty popover card";
    EXPECT_EQ (card.getHeight(), 32);

    auto* captioned = card.addComponent (std::make_unique<juce::ComboBox>(), 30, "Mode");
    auto* plain = card.addComponent (std::make_unique<juce::Slider>(), 44, {});
    // The next component goes into a new row only when the current one holds something, so
    // repeated calls are harmless.
    card.newRow();
    card.newRow();
    EXPECT_EQ (card.getRows().size(), 2u) << "a second newRow adds no empty row";
    card.addComponent (std::make_unique<juce::TextButton>(), 22, {});
    EXPECT_EQ (card.getRows()[0][0].height, 56) << "a captioned cell is 56 px whatever is asked";
    EXPECT_EQ (card.getRows()[0][1].height, 44);

    card.setSize (200, 200);
    // The row runs from x 6 to 194 and is shared equally, 94 px for each of two cells. A 64 px
    // cell is centred in its share, 15 px in, which gives x 21 and 6 + 94 + 15 = 115. Cells start
    // at the top of the row, whatever their height.
    EXPECT_EQ (captioned->getBounds(), juce::Rectangle<int> (21, 26, 64, 56));
    EXPECT_EQ (plain->getBounds(), juce::Rectangle<int> (115, 26, 64, 44));
    // The next row starts 5 px below the tallest cell of the row before it, here at y 87.
    EXPECT_EQ (card.getRows()[1][0].component->getY(), 26 + 56 + 5);

    card.fitToContent();
    // The widest row is two cells of 64 px, 128 in all. The title widens the card only when it
    // needs more than that.
    EXPECT_EQ (card.getWidth(), std::max (128, titleWidth + 12) + 12);
    EXPECT_EQ (card.getHeight(), (56 + 5) + (22 + 5) + 32);
}

// Card::add owns the control, turns a switch's label into its face text and
// flashes the switched-off power switch when the control is pressed.
TEST_F (CardTest, AddedControlsBelongToTheCard)
{
    CountingCard card (holder.tree, "power");
    // A component does not own its children in JUCE, so inner may go first at the end of the test
    // while the card still owns the switch inside it.
    juce::Component inner;
    card.addAndMakeVisible (inner);

    ControlSpec switchSpec;
    switchSpec.parameterId = "second";
    switchSpec.label = "Retrig";
    switchSpec.ownerTag = 7;
    // The second argument chooses the parent. Left out, as for the knob below, the control becomes
    // a child of the card itself.
    auto& toggle = card.add (switchSpec, &inner);
    EXPECT_EQ (toggle.presentation(), ParameterControl::Presentation::namedSwitch);
    EXPECT_EQ (toggle.getButton()->getButtonText(), "RETRIG");
    EXPECT_FALSE (toggle.getCaptionLabel().isVisible());
    EXPECT_EQ (toggle.ownerTag, 7);
    EXPECT_EQ (toggle.getParentComponent(), &inner);

    ControlSpec knobSpec;
    knobSpec.parameterId = "cutoff";
    knobSpec.label = "Cutoff";
    auto& knob = card.add (knobSpec);
    EXPECT_EQ (knob.getParentComponent(), &card);
    EXPECT_EQ (knob.getCaptionLabel().getText(), "Cutoff");
    EXPECT_EQ (card.getControls().size(), 2u);

    // The power has to be off first, because flashPower does nothing on a card that is switched
    // on.
    holder.tree.getParameter ("power")->setValueNotifyingHost (0.0f);
    test::pumpMessages (30);
    ASSERT_NE (knob.onPressed, nullptr);
    // Calling the hook directly stands for a press on the knob.
    knob.onPressed();
    EXPECT_FLOAT_EQ (card.getFlashLevel(), 1.0f);
}

TEST_F (CardTest, PopoverKnobsAndSwitchesInTheirCells)
{
    PopoverCard card (holder.tree, "Filter");
    ControlSpec pie;
    pie.parameterId = "cutoff";
    pie.label = "Cutoff";
    pie.kind = 1;
    pie.fillPie = true;
    pie.hoverCaption = true;
    auto& knob = card.addKnob (pie);
    EXPECT_EQ (knob.presentation(), ParameterControl::Presentation::knob);
    EXPECT_EQ (knob.getDialStyle(), 0) << "a pie becomes a plain knob";
    EXPECT_TRUE (knob.getCaptionLabel().isVisible()) << "keeps its caption";
    EXPECT_TRUE (knob.captionBelow);
    EXPECT_EQ (knob.getCaptionLabel().findColour (juce::Label::textColourId), palette::get().textSecondary);

    ControlSpec field;
    field.parameterId = "mode";
    field.label = "";
    field.kind = 5;
    auto& row = card.addSwitch (field); // no caption: value strip at the top
    EXPECT_TRUE (row.rowMode);

    ControlSpec stepper;
    stepper.parameterId = "mode";
    stepper.label = "Mode";
    auto& captioned = card.addSwitch (stepper);
    EXPECT_TRUE (captioned.getCaptionLabel().isVisible());
    EXPECT_TRUE (captioned.captionBelow);

    // No newRow was called, so the three controls share one row in the order they were added.
    ASSERT_EQ (card.getRows().size(), 1u);
    const auto& cells = card.getRows()[0];
    ASSERT_EQ (cells.size(), 3u);
    EXPECT_EQ (cells[0].width, 64);
    EXPECT_EQ (cells[0].height, 66);
    EXPECT_EQ (cells[1].height, 44);

    // The caption-less field lines its value field up with the captioned stepper.
    card.setSize (260, 120);
    // The value field's bounds are relative to its control, so the control's own y is added to
    // compare two controls in the card's coordinates.
    const auto middle = [] (ParameterControl& c) { return c.getY() + c.valueFieldBounds().getCentreY(); };
    EXPECT_NEAR (middle (row), middle (knob), 1);
    EXPECT_GE (row.getHeight(), 22);
}

TEST_F (CardTest, LayoutRowCentresEqualCells)
{
    juce::Component a, b;
    // Each of the four columns is 200 / 4 = 50 px wide. Two cells fill 100 px, and half of the 100
    // px left over goes in front, so the first starts at 10 + 50 = 60.
    layoutRow ({ &a, &b }, { 10, 5, 200, 30 }, 4);
    EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (60, 5, 50, 30));
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (110, 5, 50, 30));
    // An empty list has nothing to place and simply has to return.
    layoutRow ({}, { 0, 0, 100, 10 }, 2);
}
} // namespace brevalon

namespace brevalon
{
// The card keeps its surface as an image: a new size, pixel scale or colour
// shows in the very next paint, the same as a card painting it afresh.
TEST_F (CardTest, SurfaceShowsEveryChangeInTheNextPaint)
{
    // A copy, since palette::get() returns the one palette that every widget in the process reads.
    // Left changed, it would leak into later tests.
    const auto savedPalette = palette::get();
    CountingCard card (holder.tree, "power");
    juce::Image last = test::paintAtScale (card, 1.0f);
    // Checks one change from two sides: the kept card must match a new one, and must differ from
    // its own previous paint, or the change would have had no visible effect to test. The paint
    // then becomes the reference for the next step.
    const auto expectShown = [&] (float scale, const char* what)
    {
        const auto kept = test::paintAtScale (card, scale);
        CountingCard fresh (holder.tree, "power");
        fresh.setSize (card.getWidth(), card.getHeight());
        EXPECT_TRUE (test::samePixels (kept, test::paintAtScale (fresh, scale))) << what << ": the kept surface is stale";
        EXPECT_FALSE (test::samePixels (kept, last)) << what << ": the change does not show";
        last = kept;
    };

    card.setSize (300, 140);
    expectShown (1.0f, "a new size");
    expectShown (2.0f, "twice the pixels");
    // The previous reference was taken at scale 2. Compared with that, a paint at scale 1 would
    // differ whatever the colour did.
    last = test::paintAtScale (card, 1.0f);
    palette::get().surface = juce::Colour (0xff30405a);
    expectShown (1.0f, "another surface colour");
    palette::get().surfaceTop = juce::Colour (0xff7080a0);
    expectShown (1.0f, "another top colour");
    palette::get().popupCorner += 4.0f;
    expectShown (1.0f, "a rounder corner");
    palette::get() = savedPalette;
    expectShown (1.0f, "the colours back");
}
} // namespace brevalon

namespace brevalon
{
// The header is kept as a picture: every change of what it is drawn from shows
// in the next paint, as a card painting it for the first time shows it.
TEST_F (CardTest, KeptHeaderShowsEveryChangeInTheNextPaint)
{
    const auto savedPalette = palette::get();
    // What the header is drawn from, apart from parameters and palette. The steps change it, and
    // configure brings it to the kept card and to each fresh one alike.
    struct State
    {
        juce::String title { "FILTER" };
        juce::StringArray pages;
        bool marker = false;
        int hoveredTab = -1;
        int width = 240;
    } state;
    const auto configure = [&state] (CountingCard& c)
    {
        c.setTitle (state.title);
        // Pages are set only while there is no tab strip, so the kept card gets them once although
        // configure runs on it again after every step.
        if (! state.pages.isEmpty() && c.tabStripBounds().isEmpty())
            c.setPages (state.pages);
        c.tabMarker = state.marker ? std::function<bool (int)> ([] (int i) { return i == 1; }) : nullptr;
        // The size comes before the mouse move, because the tabs are laid out from the right edge
        // and move with the width.
        c.setSize (state.width, 100);
        if (state.hoveredTab >= 0)
            c.mouseMove (test::mouseAt (c, c.tabBounds (state.hoveredTab).getCentre().toFloat()));
        // The switch and the page chip have arrived.
        ease::follow (&c, 210, c.isPowerOn() ? 1.0f : 0.0f, 0.0f);
        // The chip's four edges are eased separately. Were they still sliding, the kept card and
        // the fresh one would be caught at different points and differ for no fault of the
        // picture.
        const auto chip = c.tabBounds (c.getCurrentPage()).toFloat();
        for (const auto& [channel, value] : { std::pair { 200, chip.getX() }, std::pair { 201, chip.getY() },
                                              std::pair { 202, chip.getRight() }, std::pair { 203, chip.getBottom() } })
            ease::follow (&c, channel, value, 0.0f);
    };
    const auto afresh = [&] (float scale)
    {
        CountingCard fresh (holder.tree, "power");
        configure (fresh);
        return test::paintAtScale (fresh, scale);
    };

    CountingCard card (holder.tree, "power");
    // The changes add up, so their order matters: the marked tab and the hovered tab 2 exist only
    // once the pages have been set.
    const std::vector<test::PictureChange> steps = {
        { "title", [&] { state.title = "AMP"; }, 1.0f },
        { "pages", [&] { state.pages = { "ONE", "TWO", "THREE" }; }, 1.0f },
        { "a tab marker", [&] { state.marker = true; }, 1.0f },
        { "a hovered tab", [&] { state.hoveredTab = 2; }, 1.0f },
        { "power off",
          [&]
          {
              holder.tree.getParameter ("power")->setValueNotifyingHost (0.0f);
              // Brings the change to the kept card at once, without running the message loop.
              ParameterFollower::deliverPendingChanges();
          },
          1.0f },
        { "text colours", [] { palette::get().surfaceTextSecondary = juce::Colour (0xffe0c040); palette::get().textSecondary = juce::Colour (0xff40c0e0); }, 1.0f },
        { "width", [&] { state.width = 300; }, 1.0f },
        { "pixel scale", [] {}, 2.0f },
    };

    // The kept card gets the starting state before the walk, so that the first step differs from
    // it by the title alone.
    configure (card);
    test::expectKeptPictureFollows (card, "header", steps, afresh, [&] { configure (card); });
    holder.tree.getParameter ("power")->setValueNotifyingHost (1.0f);
    ParameterFollower::deliverPendingChanges();
    palette::get() = savedPalette;
}
} // namespace brevalon
