// The drawer: the three modulator panels and the drawer pages, the overlays
// above them, the callbacks of the pages, and switching pages with their
// slide-in.

#include "ui/editor/BrevalonEditor.h"

#include "engine/params/ModulationTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/SelectionPanel.h"
#include "ui/editor/SettingsDialog.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Palette.h"
#include "ui/pages/browser/PatchBrowser.h"
#include "ui/pages/fxrack/FxRackPage.h"
#include "ui/pages/modulation/ModulatorPanel.h"
#include "ui/pages/pattern/PatternPage.h"
#include "ui/pages/routing/ModulationAssignmentPanel.h"
#include "ui/pages/routing/RoutingPages.h"
#include "ui/pages/sources/PlayPage.h"
#include "ui/pages/sources/StandingPanel.h"
#include "ui/shared/WholePicture.h"

namespace
{
// The property of the parameter state that keeps the last page. With another name, a page saved
// earlier would no longer be found.
const juce::Identifier drawerPageKey { "uiDrawerPage" };

const juce::StringArray& drawerTabTexts()
{
    // The position in this list is the page number. showDrawerPage, the anchor list in
    // DrawerTabs::resized and the calls selectTab (0) and selectTab (1) use these numbers
    // directly, so a new order has to be carried through all of them.
    static const juce::StringArray texts { "MOD SOURCES", "MOD ROUTES", "FX", "PATTERN", "ROUTING", "VOICE", "MIX" };
    return texts;
}

void markDrawerPage (juce::Component& page)
{
    brevalon::setFlag (page, brevalon::props::drawerSurface, true);
    brevalon::setFlag (page, brevalon::props::lowerPanel, true);
}

brevalon::ModRoutingPage* matrixPageOf (brevalon::ModRoutesBridge* bridge)
{
    // Null when there is no bridge or when its page 0 is of another type, so callers have to test
    // the result.
    return bridge != nullptr ? dynamic_cast<brevalon::ModRoutingPage*> (bridge->page (0)) : nullptr;
}
} // namespace

// Has to run before buildDrawerPages, which adds the three panels to drawerHost and connects
// onAssignSource. That method passes over null panels, so panels built afterwards would have
// neither a parent nor that callback.
void BrevalonEditor::buildModulatorPanels()
{
    using namespace brevalon;
    const auto& p = palette::get();
    auto lfoEntries = specs::lfoEntries();
    auto trackerEntries = specs::trackerEntries();
    auto envelopeEntries = specs::envelopeEntries();

    trackerPanel = makeModulatorPanel (processor, std::move (trackerEntries));
    trackerPanel->setControlRowLimit (19);
    markDrawerPage (*trackerPanel);
    setPanelAccent (*trackerPanel, p.accentDefault);

    lfoPanel = makeModulatorPanel (processor, std::move (lfoEntries));
    lfoPanel->setControlRowLimit (8);
    lfoPanel->setName ("lfo");
    lfoPanel->setSideColumn (true);
    markDrawerPage (*lfoPanel);
    setPanelAccent (*lfoPanel, p.accentCool);

    envelopePanel = makeModulatorPanel (processor, std::move (envelopeEntries));
    envelopePanel->setControlRowLimit (8);
    envelopePanel->setSideColumn (true);
    envelopePanel->setPageColumnRight (true);
    envelopePanel->setPageListColumns (1);
    markDrawerPage (*envelopePanel);
    setPanelAccent (*envelopePanel, p.accentDefault);

    for (auto* panel : { trackerPanel.get(), lfoPanel.get(), envelopePanel.get() })
    {
        panel->onStartDrag = [this] (const juce::String& description, juce::Component& source, const juce::Image& image)
        {
            // The tabs are created later, in buildDrawerPages. The member is therefore looked up
            // at the time of the drag, and a drag without tabs is ignored.
            if (drawerTabs != nullptr)
                drawerTabs->startDrag (description, source, image);
        };
    }
}

