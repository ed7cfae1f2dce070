/*
 * Drives the popover and the small controls around it by calling their mouse and key handlers
 * directly, without a real pointer. A fixture builds a fresh 400 by 300 editor for each test,
 * whose popover covers the whole area, so popover and editor coordinates agree. Content is shown
 * under an owner pointer, and the same pointer later answers whether that owner's content is still
 * up. The remaining tests check segment layout by its pixel numbers and the raised glyph by the
 * pixels it paints.
 */
#include "../UiTestSupport.h"

#include "support/ParameterOnlyProcessor.h"
#include "ui/controls/Popover.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Fonts.h"

#include <gtest/gtest.h>

namespace brevalon
{
namespace
{
    // An editor's content: an anchor and the popover laid over everything.
    struct Editor : juce::Component
    {
        // The popover is added after the anchor so that it lies on top. setSize comes last because
        // it triggers resized, which stretches the popover over the editor.
        Editor()
        {
            addAndMakeVisible (anchor);
            addAndMakeVisible (popover);
            setSize (400, 300);
        }
        void resized() override { popover.setBounds (getLocalBounds()); }

        juce::Component anchor;
        Popover popover;
    };

    // A bare component is enough, since its size is what the placement works from.
    std::unique_ptr<juce::Component> box (int w, int h)
    {
        auto c = std::make_unique<juce::Component>();
        c->setSize (w, h);
        return c;
    }

