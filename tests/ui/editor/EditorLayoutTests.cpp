/*
 * Pins the editor's geometry at its design size of 1236 x 736 and the ways it may be scaled. The
 * content keeps that size and gets a transform, so its layout is the same at other zooms. Zoom
 * steps, free resizing and the constrainer's limits are checked on the editor around it, and one
 * painted image checks that the surfaces land where the numbers say. Positions of drawer parts
 * count from the drawer host, not from the editor.
 */
#include "EditorTestSupport.h"

#include "ui/lookandfeel/Dial.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/browser/PatchBrowser.h"
#include "ui/pages/modulation/ModulatorPanel.h"
#include "ui/pages/routing/ModulationAssignmentPanel.h"
#include "ui/pages/sources/PlayPage.h"
#include "ui/pages/sources/StandingPanel.h"

namespace brevalon
{
class EditorLayout : public test::EditorTest
{
protected:
    // One test changes a gap in the shared palette, which outlives the editor, so the theme is set
    // again after each test.
    ~EditorLayout() override { theme::switchTo ("dark"); }
};

TEST_F (EditorLayout, TheDesignLayoutOfTheShippedTheme)
{
    auto& e = open();
    const auto bounds = [] (juce::Component& c) { return c.getBounds(); };
    // The bands stack without gaps: the header ends at 2 + 32 = 34, the standing panel at 394, the
    // drawer at 674 and the strip at 734, 2 px above the bottom edge. The browser's 640 px cover
    // the standing panel and the drawer together.
    EXPECT_EQ (bounds (e.getHeaderCard()), juce::Rectangle<int> (2, 2, 1232, 32));
    EXPECT_EQ (bounds (*e.getStandingPanel()), juce::Rectangle<int> (2, 34, 1232, 360));
    EXPECT_EQ (bounds (e.getDrawerHost()), juce::Rectangle<int> (0, 394, 1236, 280));
    EXPECT_EQ (e.getStripArea(), juce::Rectangle<int> (2, 674, 1232, 60));
    EXPECT_EQ (bounds (*e.getPatchBrowser()), juce::Rectangle<int> (2, 34, 1232, 640));
    EXPECT_EQ (bounds (*e.getAssignmentPanel()), juce::Rectangle<int> (0, 0, 1236, 736));

    // The header row: 20 px high from y 8, from both ends.
    const std::pair<juce::Component*, juce::Range<int>> header[] {
        { &e.getPresetChip(), { 10, 278 } }, { &e.getSaveButton(), { 281, 305 } }, { &e.getSaveAsButton(), { 308, 332 } },
        { &e.getRatingStars(), { 335, 402 } }, { &e.getMenuButton(), { 1202, 1226 } },
    };
    for (const auto& [c, range] : header)
    {
        EXPECT_EQ (c->getX(), range.getStart()) << c->getName();
        EXPECT_EQ (c->getRight(), range.getEnd()) << c->getName();
        EXPECT_EQ (c->getY(), 8);
        EXPECT_EQ (c->getHeight(), 20);
    }
    EXPECT_LT (e.getUndoButton().getRight() + 3, e.getRedoButton().getX() + 1);
    EXPECT_LT (e.getRedoButton().getRight(), e.getKeysButton().getX());
    EXPECT_LT (e.getKeysButton().getRight(), e.getLevelSlider().getX());
    EXPECT_EQ (e.getLevelSlider().getWidth(), 96);
    const auto title = e.getHeaderTitleArea();
    EXPECT_FALSE (title.isEmpty()) << "the product name fits between the groups";
    // The title area counts from the header card, which starts at x 2; with that added, its centre
    // is the editor's, 1236 / 2 = 618.
    EXPECT_NEAR (title.getCentreX() + 2, 618, 1);

    // The drawer: tabs over the pages, the rise glyph at the right end.
    EXPECT_EQ (bounds (*e.getDrawerTabs()), juce::Rectangle<int> (0, 0, 1236, 50));
    EXPECT_EQ (bounds (e.getRiseGlyph()), juce::Rectangle<int> (1209, 30, 22, 16));
    EXPECT_EQ (bounds (*e.getModRoutesBridge()), juce::Rectangle<int> (0, 50, 1236, 230));
    EXPECT_EQ (bounds (*e.getLfoPanel()), juce::Rectangle<int> (0, 50, 618, 230));
    EXPECT_EQ (bounds (*e.getEnvelopePanel()), juce::Rectangle<int> (618, 50, 618, 230));
    EXPECT_EQ (e.getLfoPanel()->getSplitSlot(), -2);
    EXPECT_EQ (e.getEnvelopePanel()->getSplitSlot(), -1);

    // The strip: wheels, keyboard, play strip, macro knobs.
    EXPECT_EQ (bounds (e.getPitchWheel()), juce::Rectangle<int> (6, 680, 18, 48));
    EXPECT_EQ (bounds (e.getModWheel()), juce::Rectangle<int> (36, 680, 18, 48));
    const int knobs = (int) e.getMacroKnobs().size();
    // These horizontal positions are checked for eight macro knobs only; the checks after the
    // block hold for other counts too.
    if (knobs == 8)
    {
        EXPECT_EQ (e.getKeyboard().getX(), 66);
        EXPECT_EQ (e.getKeyboard().getRight(), 563);
        EXPECT_EQ (e.getPlayStrip()->getX(), 574);
        EXPECT_EQ (e.getPlayStrip()->getRight(), 779);
        EXPECT_EQ (e.getMacroKnobs().front()->getX(), 786);
        EXPECT_EQ (e.getMacroKnobs().back()->getRight(), 1234);
        EXPECT_EQ (e.getMacroHandles().front()->getBounds(), juce::Rectangle<int> (790, 678, 16, 12));
    }
    EXPECT_EQ (e.getKeyboard().getY(), 680);
    EXPECT_EQ (e.getKeyboard().getHeight(), 52);
    EXPECT_EQ (e.getKeyboard().getRangeStart(), 36);
    EXPECT_EQ (e.getKeyboard().getRangeEnd(), 84);
    EXPECT_EQ (e.getKeyboard().getLowestVisibleKey(), 36);
    // 36 to 84 is four octaves and the closing C, 4 x 7 + 1 = 29 white keys.
    EXPECT_FLOAT_EQ (e.getKeyboard().getKeyWidth(), (float) e.getKeyboard().getWidth() / 29.0f);
}

TEST_F (EditorLayout, ANarrowKeyboardShowsThreeOctaves)
{
    auto& e = open();
    // Wider strip gaps leave the keyboard just less than 464 px.
    const int room = e.getKeyboard().getWidth();
    // With a keyboard of 497 px, (497 - 463) / 2 = 17 is added to the gap. The editor's size has
    // not changed, so resized is called by hand to lay out with the new value.
    palette::get().layoutGapA = (float) (juce::roundToInt (palette::get().layoutGapA) + (room - 463) / 2);
    e.resized();
    ASSERT_LT (e.getKeyboard().getWidth(), 464);
    EXPECT_EQ (e.getKeyboard().getRangeStart(), 48);
    EXPECT_EQ (e.getKeyboard().getLowestVisibleKey(), 48);
    // 48 to 84 has 3 x 7 + 1 = 22 white keys, about 21 px each in 463 px, where 29 keys would get
    // 16.
    EXPECT_FLOAT_EQ (e.getKeyboard().getKeyWidth(), (float) e.getKeyboard().getWidth() / 22.0f);
}

TEST_F (EditorLayout, ZoomStepsSizeTheEditorAndTheStoredOneOpensIt)
{
    auto& e = open();
    e.setZoom (150, true);
    EXPECT_EQ (e.getLocalBounds(), juce::Rectangle<int> (0, 0, 1854, 1104));
    EXPECT_EQ ((int) state().getProperty ("uiZoomPercent"), 150);
    EXPECT_EQ (e.getContent().getTransform(), juce::AffineTransform::scale (1.5f));
    EXPECT_EQ (e.getContent().getBounds(), juce::Rectangle<int> (0, 0, 1236, 736)) << "the content keeps the design size";

    // 130 is no zoom step, so it falls back to 100, and 100 is also what gets stored.
    e.setZoom (130, true);
    EXPECT_EQ (e.getLocalBounds(), juce::Rectangle<int> (0, 0, 1236, 736));
    EXPECT_EQ ((int) state().getProperty ("uiZoomPercent"), 100);

    e.setZoom (200, false);
    EXPECT_EQ (e.getWidth(), 2472);
    EXPECT_EQ ((int) state().getProperty ("uiZoomPercent"), 100) << "only a stored zoom is kept";
    close();

    for (auto [stored, width] : { std::pair { 175, 2163 }, std::pair { 300, 1236 }, std::pair { 125, 1545 } })
    {
        state().setProperty ("uiZoomPercent", stored, nullptr);
        EXPECT_EQ (open().getWidth(), width) << stored;
        EXPECT_EQ (editor->storedZoom(), width == 1236 ? 100 : stored);
        close();
    }
}

TEST_F (EditorLayout, AnySizeScalesTheContentAndTheHostSeesTheLimits)
{
    auto& e = open();
    // setSize does not pass through the constrainer, so a size off the design aspect is possible;
    // width and height are then scaled separately.
    e.setSize (1000, 600);
    EXPECT_FLOAT_EQ (e.getContent().getTransform().mat00, 1000.0f / 1236.0f);
    EXPECT_FLOAT_EQ (e.getContent().getTransform().mat11, 600.0f / 736.0f);
    auto* limits = e.getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 618);
    EXPECT_EQ (limits->getMinimumHeight(), 368);
    EXPECT_EQ (limits->getMaximumWidth(), 4944);
    EXPECT_EQ (limits->getMaximumHeight(), 2944);
    EXPECT_DOUBLE_EQ (limits->getFixedAspectRatio(), 1236.0 / 736.0);

