// The editor's design layout, its zoom and the drawer's rise and slide.

#include "ui/editor/BrevalonEditor.h"

#include "engine/processor/BrevalonProcessor.h"
#include "engine/processor/SettingsFile.h"
#include "ui/controls/ParameterControl.h"
#include "ui/controls/SelectionPanel.h"
#include "ui/editor/SettingsDialog.h"
#include "ui/lookandfeel/Dial.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Fonts.h"
#include "ui/lookandfeel/Painters.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/browser/PatchBrowser.h"
#include "ui/pages/fxrack/FxRackPage.h"
#include "ui/pages/modulation/ModulatorPanel.h"
#include "ui/pages/pattern/PatternPage.h"
#include "ui/pages/routing/ModulationAssignmentPanel.h"
#include "ui/pages/sources/PlayPage.h"
#include "ui/pages/sources/StandingPanel.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int zoomSteps[] { 100, 125, 150, 175, 200 };
const juce::Identifier zoomKey { "uiZoomPercent" };

int validZoom (int percent)
{
    // A percentage that is not one of the steps becomes 100 and is not rounded to the nearest: 110
    // gives 100, not 125.
    return std::find (std::begin (zoomSteps), std::end (zoomSteps), percent) != std::end (zoomSteps) ? percent : 100;
}

// Lays a row of header items out from both ends: each takes its width, or what
// is still free when less is.
struct HeaderRow
{
    // The free space lies between left and right. Both ends move inwards by no more than what is
    // free, so they meet but do not cross.
    int left, right, y, height;

    juce::Rectangle<int> fromLeft (int width)
    {
        // With 100 left, an item asking for 268 gets 100 and the ones after it get a width of 0.
        width = std::min (width, std::max (right - left, 0));
        const juce::Rectangle<int> r (left, y, width, height);
        left += width;
        return r;
    }

    juce::Rectangle<int> fromRight (int width)
    {
        width = std::min (width, std::max (right - left, 0));
        right -= width;
        return { right, y, width, height };
    }

    void gapLeft (int gap) { left += std::min (gap, std::max (right - left, 0)); }
    void gapRight (int gap) { right -= std::min (gap, std::max (right - left, 0)); }
};
} // namespace

int BrevalonEditor::storedZoom() const
{
    // In the standalone program the settings file comes before the patch state; both pass through
    // validZoom, so a stray stored value gives 100.
    if (brevalon::settingsfile::isStandalone())
        if (auto* file = brevalon::settingsfile::standaloneFile(); file != nullptr && file->containsKey (zoomKey.toString()))
            return validZoom (file->getIntValue (zoomKey.toString(), 100));
    return validZoom ((int) processor.parameters.state.getProperty (zoomKey, 100));
}

void BrevalonEditor::setZoom (int percent, bool store)
{
    percent = validZoom (percent);
    const float s = (float) percent / 100.0f;
    content.setTransform (juce::AffineTransform::scale (s));
    // A changed size makes JUCE call resized, which works the scale out again from the size
    // actually reached.
    setSize (juce::roundToInt ((float) designWidth * s), juce::roundToInt ((float) designHeight * s));
    // Without store, a zoom can be applied without being written back to the state or the file.
    if (store)
    {
        processor.parameters.state.setProperty (zoomKey, percent, nullptr);
        if (brevalon::settingsfile::isStandalone())
            if (auto* file = brevalon::settingsfile::standaloneFile())
                file->setValue (zoomKey.toString(), percent);
    }
    if (settingsDialog != nullptr)
        settingsDialog->setInterfaceSize (percent);
}

