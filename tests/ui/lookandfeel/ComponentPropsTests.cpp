/*
 * Tests the lookups that let a control find its surroundings by walking up its parents: which
 * surface it is on, whether its module is off, its accent, its text case and the callback for
 * showing a source. The nearest ancestor that decides wins, but what counts as deciding differs,
 * and the tests set flags at different depths to pin that down. The rest covers small helpers and
 * values shared by the whole process, which a test that changes them has to put back.
 */
#include "../UiTestSupport.h"

#include "ui/lookandfeel/ComponentProps.h"

#include <gtest/gtest.h>

namespace brevalon
{
class ComponentPropsTest : public test::UiTest
{
protected:
    ComponentPropsTest()
    {
        // The chain is outer, middle, inner, so a flag on outer reaches inner only if the walk
        // passes middle.
        outer.addChildComponent (middle);
        middle.addChildComponent (inner);
    }

    juce::Component outer, middle, inner;
};

TEST_F (ComponentPropsTest, SurfaceWalksStopAtTheFirstDecidingAncestor)
{
    EXPECT_FALSE (onDrawerSurface (&inner));
    // A false on the component itself is passed over, and the search goes on up to outer.
    setFlag (inner, props::drawerSurface, false);
    setFlag (outer, props::drawerSurface, true);
    EXPECT_TRUE (onDrawerSurface (&inner)) << "only true values end the walk";

    juce::Component a, b, c;
    a.addChildComponent (b);
    b.addChildComponent (c);
    setFlag (a, props::standingSurface, true);
    EXPECT_TRUE (onStandingSurface (&c));
    setFlag (b, props::drawerSurface, true);
    EXPECT_FALSE (onStandingSurface (&c)) << "a nearer drawer ends the walk";

    // Component a now carries both flags and still answers no. Once b, which is nearer to c, has
    // the flag too, the walk ends there with yes.
    setFlag (a, props::lowerPanel, true);
    EXPECT_FALSE (onLowerPanel (&c)) << "the standing surface is above the lower panel";
    setFlag (b, props::lowerPanel, true);
    EXPECT_TRUE (onLowerPanel (&c));
}

TEST_F (ComponentPropsTest, CaseFollowsPlainCaseAncestors)
{
    EXPECT_EQ (displayCase (&inner, "Cutoff"), "CUTOFF");
    setFlag (outer, props::plainCase, true);
    EXPECT_EQ (displayCase (&inner, "Cutoff"), "Cutoff");
    // Without a component there is no ancestor to ask, so the default, upper case, applies.
    EXPECT_EQ (displayCase (nullptr, "Cutoff"), "CUTOFF");
}

TEST_F (ComponentPropsTest, SwitchedOffModulesDimTheirAccents)
{
    const juce::Colour accent (0xFF3CDDFF);
    EXPECT_EQ (dimIfModuleOff (&inner, accent), accent);
    setFlag (outer, props::moduleOff, true);
    const auto dimmed = dimIfModuleOff (&inner, accent);
    // The result is nearly grey. The tolerance is there because a colour keeps 8 bits per channel,
    // so each step is about 0.004.
    EXPECT_NEAR (dimmed.getSaturation(), 0.06f, 0.01f);
    EXPECT_NEAR (dimmed.getBrightness(), accent.getBrightness() * 0.7f, 0.01f);
    EXPECT_EQ (dimmed.getAlpha(), accent.getAlpha());
    // Unlike the surface flags, a false value counts here and ends the walk at middle before it
    // reaches outer.
    setFlag (middle, props::moduleOff, false);
    EXPECT_EQ (dimIfModuleOff (&inner, accent), accent) << "a nearer switched-on module cancels a farther one";
}

TEST_F (ComponentPropsTest, AccentsComeFromPanelsOrTheDefault)
{
    EXPECT_EQ (accentFor (&inner), palette::get().accent) << "off the drawer: the control accent";
    // The order matters: each step adds a stronger source. The drawer replaces the control accent
    // with the drawer's default, and the panel's own accent then replaces that.
    setFlag (outer, props::drawerSurface, true);
    EXPECT_EQ (accentFor (&inner), palette::get().accentDefault);
    setPanelAccent (middle, palette::get().modulation);
    EXPECT_EQ (accentFor (&inner), palette::get().modulation);
    EXPECT_EQ (panelAccentOf (inner), palette::get().accentWarm) << "a component without an accent of its own";
}

TEST_F (ComponentPropsTest, NoteNamesSourceIndicesAndKeptStrings)
{
    // The octave is note / 12 - 1: 60 gives 5 - 1 = 4, and 127 gives 10 - 1 = 9 with 7 semitones
    // left, which is G. Negative notes are treated as 0.
    EXPECT_EQ (midiNoteName (60), "C4");
    EXPECT_EQ (midiNoteName (0), "C-1");
    EXPECT_EQ (midiNoteName (-5), "C-1");
    EXPECT_EQ (midiNoteName (127), "G9");
    EXPECT_EQ (midiNoteName (61), "C#4");
    EXPECT_EQ (modSourceIndex ("lane4"), 51);
    EXPECT_EQ (modSourceIndex ("modenv1"), 0);
    EXPECT_EQ (modSourceIndex (""), -1);

    // Callers hold the bare pointer. The thousand further texts make the store grow, which would
    // leave the pointer dangling if growth moved the characters.
    const char* first = keepString ("osc1-wave");
    for (int i = 0; i < 1000; ++i)
        keepString (juce::String (i));
    EXPECT_STREQ (first, "osc1-wave") << "kept texts never move";
}

TEST_F (ComponentPropsTest, MetricsSignaturePacksTheRoundedGaps)
{
    // Dark theme: G 2.02, C 1.5, B 0, E 0, D 2.34, F 2.02, A 2.53 -> 2, 2, 0, 0, 2, 2, 3.
    const std::int64_t expected = ((((((2LL * 64 + 2) * 64 + 0) * 64 + 0) * 64 + 2) * 64 + 2) * 64 + 3);
    EXPECT_EQ (metricsSignature(), expected);
    // 7.4 rounds to 7 where A was 3, so the lowest digit and the whole number rise by 4.
    palette::get().layoutGapA = 7.4f;
    EXPECT_EQ (metricsSignature(), expected + 4);
    // The palette is shared, so the theme is applied again to undo the changed gap for later
    // tests.
    theme::apply ("dark");
}

// A process-wide hook must never call into a component that has gone (an
// editor that was closed).
TEST_F (ComponentPropsTest, ShowSourceHookDiesWithItsOwner)
{
    auto& hook = showSourceHook();
    juce::String shown;
    // Declared outside the block, so it outlives the editor and can still ask for the hook
    // afterwards.
    juce::Component control;
    {
        auto editor = std::make_unique<juce::Component>();
        editor->addChildComponent (control);
        hook.set (*editor, [&shown] (const juce::String& id) { shown = id; });
        ASSERT_TRUE ((bool) hook);
        // The caller is the control, not the owner; the hook finds the editor among its parents.
        EXPECT_TRUE (hook.call (control, "lfo1"));
        EXPECT_EQ (shown, "lfo1");
    }
    EXPECT_FALSE ((bool) hook) << "the hook reports itself unset once its owner is gone";
    EXPECT_FALSE (hook.isSetFor (control));
    EXPECT_FALSE (hook.call (control, "lfo2"));
    EXPECT_EQ (shown, "lfo1") << "and never runs";

    juce::Component first, second;
    hook.set (second, [&shown] (const juce::String& id) { shown = id; });
    hook.clear (&first);
    EXPECT_TRUE ((bool) hook) << "another owner's clear leaves the hook";
    hook.clear (&second);
    EXPECT_FALSE ((bool) hook);
}

// Each owner keeps its own callback, found from any component inside it.
TEST_F (ComponentPropsTest, ShowSourceHookKeepsOneCallbackPerOwner)
{
    auto& hook = showSourceHook();
    juce::Component first, second, inFirst, inSecond, nowhere;
    first.addChildComponent (inFirst);
    second.addChildComponent (inSecond);
    juce::StringArray calls;
    hook.set (first, [&calls] (const juce::String& id) { calls.add ("first " + id); });
    hook.set (second, [&calls] (const juce::String& id) { calls.add ("second " + id); });
    // A second set for the same owner replaces its callback, so "first" alone never appears in the
    // calls.
    hook.set (first, [&calls] (const juce::String& id) { calls.add ("first again " + id); });

    EXPECT_TRUE (hook.call (inSecond, "lfo1"));
    EXPECT_TRUE (hook.call (inFirst, "lfo2"));
    // The owner itself counts as being inside, so the search starts at the component it is given.
    EXPECT_TRUE (hook.call (first, "lfo3"));
    EXPECT_FALSE (hook.isSetFor (nowhere));
    EXPECT_FALSE (hook.call (nowhere, "lfo4"));
    EXPECT_EQ (calls, (juce::StringArray { "second lfo1", "first again lfo2", "first again lfo3" }));

    hook.clear (&second);
    EXPECT_FALSE (hook.isSetFor (inSecond));
    EXPECT_TRUE (hook.isSetFor (inFirst));
    // Without an owner, clear drops every callback that is left. The ones here refer to the local
    // "calls", which ends with this test.
    hook.clear();
    EXPECT_FALSE ((bool) hook);
}
} // namespace brevalon
