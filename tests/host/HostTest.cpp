// Loads the built Brevalon.vst3 through JUCE's VST3 hosting, as a host would, and
// checks what a host sees of it.
#include "tests/host/HostHarness.h"

#include <gtest/gtest.h>

namespace
{
using brevalon::host::LoadedPlugin;

TEST (HostPluginDescription, IdentifiesAsTarwickSynth)
{
    LoadedPlugin loaded;
    // The fatal assertion ends the test here when loading failed, so nothing below reads a
    // description or plug-in that isn't there.
    ASSERT_TRUE (loaded.ok()) << loaded.error().toStdString();
    const auto& d = loaded.description();
    EXPECT_EQ (d.name, "Brevalon");
    EXPECT_EQ (d.manufacturerName, "Tarwick DSP");
    EXPECT_EQ (d.version, "1.1.19");
    EXPECT_EQ (d.category, "Instrument|Synth");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.pluginFormatName, "VST3");
}

TEST (HostPluginDescription, TakesMidiAndProducesNone)
{
    LoadedPlugin loaded;
    ASSERT_TRUE (loaded.ok()) << loaded.error().toStdString();
    EXPECT_TRUE (loaded.plugin().acceptsMidi());
    EXPECT_FALSE (loaded.plugin().producesMidi());
}

TEST (HostPluginBuses, DeclaresItsBusesWithDefaultEnablement)
{
    LoadedPlugin loaded;
    ASSERT_TRUE (loaded.ok()) << loaded.error().toStdString();
    auto& p = loaded.plugin();

    // The count is asserted, not just expected, because the next two lines dereference bus 0
    // without a null check.
    ASSERT_EQ (p.getBusCount (true), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "External Input");
    EXPECT_FALSE (p.getBus (true, 0)->isEnabledByDefault());

    struct Expected { const char* name; bool enabled; };
    // The position in this table is the bus index, so reordering the plug-in's outputs fails here
    // even if the same names remain.
    const Expected outputs[] { { "Output", true }, { "Dry", false }, { "Bus A", false }, { "Bus B", false } };
    ASSERT_EQ (p.getBusCount (false), 4);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (outputs[i].name);
        const auto* bus = p.getBus (false, i);
        ASSERT_NE (bus, nullptr);
        EXPECT_EQ (bus->getName(), outputs[i].name);
        EXPECT_EQ (bus->isEnabledByDefault(), outputs[i].enabled);
        EXPECT_EQ (bus->getDefaultLayout(), juce::AudioChannelSet::stereo());
    }
}

TEST (HostPluginParameters, OwnParametersComeFirstInLayoutOrder)
{
    LoadedPlugin loaded;
    ASSERT_TRUE (loaded.ok()) << loaded.error().toStdString();
    const auto& params = loaded.plugin().getParameters();
    // The highest index read below is 1766, so at least 1767 parameters must exist before the
    // array is indexed.
    ASSERT_GE (params.size(), 1767);

    // Three spot checks at the start, near the start and at the end: a parameter inserted or
    // removed between them shifts a later index and shows up.
    const std::pair<int, const char*> expected[] { { 0, "cutoff" }, { 5, "osc1-wave" }, { 1766, "voice-retrigger" } };
    for (const auto& [index, id] : expected)
    {
        SCOPED_TRACE (index);
        EXPECT_EQ (params[index]->getName (256), id);
    }
}

// After its own (and the wrapper's bypass), the plug-in offers a parameter for
// each MIDI controller of each channel, through which a VST3 host sends them,
// each titled by its channel and controller.
TEST (HostPluginParameters, MidiControllerParametersFollowNamedByChannelAndController)
{
    LoadedPlugin loaded;
    ASSERT_TRUE (loaded.ok()) << loaded.error().toStdString();
    const auto& params = loaded.plugin().getParameters();

    constexpr int channels = 16, controllers = 130; // 128 controllers, aftertouch and pitch bend
    // The search starts right after the plug-in's own parameters and stops at the end of the list
    // if the first controller's name never appears.
    int first = 1767;
    while (first < params.size() && params[first]->getName (256) != "MIDI CC 0|0")
        ++first;
    // At most one parameter, index 1767, may sit in between, so the controllers begin at 1767 or
    // 1768.
    ASSERT_LE (first, 1768) << "the controllers' parameters start late";
    // 16 times 130 is 2080, so the total must be 3847 or 3848, with nothing after the controllers.
    ASSERT_EQ (params.size(), first + channels * controllers);
    // Controllers run fastest and channels slowest: channel 2, controller 5 is at first + 265 and
    // must be called "MIDI CC 2|5".
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < controllers; ++i)
            ASSERT_EQ (params[first + c * controllers + i]->getName (256), "MIDI CC " + juce::String (c) + "|" + juce::String (i));
}
} // namespace