void BrevalonEditor::resized()
{
    using namespace brevalon;
    const auto& p = palette::get();
    const int w = getWidth(), h = getHeight();

    // The scale is taken separately for each axis from the real window size. Everything placed in
    // content below is therefore in design units: at twice the design width an item 24 wide still
    // gets 24 here and shows as 48.
    content.setTransform (juce::AffineTransform::scale ((float) w / (float) designWidth, (float) h / (float) designHeight));
    content.setBounds (0, 0, designWidth, designHeight);
    for (juce::Component* overlay : { static_cast<juce::Component*> (assignmentPanel.get()),
                                      static_cast<juce::Component*> (popover.get()),
                                      static_cast<juce::Component*> (selectionPanel.get()),
                                      static_cast<juce::Component*> (settingsDialog.get()) })
        if (overlay != nullptr)
            overlay->setBounds (0, 0, designWidth, designHeight);

    if (brevalon::settingsfile::isStandalone())
    {
        if (auto* file = settingsfile::standaloneFile())
        {
            // The stored size is the editor's own, zoom included, and not the design size.
            file->setValue ("windowWidth", w);
            file->setValue ("windowHeight", h);
        }
    }

    const int g = juce::roundToInt (p.layoutGapG);
    const int stripGap = juce::roundToInt (p.layoutGapA), stripInset = juce::roundToInt (p.layoutGapF);
    const int tabInset = juce::roundToInt (p.layoutGapB);
    const int W = std::max (designWidth - 2 * g, 0), H = std::max (designHeight - 2 * g, 0);
    const int hh = std::min (H, 32);
    headerCard.setBounds (g, g, W, hh);
    // r is the height still free under the header. The strip and then the drawer are taken off it,
    // so the place where a component reads r decides how far down it reaches.
    int r = H - hh;

    // The header row: each item with the gap that follows it, from both ends.
    struct Item
    {
        juce::Component* component;
        int width, gap;
    };
    // The width follows the text in the current chip font, with 16 to spare around it.
    const int cpuWidth = (int) std::ceil (stringWidth (fonts::forRole (fonts::Chip), "CPU")) + 16;
    const Item fromLeft[] { { &presetChip, 268, 3 }, { &saveButton, 24, 3 }, { &saveAsButton, 24, 3 }, { &ratingStars, 67, 8 } };
    const Item fromRight[] { { &menuButton, 24, 8 },   { &headerMeter, 27, 3 }, { &cpuChip, cpuWidth, 8 },
                             { &tempoChip, chipWidthFor ("BPM 300.0"), 8 },    { &levelSlider, 96, 8 },
                             { &keysButton, 24, 8 },   { &redoButton, 24, 3 },  { &undoButton, 24, 0 } };
    // The row starts 8 inside the card at each end; its height of 20 is centred, which leaves 6
    // above and below in a header of 32.
    HeaderRow row { g + 8, g + W - 8, g + (hh - 20) / 2, 20 };
    // The left group is placed first, so when space runs short the right group is the one that
    // shrinks.
    for (const auto& item : fromLeft)
    {
        item.component->setBounds (row.fromLeft (item.width));
        row.gapLeft (item.gap);
    }
    // With enough room the widths and gaps of the left group add up to 400, so this is g + 408,
    // with the last gap already included.
    const int leftEnd = row.left;
    for (const auto& item : fromRight)
    {
        item.component->setBounds (row.fromRight (item.width));
        row.gapRight (item.gap);
    }
    const int undoLeft = undoButton.getX();

    // The product name between the two groups, when it fits there.
    const int tw = (int) std::ceil (stringWidth (fonts::numeric(), "Brevalon")) + 10;
    // The title is in headerCard's coordinates, so g is added below before it is compared with
    // positions in content. With W at 1200 and tw at 70 it starts at 565.
    juce::Rectangle<int> title (W / 2 - tw / 2, hh / 2 - 13, tw, 26);
    if (g + title.getX() < leftEnd || g + title.getRight() > undoLeft - 3)
        title = {};
    headerCard.titleArea = title;
    headerCard.repaint();

    // The performance strip.
    const int sh = std::min (r, 60);
    // The strip takes the lowest 60; y0 must be read after this subtraction to be its top edge.
    r -= sh;
    const int y0 = g + hh + r;
    stripArea = { g, y0, W, sh };
    // The knobs stand side by side, 56 apart: the third one starts at 786 + 112 = 898. Each handle
    // sits 4 inside the top left corner of its knob's place.
    for (size_t i = 0; i < macroKnobs.size(); ++i)
        macroKnobs[i]->setBounds (786 + 56 * (int) i, y0, 56, 64);
    for (size_t i = 0; i < macroHandles.size(); ++i)
        macroHandles[i]->setBounds (786 + 56 * (int) i + 4, y0 + 4, 16, 12);
    pitchWheel.setBounds (6, y0 + 6, 18, std::max (sh - 12, 0));
    modWheel.setBounds (36, y0 + 6, 18, std::max (sh - 12, 0));

    // The right limit for the play strip and the keyboard: 4 before the first knob, so 782, or the
    // card's right edge when there are no knobs.
    const int xr = macroKnobs.empty() ? g + W : macroKnobs.front()->getX() - 4;
    const int stripCard = playStrip != nullptr ? 205 : 0;
    if (playStrip != nullptr)
        playStrip->setBounds (xr - 205 - stripGap, y0 + stripInset, 205, std::max (sh - stripInset, 0));

    const int keysLeft = modWheel.getRight() + 12;
    // The keyboard ends before the play strip, with room for its gaps, and the last 8 are the
    // margin that paint adds back when it draws the card behind the keys.
    const int keysRight = xr - stripCard - 2 * stripGap - 8;
    const int keysTop = std::min (sh, 6);
    const int keysHeight = (sh - keysTop) - 2 >= 1 ? (sh - keysTop) - 2 : 0;
    // If the limits cross, the keyboard gets a width of 0 instead of a negative one.
    keyboard.setBounds (std::min (keysLeft, keysRight), y0 + keysTop, std::max (keysRight - keysLeft, 0), keysHeight);
    // From 36 to 84 there are 29 white keys, so 464 is the width at which each is 16 wide. Below
    // that the range starts at 48 and has 22 white keys, and the key width set below makes either
    // range fill the keyboard exactly.
    const bool narrow = keyboard.getWidth() < 464;
    const int lowest = narrow ? 48 : 36;
    if (keyboard.getRangeStart() != lowest || keyboard.getRangeEnd() != 84)
        keyboard.setAvailableRange (lowest, 84);
    keyboard.setLowestVisibleKey (lowest);
    keyboard.setKeyWidth ((float) keyboard.getWidth() / (narrow ? 22.0f : 29.0f));

    // Placed before the drawer's height is taken off r, so the browser reaches down to the strip
    // and covers the drawer's place.
    if (patchBrowser != nullptr)
        patchBrowser->setBounds (g, g + hh, W, std::max (r, 0));

    // The drawer grows upward from the strip; the layout reserves its normal
    // height whatever its current one.
    drawerBottom = g + hh + r;
    r -= std::min (r, normalDrawerHeight);
    layoutDrawer();

    // From here to the standing panel, positions are relative to the drawer: the tabs lie in its
    // top 50 and the pages start at 50.
    const int tabHeight = std::max (50 - tabInset, 0);
    if (drawerTabs != nullptr)
        drawerTabs->setBounds (0, 0, W + 2 * g, tabHeight);
    const int m = std::min (W, 28);
    // With m at 28 the glyph starts at W + g - 25 and, being 22 wide, ends 3 before the right edge
    // of the cards.
    riseGlyph.setBounds (W + (m - 22) / 2 + g - m, tabHeight - 20, 22, 16);

    // The page height follows tallLayout and not the drawer's current height, so the pages are not
    // laid out again on each step of the slide.
    const int ph = tallLayout ? 406 : 230;
    for (juce::Component* page : { static_cast<juce::Component*> (routingBridge.get()),
                                   static_cast<juce::Component*> (modRoutesBridge.get()),
                                   static_cast<juce::Component*> (fxRackPage.get()),
                                   static_cast<juce::Component*> (mixBridge.get()) })
        if (page != nullptr)
            page->setBounds (0, 50, designWidth, ph);
    if (patternPage != nullptr)
        patternPage->setBounds (0, 50, designWidth, tallLayout ? 587 : 230);

    if (lfoPanel != nullptr && envelopePanel != nullptr)
    {
        lfoPanel->setBounds (0, 50, designWidth / 2, ph);
        lfoPanel->setSplitSlot (-2);
        envelopePanel->setBounds (designWidth / 2, 50, designWidth / 2, ph);
        envelopePanel->setSplitSlot (-1);
    }

    if (trackerPanel != nullptr)
    {
        // The tall layout has 176 more than the normal one (406 against 230). The play page takes
        // those at the top and the tracker panel keeps its normal 230 below, from 226 to 456.
        const bool showPlay = tallLayout && playPage != nullptr;
        trackerPanel->setPageHidden (0, showPlay);
        if (showPlay)
        {
            const int e = juce::roundToInt (p.layoutGapE), d = juce::roundToInt (p.layoutGapD);
            trackerPanel->setBounds (0, 226, designWidth, 230);
            // The play page keeps e above it and d - e below it. With e at 8 and d at 12 it is 176
            // - 8 - 4 = 164 high and ends at 222, 4 before the tracker panel.
            playPage->setBounds (e, 50 + e, designWidth - 2 * e, std::max (176 - e - std::min (176, std::max (d - e, 0)), 0));
        }
        else
        {
            trackerPanel->setBounds (0, 50, designWidth, ph);
        }
        if (playPage != nullptr)
            playPage->setVisible (showPlay && drawerPage == 5);
    }

    // r no longer holds the normal drawer height, so this panel ends where a lowered drawer
    // begins; a raised drawer reaches up over it.
    if (standingPanel != nullptr)
        standingPanel->setBounds (g, g + hh, W, std::max (r, 0));
}