// Creates the pages hidden, then the tab bar and the overlays, and finally restores the identity
// of the patch. Nothing here brings up a page: the tabs take their initial index silently, so
// showDrawerPage has to be called afterwards.
void BrevalonEditor::buildDrawerPages()
{
    using namespace brevalon;
    auto& tree = processor.parameters;
    const auto startDrag = [this] (const juce::String& description, juce::Component& source, const juce::Image& image)
    {
        if (drawerTabs != nullptr)
            drawerTabs->startDrag (description, source, image);
    };

    routingBridge = std::make_unique<RoutingBridge> (processor);
    markDrawerPage (*routingBridge);

    modRoutesBridge = std::make_unique<ModRoutesBridge> (processor);
    markDrawerPage (*modRoutesBridge);
    if (auto* matrix = matrixPageOf (modRoutesBridge.get()))
    {
        matrix->onStartDrag = startDrag;
        // Switches to the page first and then asks the panels in turn. The first one that knows
        // the id selects it and ends the search.
        matrix->onShowSource = [this] (const juce::String& sourceId)
        {
            if (drawerTabs != nullptr)
                drawerTabs->selectTab (0);
            for (auto* panel : { lfoPanel.get(), envelopePanel.get(), trackerPanel.get() })
                if (panel != nullptr && panel->selectPageById (sourceId))
                    break;
        };
        // Passes on the function assigned just above, so it must stay after that assignment.
        showSourceHook().set (*this, matrix->onShowSource);
    }

    patternPage = std::make_unique<PatternPage> (processor);
    markDrawerPage (*patternPage);
    patternPage->onStartDrag = startDrag;
    patternPage->onExpandedChanged = [this] (bool expanded) { setRaised (expanded); };

    fxRackPage = std::make_unique<FxRackPage> (processor);
    markDrawerPage (*fxRackPage);

    mixBridge = std::make_unique<MixBridge> (processor);
    markDrawerPage (*mixBridge);

    const auto& tabTexts = drawerTabTexts();

    // Children added later lie in front. In content that gives, from back to front, the drawer,
    // the assignment panel, the popover, the selection panel and the patch browser.
    content.addAndMakeVisible (drawerHost);
    // The casts give the list a single element type, which the loop over an initializer list
    // needs.
    for (juce::Component* page : { static_cast<juce::Component*> (routingBridge.get()),
                                   static_cast<juce::Component*> (modRoutesBridge.get()),
                                   static_cast<juce::Component*> (patternPage.get()),
                                   static_cast<juce::Component*> (fxRackPage.get()),
                                   static_cast<juce::Component*> (mixBridge.get()),
                                   static_cast<juce::Component*> (lfoPanel.get()),
                                   static_cast<juce::Component*> (envelopePanel.get()),
                                   static_cast<juce::Component*> (trackerPanel.get()) })
    {
        if (page != nullptr)
        {
            page->setVisible (false);
            drawerHost.addChildComponent (*page);
        }
    }
    playPage = makePlayPage (tree);
    if (playPage != nullptr)
    {
        playPage->setVisible (false);
        drawerHost.addChildComponent (*playPage);
    }

    // A state without the property gives page 0, and a stored number beyond the list is pulled
    // back: 9 becomes 6 with the seven texts above.
    const int initialTab = juce::jlimit (0, tabTexts.size() - 1, (int) tree.state.getProperty (drawerPageKey, 0));
    drawerTabs = std::make_unique<DrawerTabs> (processor, tabTexts, initialTab);
    // A page chosen through the tabs is stored, unlike the switches made when the patch browser
    // covers or frees the drawer.
    drawerTabs->onTabSelected = [this] (int tab) { showDrawerPage (tab, true); };
    drawerHost.addAndMakeVisible (*drawerTabs);
    drawerTabs->rightReserve = 30;
    // rightReserve is a plain field that triggers nothing, so the layout is run by hand to take it
    // in.
    drawerTabs->resized();

    riseGlyph.onClick = [this] { setRaised (! drawerRaised); };
    drawerHost.addAndMakeVisible (riseGlyph);

    assignmentPanel = std::make_unique<ModulationAssignmentPanel> (processor);
    assignmentPanel->setVisible (false);
    content.addChildComponent (*assignmentPanel);

    popover = std::make_unique<Popover>();
    content.addAndMakeVisible (*popover);

    selectionPanel = std::make_unique<SelectionPanel>();
    content.addAndMakeVisible (*selectionPanel);

    patchBrowser = std::make_unique<PatchBrowser>();
    patchBrowser->onSoundLoaded = [this] (juce::String name)
    {
        presetChip.setPresetName (name);
        markPatchClean();
    };
    patchBrowser->onSoundSaved = [this] { markPatchClean(); };
    patchBrowser->capturePatch = [this] { return processor.capturePatchXml(); };
    patchBrowser->onPatchRead = [this] (const juce::String& text)
    {
        processor.applyPatchXml (text);
        reloadEnvelopeCurves();
        repaint();
    };
    patchBrowser->onPreviewNote = [this] (int note, int milliseconds) { auditionNote (note, milliseconds); };

    sheetHider.onVisibilityChanged = [this] (bool shown) { sheetVisibilityChanged (shown); };
    // Reports the browser's visibility to sheetVisibilityChanged whichever code shows or hides it.
    patchBrowser->addComponentListener (&sheetHider);

    patchBrowser->onLoadedSoundChanged = [this]
    {
        // Starts from the identity already stored, so that fields not set here, such as edited,
        // keep their values.
        PatchInfo identity = processor.getPatchIdentity();
        identity.have = patchBrowser->hasLoadedSound();
        identity.name = identity.have ? patchBrowser->currentSoundName() : juce::String();
        identity.bank = patchBrowser->loadedBank;
        identity.folder = patchBrowser->loadedFolder;
        processor.setPatchIdentity (identity);
        if (identity.have)
            presetChip.setOrigin (identity.bank, identity.folder);
        else
            presetChip.setOrigin ({}, {});
        presetChip.repaint();
        refreshRatingStars();
    };
    patchBrowser->onLibraryChanged = [this] { refreshRatingStars(); };
    patchBrowser->onEditedChanged = [this] { refreshSaveButtons(); };

    // This is a copy made before the browser is told about the sound. The callback above may write
    // a new identity into the processor meanwhile, but the edited flag read from this copy stays
    // the saved one.
    const auto identity = processor.getPatchIdentity();
    // Takes the present revision as seen and drops a pending parameter change, so that restoring
    // does not itself count as an edit, and then puts the saved flag back in the browser, the
    // editor and the processor. It holds identity by reference and may therefore be called only
    // within this method.
    const auto restoreEdited = [this, &identity]
    {
        lastRevision = processor.revisions.stateRevision.load();
        paramsChanged.store (false);
        patchEdited = identity.edited;
        patchBrowser->setEdited (identity.edited);
        auto stored = processor.getPatchIdentity();
        stored.edited = identity.edited;
        processor.setPatchIdentity (stored);
    };
    // A loaded sound is restored in the browser and on the chip. If only a name was kept, just the
    // chip shows it, and with neither nothing is restored.
    if (identity.have)
    {
        patchBrowser->setLoadedSound (identity.bank, identity.folder, PatchEntry { .name = identity.name });
        presetChip.setPresetName (identity.name);
        restoreEdited();
    }
    else if (identity.name.isNotEmpty())
    {
        presetChip.setPresetName (identity.name);
        restoreEdited();
    }

    // Connected only after the restore, so the two direct calls below bring the save buttons and
    // stars up to date for what was restored.
    patchBrowser->onSelectionChanged = [this]
    {
        refreshSaveButtons();
        refreshRatingStars();
    };
    refreshSaveButtons();
    refreshRatingStars();
    content.addChildComponent (*patchBrowser);

    // The processor can outlive the editor, so this registration has to be undone before the
    // editor is destroyed.
    processor.addListener (this);

    // The strip has already opened the home tab of any source but a macro, so this only brings up
    // the source within its page. The pattern page is asked first, and an id that nobody knows
    // changes nothing.
    drawerTabs->onShowSource = [this] (const juce::String& sourceId)
    {
        if (patternPage != nullptr && patternPage->showSection (sourceId))
            return;
        for (auto* panel : { lfoPanel.get(), envelopePanel.get() })
            if (panel != nullptr && panel->selectPageById (sourceId))
                return;
    };
    drawerTabs->onPickSource = [this] (int source)
    {
        // Stored before the page opens, so that the routes page and the chips already find the
        // picked source selected.
        processor.selectedModSource.store (source);
        if (drawerTabs != nullptr)
            drawerTabs->selectTab (1);
        if (auto* matrix = matrixPageOf (modRoutesBridge.get()))
            matrix->handleRegionCommand (300 + source);
    };
    const auto assign = [this] (int source)
    {
        if (assignmentPanel != nullptr)
            assignmentPanel->showSource (source);
    };
    drawerTabs->onAssignSource = assign;
    for (auto* panel : { lfoPanel.get(), envelopePanel.get(), trackerPanel.get() })
        if (panel != nullptr)
            panel->onAssignSource = assign;
}