    juce::KeyPress escape (juce::ModifierKeys mods = {})
    {
        return juce::KeyPress (juce::KeyPress::escapeKey, mods, 0);
    }
} // namespace

class PopoverTest : public test::UiTest
{
protected:
    // Built anew for each test, so no content or callback carries over from one to the next.
    Editor editor;
};

TEST_F (PopoverTest, ContentOpensOnTheSideWithRoomAndStaysInside)
{
    struct Row
    {
        juce::Rectangle<int> anchor;
        int w, h;
        juce::Rectangle<int> expected;
    };
    // Content sits 4 pixels from the anchor, right edges aligned, and keeps 4 pixels from the
    // editor's edges. First row: x is 300 + 24 - 100 = 224 and y is 20 + 16 + 4 = 40. Second: no
    // room below, so y is 260 - 4 - 80 = 176. Third: 44 - 100 is negative, so x becomes 4. Last:
    // 250 fits on neither side, so y is 300 - 4 - 250 = 46.
    for (const auto& r : { Row { { 300, 20, 24, 16 }, 100, 80, { 224, 40, 100, 80 } },  // near the top: below
                           Row { { 300, 260, 24, 16 }, 100, 80, { 224, 176, 100, 80 } }, // near the bottom: above
                           Row { { 20, 20, 24, 16 }, 100, 80, { 4, 40, 100, 80 } },      // would leave the left edge
                           Row { { 300, 20, 24, 16 }, 500, 80, { 4, 40, 500, 80 } },     // wider than the editor
                           Row { { 380, 100, 16, 16 }, 100, 250, { 296, 46, 100, 250 } } }) // tall: kept inside
    {
        editor.anchor.setBounds (r.anchor);
        // The area is given in the anchor's own coordinates while the expected bounds are in the
        // popover's. Each pass shows new content over the previous one, without closing it first.
        editor.popover.show (editor.anchor, editor.anchor.getLocalBounds(), box (r.w, r.h), this, nullptr);
        ASSERT_NE (editor.popover.getContent(), nullptr);
        EXPECT_EQ (editor.popover.getContent()->getBounds(), r.expected) << r.anchor.toString();
    }
}

TEST_F (PopoverTest, EscapeAndOutsideClicksDismiss)
{
    int dismissed = 0;
    // Ending the animations at once, with components moved to their final state, lets the alpha
    // check below see 1 instead of a value part-way through a fade.
    const auto open = [&]
    {
        editor.popover.show (editor.anchor, {}, box (100, 60), this, [&] { ++dismissed; });
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (true);
    };
    EXPECT_FALSE (editor.popover.hitTest (10, 10)) << "an empty popover lets clicks through";
    open();
    EXPECT_TRUE (editor.popover.hitTest (10, 10));
    EXPECT_FLOAT_EQ (editor.popover.getContent()->getAlpha(), 1.0f);

    // Escape with a modifier must be reported as unhandled and leave the content up; plain Escape
    // is consumed.
    EXPECT_FALSE (editor.popover.keyPressed (escape (juce::ModifierKeys::shiftModifier)));
    EXPECT_FALSE (editor.popover.keyPressed (escape (juce::ModifierKeys::ctrlModifier)));
    EXPECT_TRUE (editor.popover.isShowing (this));
    EXPECT_TRUE (editor.popover.keyPressed (escape()));
    EXPECT_FALSE (editor.popover.isShowing (this));
    EXPECT_EQ (dismissed, 1);

    open();
    // The popover covers the editor, so it receives presses on either side of its content's edge
    // and has to tell them apart by position.
    const auto inside = editor.popover.getContent()->getBounds().getCentre().toFloat();
    editor.popover.mouseDown (test::mouseAt (editor.popover, inside));
    EXPECT_TRUE (editor.popover.isShowing (this));
    // The anchor was never given bounds and sits at the origin, so this corner is far from the 100
    // by 60 content.
    editor.popover.mouseDown (test::mouseAt (editor.popover, { 390, 290 }));
    EXPECT_FALSE (editor.popover.isShowing (this));
    EXPECT_EQ (dismissed, 2);

    // Nothing is open at this point, so no earlier callback is due either. Adding 100 would make a
    // wrongly kept callback stand out from an ordinary dismissal.
    editor.popover.show (editor.anchor, {}, nullptr, this, [&] { dismissed += 100; });
    EXPECT_EQ (dismissed, 2) << "a null content only dismisses; its callback is dropped";
}

TEST_F (PopoverTest, MoreGlyphsOpenCloseAndSwitch)
{
    MoreGlyph first ("first"), second ("second");
    for (auto* g : { &first, &second })
    {
        // Being a child of the editor is what lets a glyph reach this editor's popover.
        editor.addAndMakeVisible (*g);
        g->setSize (22, 14);
        g->makeContent = [] { return box (120, 60); };
    }
    // The glyphs were added after the popover and so lie above it; this restores the order an
    // editor has. The false keeps it from taking the keyboard focus.
    editor.popover.toFront (false);

    const auto click = [] (MoreGlyph& g) { g.mouseDown (test::mouseAt (g, { 5, 5 }, juce::ModifierKeys::leftButtonModifier)); };
    click (first);
    EXPECT_TRUE (first.isOpen());
    click (first);
    EXPECT_FALSE (first.isOpen()) << "a second click closes";
    // Reopens the first glyph, so that the next click finds another owner's content showing and
    // has to replace it, not just open on an empty popover.
    click (first);
    click (second);
    EXPECT_FALSE (first.isOpen());
    EXPECT_TRUE (second.isOpen()) << "another glyph switches the popover to its content";

    MoreGlyph empty ("empty");
    editor.addAndMakeVisible (empty);
    // The second glyph's content is still up when this factory returns null, so the click has
    // something to close.
    empty.makeContent = [] { return std::unique_ptr<juce::Component>(); };
    click (empty);
    EXPECT_EQ (editor.popover.getContent(), nullptr) << "a factory that gives nothing still closes what was open";
}

// No process-wide pointer may outlive what it names: the popover's own, and the
// owner a popover remembers.
TEST_F (PopoverTest, PointersNeverOutliveTheirComponents)
{
    // forComponent starts from a component and finds the popover of its editor, whereas current
    // names the newest one in the process. With two editors open the answers differ.
    EXPECT_EQ (Popover::forComponent (editor.anchor), &editor.popover);
    {
        auto other = std::make_unique<Editor>();
        EXPECT_EQ (Popover::current(), &other->popover) << "the newest popover";
        EXPECT_EQ (Popover::forComponent (editor.anchor), &editor.popover) << "each editor finds its own";
        EXPECT_EQ (Popover::forComponent (other->anchor), &other->popover);
        // The fixture's popover and this one. The count spans the process, so a popover left alive
        // elsewhere would show here.
        EXPECT_EQ (Popover::liveCount(), 2);
    }
    EXPECT_EQ (Popover::current(), &editor.popover) << "closing one editor leaves the other's";
    EXPECT_EQ (Popover::liveCount(), 1);

    {
        auto temporary = std::make_unique<Editor>();
        auto* address = &temporary->popover;
        temporary.reset();
        // The address is kept just for this comparison; the popover it named has been destroyed.
        EXPECT_NE (Popover::current(), address);
    }

    auto glyph = std::make_unique<MoreGlyph> ("more");
    editor.addAndMakeVisible (*glyph);
    glyph->makeContent = [] { return box (80, 40); };
    glyph->open();
    // The glyph's own address is the owner it shows its content under. After the reset it serves
    // as a mere token and is not followed.
    const void* owner = glyph.get();
    ASSERT_TRUE (editor.popover.isShowing (owner));
    glyph.reset();
    EXPECT_EQ (editor.popover.getContent(), nullptr) << "a glyph that goes takes its popover content with it";
    EXPECT_FALSE (editor.popover.isShowing (owner));
}

TEST_F (PopoverTest, MoreGlyphMarksChangedParameters)
{
    test::ProductParameterHolder holder;
    MoreGlyph glyph ("more");
    // An unknown id must be passed over without upsetting the ids that do exist.
    glyph.watch (holder.tree, { "cutoff", "no-such-parameter" });
    EXPECT_FALSE (glyph.isChanged());
    auto* cutoff = holder.tree.getParameter ("cutoff");
    // Picks the far side of the default, so the value ends up at least 0.4 away whatever the
    // default is: 0.6 gives 0.1, and 0.5 gives 0.9.
    cutoff->setValueNotifyingHost (cutoff->getDefaultValue() > 0.5f ? 0.1f : 0.9f);
    // anyChanged compares the values at once, while isChanged reports what the timer last found.
    // Pumping for 400 ms leaves time for at least one tick.
    EXPECT_TRUE (glyph.anyChanged());
    test::pumpMessages (400);
    EXPECT_TRUE (glyph.isChanged()) << "the 250 ms timer follows the parameter";
    cutoff->setValueNotifyingHost (cutoff->getDefaultValue() + 0.00005f);
    EXPECT_FALSE (glyph.anyChanged()) << "within 1e-4 of the default counts as unchanged";
}

TEST_F (PopoverTest, SegmentRunGeometryAndSelection)
{
    SegmentRun run;
    run.columns = 3;
    // Seven segments in three columns take three rows: 3 * 18 plus a 2 pixel border at top and
    // bottom is 58. The width 154 is 3 * 50 + 4 in the same way.
    run.setSegments ({ "a", "b", "c", "d", "e", "f", "g" }, 0);
    EXPECT_EQ (run.preferredHeight(), 58);
    run.setSize (154, 58);
    EXPECT_EQ (run.segmentBounds (0), juce::Rectangle<int> (2, 2, 50, 18));
    // Index 4 is row 1, column 1, so x is 2 + 50 and y is 2 + 18.
    EXPECT_EQ (run.segmentBounds (4), juce::Rectangle<int> (52, 20, 50, 18));
    EXPECT_EQ (run.segmentBounds (6), juce::Rectangle<int> (2, 38, 50, 18));
    EXPECT_EQ (run.indexAt ({ 60, 25 }), 4);
    // Column 2 of row 2 would be index 8, past the last index 6, so a point in the unfilled part
    // of the last row gives -1.
    EXPECT_EQ (run.indexAt ({ 120, 45 }), -1) << "no eighth segment";

    int selected = -1;
    run.onSelect = [&] (int i) { selected = i; };
    run.mouseDown (test::mouseAt (run, { 5, 5 }));
    EXPECT_EQ (selected, -1) << "the selected segment calls nothing";
    run.mouseDown (test::mouseAt (run, { 60, 25 }));
    EXPECT_EQ (selected, 4);
    // A click reports the choice but does not store it. An owner that fails to call setSegments
    // again leaves the old segment marked.
    EXPECT_EQ (run.getSelected(), 0) << "the owner answers with setSegments";

    SegmentRun row;
    row.setSegments ({ "SINE", "SAW" }, 1);
    EXPECT_EQ (row.preferredHeight(), 22);
    const auto font = fonts::tab();
    // Each segment is its text rounded up plus 10, and at least 18, with 4 for the borders. The
    // floor matters for text narrower than 8 pixels.
    EXPECT_EQ (row.preferredWidth(), 4 + (int) std::ceil (stringWidth (font, "SINE")) + 10
                                         + std::max ((int) std::ceil (stringWidth (font, "SAW")) + 10, 18));
}

TEST_F (PopoverTest, RiseGlyphClicksAndTurns)
{
    RiseGlyph glyph;
    glyph.setSize (22, 16);
    styled (glyph);
    int clicks = 0;
    glyph.onClick = [&] { ++clicks; };
    glyph.mouseDown (test::mouseAt (glyph, { 5, 5 }, juce::ModifierKeys::leftButtonModifier));
    glyph.mouseDown (test::mouseAt (glyph, { 5, 5 }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (clicks, 1) << "only the left button";

    // The chevron points up while lowered and down when raised: compare ink in
    // the upper and lower halves of the centre column.
    const auto inkBalance = [&]
    {
        // At scale 4 the 22 by 16 glyph becomes 88 by 64, so x = 44 is the centre column and y =
        // 32 the middle. Rows 12 to 51 give 20 on each side, leaving out the outer edges.
        const auto image = test::paintComponent (glyph, 4.0f);
        int up = 0, down = 0;
        for (int y = 12; y < 52; ++y)
            (y < 32 ? up : down) += image.getPixelAt (44, y).getBrightness() > 0.5f ? 1 : 0;
        return up - down;
    };
    EXPECT_GT (inkBalance(), 0) << "lowered: the apex is above the centre";
    glyph.setRaised (true);
    // Brings the eased turn to its end without waiting, so the second picture shows the chevron
    // fully turned.
    ease::follow (&glyph, 0, 1.0f, 0.0f);
    EXPECT_LT (inkBalance(), 0) << "raised: below it";
}
} // namespace brevalon