void BrevalonEditor::layoutDrawer()
{
    // Until resized has set drawerBottom there is nothing to place. The bottom edge stays put and
    // the top moves: with the bottom at 700, a height of 280 puts the top at 420.
    if (drawerBottom > 0)
    {
        const int height = juce::roundToInt (drawerHeight);
        drawerHost.setBounds (0, drawerBottom - height, designWidth, height);
    }
}

//==============================================================================
void BrevalonEditor::startRiseSlide()
{
    riseGlyph.setVisible (drawerPage >= 0 && ! sheetShown && drawerTabs != nullptr && drawerTabs->isVisible());

    bool raised = false;
    int target = normalDrawerHeight;
    // The drawer rises only with a page open; page 3 has a raised height of its own, so a change
    // of page while raised can start a slide too.
    if (drawerRaised && drawerPage >= 0)
    {
        raised = true;
        target = drawerPage == 3 ? raisedPatternDrawerHeight : raisedDrawerHeight;
    }
    // With the same goal as before, a slide under way is left to finish and not started again.
    if (raised == slideRaised && target == slideTarget)
        return;

    slideRaised = raised;
    slideTarget = target;
    if (riseGlyph.isRaised() != raised)
        riseGlyph.setRaised (raised);
    if (popover != nullptr)
        popover->dismiss (true);

    // The tall layout goes in before the drawer grows, so the rising part already shows finished
    // pages. On the way down it stays until stepRiseSlide has ended the slide.
    if (raised && ! tallLayout)
    {
        tallLayout = true;
        resized();
    }
    // Both rows are shown while the drawer moves, since it may uncover them; stepRiseSlide decides
    // at the end which remain.
    if (standingPanel != nullptr)
    {
        standingPanel->setFilterRowVisible (true);
        standingPanel->setOscRowVisible (true);
    }

    // Starting from the current height lets a slide that is turned round halfway go on from there
    // without a jump.
    slideStartHeight = drawerHeight;
    slideStartMs = juce::Time::getMillisecondCounterHiRes();
    if (isShowing())
    {
        // A click on a strip chip that jumps to a page of another height may be
        // the first of a double click: the drawer, and the strip on top of it,
        // stay where they are until the second press could come, so that it
        // lands on the chip the first one pressed.
        if (drawerTabs != nullptr)
            slideStartMs = std::max (slideStartMs, drawerTabs->getStrip().doubleClickPossibleUntilMs());
        // An attachment from an unfinished slide is kept and simply follows the new start and
        // target.
        if (slideAttachment == nullptr)
            slideAttachment = std::make_unique<juce::VBlankAttachment> (&drawerHost, [this] { stepRiseSlide(); });
    }
    else
    {
        // An editor that is not showing goes straight to the target. The attachment is cleared
        // first, so that stepRiseSlide skips the animation and only does its closing steps.
        drawerHeight = (float) slideTarget;
        slideAttachment.reset();
        stepRiseSlide();
    }
}