void BrevalonEditor::sheetVisibilityChanged (bool shown)
{
    // With the save-as view open, the drawer stays in place and sheetShown stays false. When the
    // browser closes again, the next test finds nothing to undo and returns as well.
    if (shown && patchBrowser != nullptr && patchBrowser->isSaveAsOpen())
        return;
    if (! shown && ! sheetShown)
        return;

    sheetShown = shown;
    if (standingPanel != nullptr)
        standingPanel->setVisible (! shown);
    if (drawerTabs == nullptr)
        return;
    drawerTabs->setVisible (! shown);

    if (shown)
    {
        riseGlyph.setVisible (false);
        // No component belongs to page -1, so this hides all of them. The stored page is left
        // alone.
        showDrawerPage (-1, false);
    }
    else
    {
        riseGlyph.setVisible (drawerPage >= 0);
        // The hidden tab bar has kept its current tab, which brings the page back. Since the page
        // before was -1, the direction is 0 and the page fades in without moving sideways.
        showDrawerPage (drawerTabs->currentTab(), false);
    }
}

//==============================================================================
void BrevalonEditor::showDrawerPage (int page, bool store)
{
    const bool animate = isEditorShowing();
    // Has to be worked out before drawerPage is overwritten. Going from page 1 to 3 gives 1 and
    // from 3 to 1 gives -1; without a previous page or a change it is 0.
    const int direction = (drawerPage < 0 || page == drawerPage) ? 0 : (page > drawerPage ? 1 : -1);
    drawerPage = page;

    // Pages that do not match are hidden at once, so only the arriving page is animated. Page 0
    // shows two panels side by side in time, and both get the same direction.
    showPageComponent (routingBridge.get(), page == 4, animate, direction);
    showPageComponent (modRoutesBridge.get(), page == 1, animate, direction);
    showPageComponent (patternPage.get(), page == 3, animate, direction);
    showPageComponent (fxRackPage.get(), page == 2, animate, direction);
    showPageComponent (mixBridge.get(), page == 6, animate, direction);
    showPageComponent (lfoPanel.get(), page == 0, animate, direction);
    showPageComponent (envelopePanel.get(), page == 0, animate, direction);
    showPageComponent (trackerPanel.get(), page == 5, animate, direction);
    // Shares page 5 with the tracker panel, but only in the tall layout, and appears without a
    // slide.
    if (playPage != nullptr)
        playPage->setVisible (tallLayout && page == 5);

    const bool sourcesShown = page == 0;
    // exchange returns the previous value, so the whole editor is repainted only on entering or
    // leaving page 0.
    if (brevalon::modSourcesPageShown.exchange (sourcesShown) != sourcesShown)
        brevalon::repaintWhole (*this);

    // The null undo manager keeps page changes out of any undo history.
    if (store)
        processor.parameters.state.setProperty (drawerPageKey, page, nullptr);

    startRiseSlide();
}

