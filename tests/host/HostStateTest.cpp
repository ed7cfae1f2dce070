// The plug-in state through the built VST3, as a host saves and restores it:
// a random sound saved from one instance comes back whole in a fresh one.
#include "tests/host/HostHarness.h"

#include "engine/params/ParameterLayout.h"
#include "engine/params/ParameterTables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using brevalon::host::LoadedPlugin;

// Whether a parameter belongs to the sound: an effect slot keeps only the
// parameters of the effect type it holds.
bool isPartOfTheSound (const juce::Array<juce::AudioProcessorParameter*>& parameters, const juce::String& id)
{
    namespace fx = brevalon::fxrack;
    if (! id.startsWith ("fx-slot") || id.length() < 9 || id[8] != '-')
        return true;
    const auto rest = id.substring (9);
    for (int t = 1; t < fx::effectTypeCount; ++t)
    {
        for (int i = 0; i < fx::parameterCount (t); ++i)
        {
            if (rest != fx::effectParameters[t].parameter[i])
                continue;
            const auto slotId = id.substring (0, 8);
            for (auto* parameter : parameters)
                if (parameter->getName (64) == slotId)
                    return juce::jmin (25, (int) (parameter->getValue() * 26.0f)) == t;
            return true;
        }
    }
    return true; // the slot's own type, lane and switches
}

TEST (HostState, ARandomSoundSavedAndRestoredGivesTheSameStateBackByteForByte)
{
    for (int seed : { 7, 1234 })
    {
        SCOPED_TRACE (seed);
        LoadedPlugin first;
        ASSERT_TRUE (first.ok()) << first.error().toStdString();
        juce::Random random (seed);
        brevalon::host::randomiseParameters (first.plugin(), random);
        const auto saved = brevalon::host::saveState (first.plugin());
        ASSERT_GT (saved.getSize(), 0u);

        LoadedPlugin second;
        ASSERT_TRUE (second.ok()) << second.error().toStdString();
        second.plugin().setStateInformation (saved.getData(), (int) saved.getSize());
        const auto restored = brevalon::host::saveState (second.plugin());
        EXPECT_TRUE (restored == saved) << "saved " << saved.getSize() << " bytes, restored " << restored.getSize();

        // The sound the host sees is the same, parameter by parameter (the
        // plug-in's own parameters come first; the wrapper's MIDI controller
        // parameters after them are not part of the sound).
        const auto& a = first.plugin().getParameters();
        const auto& b = second.plugin().getParameters();
        ASSERT_EQ (a.size(), b.size());
        ASSERT_GE (a.size(), brevalon::layoutParameterCount);
        int differing = 0;
        for (int i = 0; i < brevalon::layoutParameterCount; ++i)
        {
            if (! isPartOfTheSound (a, a[i]->getName (64)))
                continue;
            const auto textA = a[i]->getText (a[i]->getValue(), 64);
            const auto textB = b[i]->getText (b[i]->getValue(), 64);
            if (textA != textB && ++differing <= 5)
                ADD_FAILURE() << a[i]->getName (64) << ": " << textA << " / " << textB;
        }
        EXPECT_EQ (differing, 0);
    }
}

TEST (HostState, ARestoredSoundPlaysTheSameSamplesOffline)
{
    // A random sound that is heard: many fully random sounds are silent (a
    // source muted, a level at zero), so a share of the parameters is drawn and
    // the first audible draw is taken.
    for (int seed = 1; seed <= 8; ++seed)
    {
        LoadedPlugin first;
        ASSERT_TRUE (first.ok()) << first.error().toStdString();
        juce::Random random (seed);
        brevalon::host::randomiseSomeParameters (first.plugin(), random, 0.15f, brevalon::layoutParameterCount);
        const auto saved = brevalon::host::saveState (first.plugin());

        LoadedPlugin second;
        ASSERT_TRUE (second.ok()) << second.error().toStdString();
        second.plugin().setStateInformation (saved.getData(), (int) saved.getSize());

        // Middle C from the first sample, released at 10240 of 20480 samples.
        const auto a = brevalon::host::renderChordOffline (first.plugin(), 48000.0, 512, 20480, { 60 }, 10240);
        const auto b = brevalon::host::renderChordOffline (second.plugin(), 48000.0, 512, 20480, { 60 }, 10240);
        ASSERT_EQ (a.getNumChannels(), b.getNumChannels());
        ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
        for (int c = 0; c < a.getNumChannels(); ++c)
        {
            for (int i = 0; i < a.getNumSamples(); ++i)
            {
                ASSERT_TRUE (std::isfinite (a.getSample (c, i)));
                ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "seed " << seed << ", channel " << c << ", sample " << i;
            }
        }

        if (a.getMagnitude (0, a.getNumSamples()) > 0.0f)
            return;
    }
    FAIL() << "no audible random sound in eight draws";
}
} // namespace