void BrevalonEditor::stepRiseSlide()
{
    if (slideAttachment != nullptr)
    {
        // The lower limit of 1 ms prevents a division by zero when the time factor is 0.
        const double duration = std::max (200.0 * brevalon::ease::animationTimeFactor, 1.0);
        // The start may still lie ahead after a click on a strip chip; the negative result is then
        // held at 0 and the drawer waits.
        const double t = juce::jlimit (0.0, 1.0, (juce::Time::getMillisecondCounterHiRes() - slideStartMs) / duration);
        // The curve 3t² - 2t³ starts and ends gently. A quarter of the way through the time it
        // gives 0.15625, so a slide from 200 to 400 stands at 231.25.
        drawerHeight = slideStartHeight + (float) ((double) (slideTarget - slideStartHeight) * (3.0 - 2.0 * t) * t * t);
        if (drawerBottom >= 1)
            layoutDrawer();
        if (t < 1.0)
            return;

        // This code runs inside the attachment's own callback, so the attachment is not destroyed
        // here but in a later message. The start time is compared because a new slide may have
        // taken the attachment over by then.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<BrevalonEditor> (this), start = slideStartMs]
                                         {
                                             if (safe != nullptr && safe->slideStartMs == start)
                                                 safe->slideAttachment.reset();
                                         });
    }

    drawerHeight = (float) slideTarget;
    layoutDrawer();
    // Only a finished descent brings back the normal layout, so the pages keep their tall form
    // while the drawer closes over them.
    if (! slideRaised && tallLayout)
    {
        tallLayout = false;
        resized();
    }
    if (standingPanel != nullptr)
    {
        // drawerHeight now equals the target exactly, so these comparisons do not depend on
        // rounding: each row is hidden once the drawer has reached the height named beside it.
        standingPanel->setFilterRowVisible (drawerHeight < (float) raisedDrawerHeight);
        standingPanel->setOscRowVisible (drawerHeight < (float) raisedPatternDrawerHeight);
    }
    layoutDrawer();
}