void BrevalonEditor::showPageComponent (juce::Component* page, bool visible, bool animate, int direction)
{
    if (page == nullptr)
        return;
    if (! visible)
    {
        // Ending the slide also resets the offset and the alpha, so the page does not come back
        // shifted or half transparent.
        cancelPageSlide (page);
        page->setVisible (false);
        return;
    }
    // A page that is already visible is not started again, and a slide it may be in the middle of
    // runs on.
    if (page->isVisible() || ! animate)
    {
        page->setVisible (true);
        return;
    }

    cancelPageSlide (page);
    auto slide = std::make_unique<DrawerPageSlide>();
    slide->page = page;
    slide->startMs = juce::Time::getMillisecondCounterHiRes();
    slide->offset = 14.0f * (float) direction;
    // Offset and alpha are set before the page becomes visible, so that it does not flash at its
    // final place. Direction 1 starts it 14 pixels to the right, -1 as far to the left.
    page->setTransform (juce::AffineTransform::translation (slide->offset, 0.0f));
    page->setAlpha (0.0f);
    page->setVisible (true);
    auto* record = slide.get();
    // The raw pointer stays valid while pageSlides grows, because the vector moves only the owning
    // pointers. The slide owns the attachment, so erasing the slide also ends these calls.
    slide->attachment = std::make_unique<juce::VBlankAttachment> (page, [this, record] { stepPageSlide (*record); });
    pageSlides.push_back (std::move (slide));
}

