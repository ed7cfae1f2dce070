/*
 * Opens real editors on real processors and checks what they share within one process: the store
 * of eased levels and stills, the palette, the typefaces and the running marker. The first editor
 * brings the store into being, later ones use the same one, and closing the last releases it. The
 * tests therefore declare processors before editors, so that the editors are destroyed first. The
 * desktop tests need a window manager and run the message loop between steps, because repaints and
 * fades happen there.
 */
#include "../UiTestSupport.h"

#include "engine/processor/BrevalonProcessor.h"
#include "engine/processor/SettingsFile.h"
#include "platform/NamedMutex.h"
#include "ui/editor/BrevalonEditor.h"
#include "ui/lookandfeel/Ease.h"
#include "ui/lookandfeel/Fonts.h"

#include <gtest/gtest.h>

namespace brevalon
{
namespace
{
    // The caller owns what createEditor returns, so it goes straight into a unique_ptr. An editor
    // of another type would make the cast, and so the result, null.
    std::unique_ptr<BrevalonEditor> openEditor (BrevalonProcessor& processor)
    {
        return std::unique_ptr<BrevalonEditor> (dynamic_cast<BrevalonEditor*> (processor.createEditor()));
    }

    // The newest still over a component (the editor's resize corner stays above it).
    ease::Still* topStill (juce::Component& c)
    {
        // JUCE keeps the front-most child last, so the search runs from the end and the first
        // still found is the newest. Without children the index drops to -1 at once and the result
        // is null.
        for (int i = c.getNumChildComponents(); --i >= 0;)
            if (auto* still = dynamic_cast<ease::Still*> (c.getChildComponent (i)))
                return still;
        return nullptr;
    }

