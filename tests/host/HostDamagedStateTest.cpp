// A damaged project must never take the host down: the host restores, through
// the built VST3, component states with every bit of the wrapper's trailing
// private-data size flipped and thousands of states with random byte flips and
// truncations. The plug-in survives each, every block after a restore is
// finite, and afterwards the intact sound plays again.
#include "support/BufferChecks.h"
#include "tests/host/HostHarness.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using brevalon::host::LoadedPlugin;

constexpr const char* privateDataMarker = "JUCEPrivateData";
const juce::String componentTag ("IComponent");

// The host keeps the plug-in's component state as base64 text inside its own
// XML document; this puts a changed one back.
juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& chunk)
{
    juce::MemoryBlock result;
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (xml == nullptr)
        return result;
    if (auto* component = xml->getChildByName (componentTag))
    {
        component->deleteAllChildElements();
        component->addTextElement (chunk.toBase64Encoding());
    }
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

// Offset of the 8-byte private-data size in front of the marker at the end of
// a component state; -1 when the state does not end with the marker.
int privateSizeOffset (const juce::MemoryBlock& chunk)
{
    const auto markerLength = std::strlen (privateDataMarker);
    const auto size = chunk.getSize();
    if (size < markerLength + 8)
        return -1;
    if (std::memcmp (static_cast<const char*> (chunk.getData()) + size - markerLength, privateDataMarker, markerLength) != 0)
        return -1;
    return (int) (size - markerLength - 8);
}

// One host block with a note played and released in it; true when every
// sample that comes out is a finite number.
bool playsFiniteBlock (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& block)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), block.getNumSamples() - 1);
    block.clear();
    plugin.processBlock (block, midi);
    return brevalon::test::allFinite (block);
}

class HostDamagedState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (loaded.ok()) << loaded.error().toStdString();
        brevalon::host::prepareForBlocks (loaded.plugin(), block, blockSize);
        ASSERT_TRUE (brevalon::host::waitUntilANoteSounds (loaded.plugin(), block)) << "the sound's waves are built";

        intact = brevalon::host::saveState (loaded.plugin());
        chunk = brevalon::host::componentStateOf (intact);
        ASSERT_GT (chunk.getSize(), 64u);
        sizeOffset = privateSizeOffset (chunk);
        ASSERT_GT (sizeOffset, 0) << "the component state ends with the wrapper's private data";
    }

    // Restores a damaged component state through the host's wrapper (as the
    // host loads a project) and plays one block over it.
    void restoreAndPlay (const juce::MemoryBlock& damaged, const juce::String& what)
    {
        const auto state = withComponentState (intact, damaged);
        ASSERT_GT (state.getSize(), 0u);
        loaded.plugin().setStateInformation (state.getData(), (int) state.getSize());
        ASSERT_TRUE (playsFiniteBlock (loaded.plugin(), block)) << what;
    }

    // The same straight through the component's own state call, which is what
    // the host's wrapper calls with those bytes.
    void restoreComponentAndPlay (const juce::MemoryBlock& damaged, const juce::String& what)
    {
        ASSERT_TRUE (brevalon::host::restoreComponentState (loaded.plugin(), damaged));
        ASSERT_TRUE (playsFiniteBlock (loaded.plugin(), block)) << what;
    }

    // After all the damage, the intact sound comes back and is heard.
    void expectTheIntactSoundPlays()
    {
        auto& p = loaded.plugin();
        p.setStateInformation (intact.getData(), (int) intact.getSize());
        for (int b = 0; b < 8; ++b) // let the previous notes end
            brevalon::host::heldNotePeak (p, block, 1);
        EXPECT_GT (brevalon::host::heldNotePeak (p, block, 16), 0.01f);
    }

    static constexpr int blockSize = 128;
    LoadedPlugin loaded;
    juce::AudioBuffer<float> block;
    juce::MemoryBlock intact, chunk;
    int sizeOffset = -1;
};

TEST_F (HostDamagedState, EveryBitOfThePrivateDataSizeFlipped)
{
    for (int bit = 0; bit < 64; ++bit)
    {
        auto damaged = chunk;
        static_cast<juce::uint8*> (damaged.getData())[sizeOffset + bit / 8] ^= (juce::uint8) (1u << (bit % 8));
        restoreAndPlay (damaged, "size bit " + juce::String (bit));
        if (HasFatalFailure())
            return;
    }
    expectTheIntactSoundPlays();
}

TEST_F (HostDamagedState, RandomByteFlipsAndTruncations)
{
    juce::Random random (20240611);
    for (int i = 0; i < 10000; ++i)
    {
        auto damaged = chunk;
        const int kind = random.nextInt (3); // 0 flips, 1 truncation, 2 both
        if (kind != 1)
        {
            auto* bytes = static_cast<juce::uint8*> (damaged.getData());
            const int flips = 1 + random.nextInt (8);
            for (int f = 0; f < flips; ++f)
            {
                // Half the flips land in the wrapper's private data at the end.
                const int tail = std::min (96, (int) damaged.getSize());
                const int at = random.nextBool() ? random.nextInt ((int) damaged.getSize())
                                                 : (int) damaged.getSize() - 1 - random.nextInt (tail);
                bytes[at] ^= (juce::uint8) (1 + random.nextInt (255));
            }
        }
        if (kind != 0)
            damaged.setSize ((size_t) random.nextInt ((int) damaged.getSize()));
        restoreComponentAndPlay (damaged, "damaged state " + juce::String (i));
        if (HasFatalFailure())
            return;
    }
    expectTheIntactSoundPlays();
}
} // namespace