void BrevalonEditor::stepPageSlide (DrawerPageSlide& slide)
{
    auto* page = slide.page.getComponent();
    if (page == nullptr)
        return;
    // The lower limit of 1 ms avoids a division by zero when the time factor is 0. At a factor of
    // 1 the slide takes 190 ms.
    const double duration = std::max (1.0, 190.0 * brevalon::ease::animationTimeFactor);
    const double t = juce::jlimit (0.0, 1.0, (juce::Time::getMillisecondCounterHiRes() - slide.startMs) / duration);
    if (t < 1.0)
    {
        // Fast at first and slow at the end: halfway through the time e is 0.75, so an offset of
        // 14 is down to 3.5 and the alpha stands at 0.75.
        const float e = (float) (1.0 - (1.0 - t) * (1.0 - t));
        page->setTransform (juce::AffineTransform::translation ((1.0f - e) * slide.offset, 0.0f));
        page->setAlpha (e);
        return;
    }
    // cancelPageSlide destroys the attachment whose callback is running now, so it is put off
    // until this call has returned. By then the editor or the page may be gone, which the safe
    // pointers catch. Further frames may queue the same call again; it does no harm when no record
    // is left.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<BrevalonEditor> (this),
                                      target = juce::Component::SafePointer<juce::Component> (page)]
                                     {
                                         if (safe != nullptr && target != nullptr)
                                             safe->cancelPageSlide (target.getComponent());
                                     });
}

void BrevalonEditor::cancelPageSlide (juce::Component* page)
{
    if (page == nullptr)
        return;
    // Also sweeps out the records of pages that have been deleted since.
    pageSlides.erase (std::remove_if (pageSlides.begin(), pageSlides.end(),
                                      [page] (const std::unique_ptr<DrawerPageSlide>& s)
                                      { return s->page == nullptr || s->page.getComponent() == page; }),
                      pageSlides.end());
    // Runs whether or not a record was found, so the page ends at its normal place and fully
    // opaque. stepPageSlide relies on this for the last frame, which it does not draw itself.
    page->setTransform ({});
    if (page->getAlpha() < 1.0f)
        page->setAlpha (1.0f);
}

//==============================================================================
void BrevalonEditor::showOverflowMenu()
{
    if (selectionPanel == nullptr)
        return;
    // The button's bounds are taken as coordinates of content and converted for the panel.
    auto anchor = selectionPanel->getLocalArea (&content, menuButton.getBounds());
    // withLeft keeps the right edge, so the menu becomes 168 wide and lines up with the button on
    // the right: a right edge of 900 puts the left one at 732.
    anchor = anchor.withLeft (anchor.getRight() - 168);
    // The callback below gets the position in this list, so the order of the texts and the index
    // tests have to change together.
    std::vector<brevalon::SelectionPanel::Group> groups { { {}, { "Settings...", "Load init values" }, {} } };
    selectionPanel->open (anchor, false, {}, std::move (groups), {},
                          [safe = juce::Component::SafePointer<BrevalonEditor> (this)] (int index)
                          {
                              // The choice arrives later, when the editor may already be gone.
                              if (safe == nullptr)
                                  return;
                              if (index == 0 && safe->settingsDialog != nullptr)
                                  safe->settingsDialog->show();
                              else if (index == 1)
                                  safe->loadInitPatch();
                          },
                          [] {}, juce::Colours::transparentBlack);
}