    // Counts the paints of the window it covers.
    struct PaintCounter : juce::Component
    {
        PaintCounter() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override { ++paints; }
        int paints = 0;
    };
} // namespace

// Two plug-in instances in one process: their editors share the easing store,
// the palette, the typefaces and the running marker; the store goes with the
// last editor.
TEST (SharedObjects, TwoEditorsOfTwoProcessorsShareAndReleaseWithTheLast)
{
    // This has to hold before the first editor opens; otherwise the checks on creation and release
    // below would prove nothing.
    ASSERT_EQ (ease::Levels::instance(), nullptr) << "no editor yet";
    BrevalonProcessor first, second;
    auto a = openEditor (first);
    ASSERT_NE (a, nullptr);
    // Kept only to compare addresses: the store belongs to the editors and is gone once both are
    // closed.
    auto* store = ease::Levels::instance();
    ASSERT_NE (store, nullptr);
    auto b = openEditor (second);
    EXPECT_EQ (ease::Levels::instance(), store);
    EXPECT_EQ (BrevalonLookAndFeel::liveCount(), 2);
    EXPECT_EQ (&a->getLookAndFeel(), &a->getBrevalonLookAndFeel());
    EXPECT_NE (&a->getBrevalonLookAndFeel(), &b->getBrevalonLookAndFeel()) << "each editor owns its look-and-feel";
    EXPECT_TRUE (settingsfile::isRunningMarkerHeld());
    EXPECT_TRUE (platform::NamedMutex::isHeldAnywhere ("BREVALON_RUNNING"));

    // Both paint with the one palette and the embedded numeric face.
    const auto font = fonts::numeric();
    EXPECT_EQ (font.getTypefacePtr().get(), fonts::numericFace().get());
    const auto pa = a->createComponentSnapshot ({ 0, 0, 4, 4 }), pb = b->createComponentSnapshot ({ 0, 0, 4, 4 });
    EXPECT_EQ (pa.getPixelAt (1, 1), palette::get().editorBackdrop);
    EXPECT_EQ (pb.getPixelAt (1, 1), palette::get().editorBackdrop);

    // Starts a level on the first editor just before closing it, so the store has to cope with an
    // owner that goes away while its level is still in use.
    ease::follow (a.get(), 0, 1.0f, 0.3f, 0.0f);
    a.reset();
    EXPECT_EQ (ease::Levels::instance(), store) << "closing one editor leaves the other's store";
    EXPECT_EQ (ease::follow (b.get(), 0, 0.5f, 0.2f), 0.5f);
    b.reset();
    EXPECT_EQ (ease::Levels::instance(), nullptr) << "released with the last editor";
    EXPECT_EQ (BrevalonLookAndFeel::liveCount(), 0);
    EXPECT_EQ (ease::follow (nullptr, 0, 0.25f, 0.2f), 0.25f) << "without an editor levels are their targets";

    // The first processor is still alive after its editor was closed and can open another one, for
    // which the store is made anew.
    auto c = openEditor (first);
    EXPECT_NE (ease::Levels::instance(), nullptr) << "a new editor makes a new store";
}

TEST (SharedObjects, ThemeChangesReachEveryLookAndFeel)
{
    BrevalonProcessor first, second;
    auto a = openEditor (first), b = openEditor (second);
    int calls = 0;
    for (auto* e : { a.get(), b.get() })
        e->getBrevalonLookAndFeel().onThemeChanged = [&calls] { ++calls; };
    // Red stands in the way of the theme colour, so the checks below show that the switch wrote
    // the colours again in both look-and-feels, and not only that it ran the two callbacks.
    for (auto* e : { a.get(), b.get() })
        e->getBrevalonLookAndFeel().setColour (juce::Label::textColourId, juce::Colours::red);

    theme::switchTo ("dark");
    EXPECT_EQ (calls, 2);
    EXPECT_EQ (a->getBrevalonLookAndFeel().findColour (juce::Label::textColourId), palette::get().textPrimary);
    EXPECT_EQ (b->getBrevalonLookAndFeel().findColour (juce::Label::textColourId), palette::get().textPrimary);
}

// Windows on the desktop: a theme switch repaints every open editor, not only
// the one whose settings changed.
TEST (SharedObjectsOnDesktop, ThemeSwitchRepaintsEveryOpenEditor)
{
    if (! test::ensureWindowManager())
        GTEST_SKIP() << "no display";
    BrevalonProcessor first, second;
    auto a = openEditor (first), b = openEditor (second);
    // Declared after the editors, so the counters are destroyed first and leave their parents
    // while those still exist.
    PaintCounter countA, countB;
    for (auto [editor, counter] : { std::pair { a.get(), &countA }, std::pair { b.get(), &countB } })
    {
        editor->setSize (320, 200);
        editor->addAndMakeVisible (*counter);
        counter->setBounds (editor->getLocalBounds());
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
    }
    // The editors are 320 px wide, so the first ends at x = 360 and the second starts at 420. Kept
    // apart, neither window uncovers the other and causes paints of its own.
    a->setTopLeftPosition (40, 40);
    b->setTopLeftPosition (420, 40);
    test::pumpMessages (700);
    ASSERT_GT (countA.paints + countB.paints, 0) << "the windows are shown";

    // Measures how often the windows paint without any cause, over the same span that follows the
    // switch.
    countA.paints = countB.paints = 0;
    test::pumpMessages (300);
    const int idle = countA.paints + countB.paints;

    theme::switchTo ("dark");
    test::pumpMessages (300);
    EXPECT_GT (countA.paints, 0);
    EXPECT_GT (countB.paints, 0);
    // The counters run on from the idle stretch, so this asks for at least two further paints:
    // after 3 idle ones, 5 in all.
    EXPECT_GE (countA.paints + countB.paints, idle + 2);

    for (auto* e : { a.get(), b.get() })
        e->removeFromDesktop();
}

// Cross-fades: a later capture over the same place replaces the earlier still.
TEST (SharedObjectsOnDesktop, OverlappingCapturesLeaveTheNewerStill)
{
    if (! test::ensureWindowManager())
        GTEST_SKIP() << "no display";
    BrevalonProcessor processor;
    auto editor = openEditor (processor);
    editor->setSize (300, 200);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    test::pumpMessages (500);
    // The captures below need an editor that is really on screen, so the test stops here if it is
    // not.
    ASSERT_TRUE (editor->isShowing());
    auto* store = ease::Levels::instance();
    ASSERT_NE (store, nullptr);

    { const ease::StillCapture still (*editor, { 10, 10, 100, 60 }, 0.18f); }
    { const ease::StillCapture still (*editor, { 50, 30, 100, 60 }, 0.18f); }
    // Each capture ends with its own braces, and the stills are counted after that. The first
    // covers x 10 to 110 and y 10 to 70, the second x 50 to 150 and y 30 to 90; they overlap, so
    // one still remains.
    EXPECT_EQ (store->stillCount(), 1);
    auto* top = topStill (*editor);
    ASSERT_NE (top, nullptr);
    EXPECT_EQ (top->getBounds(), juce::Rectangle<int> (50, 30, 100, 60));
    { const ease::StillCapture still (*editor, { 200, 120, 40, 40 }, 0.18f); }
    EXPECT_EQ (store->stillCount(), 2) << "a capture elsewhere fades beside it";
    { const ease::StillCapture still (*editor, { 280, 190, 100, 100 }, 0.18f); }
    ASSERT_NE (topStill (*editor), nullptr);
    // The editor is 300 by 200, so from (280, 190) only 20 by 10 of the requested 100 by 100 lies
    // inside.
    EXPECT_EQ (topStill (*editor)->getBounds(), juce::Rectangle<int> (280, 190, 20, 10)) << "clipped to the component";

    test::pumpMessages (600);
    EXPECT_EQ (store->stillCount(), 0) << "every still fades out and goes";
    editor->removeFromDesktop();
}
} // namespace brevalon