void BrevalonEditor::setRaised (bool raised)
{
    if (drawerRaised == raised)
        return;
    // Set before the page is told, so a call back from the page with the same value would return
    // at the test above.
    drawerRaised = raised;
    if (patternPage != nullptr && patternPage->isExpanded() != raised)
        patternPage->setExpanded (raised);
    startRiseSlide();
}

//==============================================================================
void BrevalonEditor::paint (juce::Graphics& g)
{
    using namespace brevalon;
    const auto& p = palette::get();
    if (! firstPaintDone)
    {
        // The time is recorded on the first paint only, for the dials to read.
        firstPaintDone = true;
        dial::editorFirstPaintMs = juce::Time::getMillisecondCounterHiRes();
    }
    g.fillAll (p.editorBackdrop);

    // The strip and keyboard positions are in content's design units while the editor paints in
    // its own, so content's transform is added here and undone on leaving.
    const juce::Graphics::ScopedSaveState save (g);
    if (content.isTransformed())
        g.addTransform (content.getTransform());

    if (stripArea.getWidth() > 0 && stripArea.getHeight() > 0)
    {
        const int gap = juce::roundToInt (p.layoutGapG);
        const int y = stripArea.getY() + juce::roundToInt (p.layoutGapF);
        const int height = std::max (stripArea.getBottom() - y, 0);
        // The 8 matches the margin kept free to the right of the keyboard in resized.
        const int keysEnd = keyboard.getRight() + 8;
        const int x0 = std::min (keysEnd, gap);
        // The card behind the wheels and keys starts at the left margin; when the keyboard ends
        // before that margin its width becomes 0.
        draw::surface (g, juce::Rectangle<int> (x0, y, std::max (keysEnd - gap, 0), height).toFloat(), p.popupCorner);
        if (! macroKnobs.empty())
        {
            const int x1 = macroKnobs.front()->getX() - 4;
            draw::surface (g, juce::Rectangle<int> (x1, y, std::max (stripArea.getRight() - x1, 0), height).toFloat(),
                           p.popupCorner);
        }
    }
}

// Drawn after the children and without content's transform, so the outline lies on top and stays 1
// wide at each zoom.
void BrevalonEditor::paintOverChildren (juce::Graphics& g)
{
    g.setColour (brevalon::palette::get().edgeLight);
    g.drawRect (getLocalBounds().toFloat(), 1.0f);
}