    // 300 x 300 is under both minimums, so the editor grows to at least 618 wide. The tolerance on
    // the aspect allows for rounding to whole pixels.
    e.setBoundsConstrained ({ 0, 0, 300, 300 });
    EXPECT_GE (e.getWidth(), 618);
    EXPECT_NEAR ((double) e.getWidth() / e.getHeight(), 1236.0 / 736.0, 0.01);
}

TEST_F (EditorLayout, TheWholeEditorPaintsItsBackdropSurfacesAndOutline)
{
    auto& e = open();
    const auto image = e.createComponentSnapshot (e.getLocalBounds());
    const auto& p = palette::get();
    EXPECT_TRUE (test::colourNear (image.getPixelAt (0, 300), p.edgeLight, 2)) << "the outline";
    // Column 0 is the outline and column 1 the backdrop that shows before the panels begin at x 2.
    EXPECT_TRUE (test::colourNear (image.getPixelAt (1, 380), p.editorBackdrop, 2)) << "the backdrop at the edge";
    EXPECT_FALSE (test::colourNear (image.getPixelAt (4, 731), p.editorBackdrop, 2)) << "the raised panel behind the wheels";
    EXPECT_GT (dial::editorFirstPaintMs, 0.0) << "the first paint is noted for the dials";
}
} // namespace brevalon
