// Host automation with the editor open: a host applies automation on its audio
// thread inside the audio callback (JUCE's VST3 wrapper sets each parameter
// there, notifying every listener on that thread). With the editor open that
// thread still allocates nothing and takes no lock it would not take without
// the editor, and every control shows the new values within two ticks of the
// editor's timer.

#include "EditorTestSupport.h"

#include "support/AllocationCounting.h"
#include "support/LockCounting.h"
#include "ui/controls/ParameterControl.h"

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

namespace brevalon
{
namespace
{
    // What one burst of automation did on its own thread.
    struct HostThreadCounts
    {
        long allocations = 0, locks = 0, waits = 0;
        std::vector<const void*> mutexes;
    };

    struct Move
    {
        juce::RangedAudioParameter* parameter;
        float value;
    };

    // Sets each parameter as the wrapper does from the audio callback, on a
    // thread of its own, counting what that thread does meanwhile.
    HostThreadCounts automateOnHostThread (const std::vector<Move>& moves)
    {
        HostThreadCounts counts;
        const void* seen[test::LockCount::maxKept] {};
        int distinct = 0;
        std::thread host ([&]
        {
            const test::AllocationCount allocations;
            const test::LockCount locks;
            for (const auto& move : moves)
                if (move.parameter->getValue() != move.value)
                    move.parameter->setValueNotifyingHost (move.value);
            counts.allocations = allocations.count();
            counts.locks = locks.acquisitions();
            counts.waits = locks.waits();
            distinct = locks.distinctLocks();
            for (int i = 0; i < distinct; ++i)
                seen[i] = locks.lock (i);
        });
        host.join();
        counts.mutexes.assign (seen, seen + distinct);
        return counts;
    }
} // namespace

class EditorRealtime : public test::EditorTest
{
protected:
    // A control the pages would hold, added to the editor's content.
    ParameterControl& addControl (const char* id, juce::Rectangle<int> bounds)
    {
        ControlSpec spec;
        spec.parameterId = id;
        spec.label = id;
        controls.push_back (std::make_unique<ParameterControl> (processor->parameters, spec));
        auto& control = *controls.back();
        editor->getContent().addAndMakeVisible (control);
        control.setBounds (bounds);
        return control;
    }

    void TearDown() override
    {
        controls.clear();
        close();
    }

    std::vector<std::unique_ptr<ParameterControl>> controls;
};

TEST_F (EditorRealtime, AutomationOnTheHostThreadPostsNothingAndEveryControlFollowsWithinTwoTicks)
{
    auto* level = parameter ("level");
    auto* macro1 = parameter ("macro1");
    auto* cutoff = parameter ("cutoff");
    auto* noiseType = parameter ("noise-type");
    auto* mono = parameter ("output-mono");
    for (auto* p : { level, macro1, cutoff, noiseType, mono })
        ASSERT_NE (p, nullptr);

    const std::vector<std::vector<Move>> rounds {
        { { level, 0.2f }, { macro1, 0.7f }, { cutoff, 0.3f }, { noiseType, 0.5f }, { mono, 1.0f } },
        { { level, 0.9f }, { macro1, 0.1f }, { cutoff, 0.85f }, { noiseType, 0.1f }, { mono, 0.0f } },
        { { level, 0.45f }, { macro1, 0.55f }, { cutoff, 0.6f }, { noiseType, 0.75f }, { mono, 1.0f } },
    };

    // What the thread locks without an editor: the parameters' own listener
    // lists, each changed from the same thread.
    std::vector<const void*> lockedWithoutEditor;
    for (const auto& round : rounds)
    {
        const auto counts = automateOnHostThread (round);
        EXPECT_EQ (counts.allocations, 0) << "without an editor";
        lockedWithoutEditor.insert (lockedWithoutEditor.end(), counts.mutexes.begin(), counts.mutexes.end());
    }

    auto& e = open();
    auto& cutoffKnob = addControl ("cutoff", { 10, 400, 64, 66 });
    auto& noiseStepper = addControl ("noise-type", { 80, 400, 110, 44 });
    auto& monoToggle = addControl ("output-mono", { 200, 400, 60, 44 });
    ASSERT_EQ (cutoffKnob.presentation(), ParameterControl::Presentation::knob);
    ASSERT_EQ (noiseStepper.presentation(), ParameterControl::Presentation::stepper);
    ASSERT_EQ (monoToggle.presentation(), ParameterControl::Presentation::toggle);
    auto* macroKnob = dynamic_cast<ParameterControl*> (e.getMacroKnobs()[0].get());
    ASSERT_NE (macroKnob, nullptr);
    tick();

    const auto plain = [] (juce::RangedAudioParameter* p) { return (double) p->convertFrom0to1 (p->getValue()); };
    const struct
    {
        const char* what;
        std::function<bool()> follows;
    } shown[] {
        { "the header's level slider", [&] { return std::abs (e.getLevelSlider().getValue() - plain (level)) < 1.0e-4; } },
        { "the macro knob", [&] { return std::abs (macroKnob->getKnob()->getValue() - plain (macro1)) < 1.0e-4; } },
        { "the cutoff knob", [&] { return std::abs (cutoffKnob.getKnob()->getValue() - plain (cutoff)) < 1.0e-3; } },
        { "the noise type stepper", [&] { return noiseStepper.getStepper()->getSelectedId() == noiseStepper.currentStopIndex() + 1; } },
        { "the mono toggle", [&] { return monoToggle.getButton()->getToggleState() == (mono->getValue() >= 0.5f); } },
    };

    for (size_t r = 0; r < rounds.size(); ++r)
    {
        SCOPED_TRACE ("round " + std::to_string (r + 1));
        // Other values first, set on the message thread, so the round moves each.
        for (const auto& move : rounds[(r + 1) % rounds.size()])
            move.parameter->setValueNotifyingHost (move.value);
        for (const auto& s : shown)
            ASSERT_TRUE (s.follows()) << s.what << " before the round";

        const auto counts = automateOnHostThread (rounds[r]);
        EXPECT_EQ (counts.allocations, 0);
        EXPECT_EQ (counts.waits, 0);
        for (const auto* mutex : counts.mutexes)
            EXPECT_NE (std::find (lockedWithoutEditor.begin(), lockedWithoutEditor.end(), mutex), lockedWithoutEditor.end())
                << "the host thread took a lock of the editor's (" << counts.locks << " locks in all)";

        tick (2);
        for (const auto& s : shown)
            EXPECT_TRUE (s.follows()) << s.what << " after two ticks";
    }
}
} // namespace brevalon
