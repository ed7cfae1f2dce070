// A project's component state ends with the wrapper's private data (the bypass
// flag, kept as a tiny serialised tree). Crafted private data that is well
// sized but holds huge counts, deep nesting or unterminated text must never
// take the host down: the host restores, through the built VST3, the intact
// sound followed by each crafted trailer, and the sound still plays. A correct
// trailer still carries the bypass.
#include "tests/host/HostHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

namespace
{
using brevalon::host::LoadedPlugin;

constexpr const char* privateDataMarker = "JUCEPrivateData";

// Private data written the way the wrapper writes its tree: strings with a
// terminating zero, counts as JUCE's compressed integers, values with their
// size and type byte in front.
struct PrivateData
{
    juce::MemoryOutputStream out;

    PrivateData& text (const char* s)
    {
        out.write (s, std::strlen (s));
        return *this;
    }
    PrivateData& string (const char* s)
    {
        out.writeString (s);
        return *this;
    }
    PrivateData& count (int n)
    {
        out.writeCompressedInt (n);
        return *this;
    }
    // A compressed integer of four bytes as a writer of another kind might
    // leave it: 0x80000000 reads back as the most negative count.
    PrivateData& fourByteCount (juce::uint32 n)
    {
        byte (4);
        for (int i = 0; i < 4; ++i)
            byte ((int) ((n >> (8 * i)) & 0xff));
        return *this;
    }
    PrivateData& byte (int b)
    {
        out.writeByte ((char) b);
        return *this;
    }
    PrivateData& repeat (int times, const std::function<void (PrivateData&)>& part)
    {
        for (int i = 0; i < times; ++i)
            part (*this);
        return *this;
    }
    juce::MemoryBlock bytes() const { return out.getMemoryBlock(); }
};

enum Marker
{
    markerInt = 1,
    markerTrue = 2,
    markerFalse = 3,
    markerArray = 7,
    markerBinary = 8
};

constexpr int deepNesting = 100000;
constexpr int hugeCount = std::numeric_limits<int>::max();
constexpr juce::uint32 twoToThe31 = 0x80000000u;

juce::MemoryBlock bypassTree (int marker)
{
    PrivateData d;
    d.string (privateDataMarker).count (1).string ("Bypass").count (1).byte (marker).count (0);
    return d.bytes();
}

struct CraftedTrailer
{
    const char* name;
    std::function<juce::MemoryBlock()> privateData;
    bool bypasses = false; // a correct trailer that turns the bypass on
};

const CraftedTrailer craftedTrailers[] = {
    { "HugePropertyCount", [] { PrivateData d; d.string (privateDataMarker).count (hugeCount); return d.bytes(); } },
    { "PropertyCountOfTwoToThe31", [] { PrivateData d; d.string (privateDataMarker).fourByteCount (twoToThe31); return d.bytes(); } },
    { "NegativePropertyCount", [] { PrivateData d; d.string (privateDataMarker).count (-1); return d.bytes(); } },
    { "HugeChildCount", [] { PrivateData d; d.string (privateDataMarker).count (0).count (hugeCount); return d.bytes(); } },
    { "ChildCountOfTwoToThe31", [] { PrivateData d; d.string (privateDataMarker).count (0).fourByteCount (twoToThe31); return d.bytes(); } },
    { "NegativeChildCount", [] { PrivateData d; d.string (privateDataMarker).count (0).count (-5); return d.bytes(); } },
    { "HugeArrayElementCount",
      [] { PrivateData d; d.string (privateDataMarker).count (1).string ("Bypass").count (1).byte (markerArray).count (hugeCount).count (0); return d.bytes(); } },
    { "NegativeArrayElementCount",
      [] { PrivateData d; d.string (privateDataMarker).count (1).string ("Bypass").count (1).byte (markerArray).fourByteCount (twoToThe31).count (0); return d.bytes(); } },
    { "ChildrenNestedDeep",
      [] {
          PrivateData d;
          d.string (privateDataMarker).count (0).count (1);
          d.repeat (deepNesting, [] (PrivateData& p) { p.string ("a").count (0).count (1); });
          return d.bytes();
      } },
    { "ArraysNestedDeep",
      [] {
          PrivateData d;
          d.string (privateDataMarker).count (1).string ("Bypass");
          d.repeat (deepNesting, [] (PrivateData& p) { p.count (1).byte (markerArray).count (1); });
          return d.bytes();
      } },
    { "BinaryValueOfHugeSize",
      [] { PrivateData d; d.string (privateDataMarker).count (1).string ("Bypass").count (hugeCount).byte (markerBinary).count (0); return d.bytes(); } },
    { "UnterminatedType", [] { PrivateData d; d.text (privateDataMarker); return d.bytes(); } },
    { "UnterminatedPropertyName", [] { PrivateData d; d.string (privateDataMarker).count (1).text ("Bypass"); return d.bytes(); } },
    { "ValueLargerThanTheData",
      [] { PrivateData d; d.string (privateDataMarker).count (1).string ("Bypass").count (4096).byte (markerInt); return d.bytes(); } },
    { "OtherTreeType", [] { PrivateData d; d.string ("Other").count (1).string ("Bypass").count (1).byte (markerTrue).count (0); return d.bytes(); } },
    { "BypassOn", [] { return bypassTree (markerTrue); }, true },
    { "BypassOff", [] { return bypassTree (markerFalse); } },
};

void PrintTo (const CraftedTrailer& row, std::ostream* out)
{
    *out << row.name;
}

// The plug-in's own state at the front of a component state, without the
// wrapper's trailer (zero word, private data, its size and the marker).
juce::MemoryBlock withoutTrailer (const juce::MemoryBlock& chunk)
{
    const auto markerLength = std::strlen (privateDataMarker);
    const auto size = chunk.getSize();
    if (size < markerLength + 16)
        return {};
    const auto* bytes = static_cast<const char*> (chunk.getData());
    if (std::memcmp (bytes + size - markerLength, privateDataMarker, markerLength) != 0)
        return {};
    juce::uint64 privateSize = 0;
    std::memcpy (&privateSize, bytes + size - markerLength - 8, 8);
    privateSize = juce::ByteOrder::swapIfBigEndian (privateSize);
    if (privateSize > size - markerLength - 16)
        return {};
    return { bytes, (size_t) (size - markerLength - 16 - privateSize) };
}

juce::MemoryBlock withTrailer (const juce::MemoryBlock& pluginState, const juce::MemoryBlock& privateData)
{
    juce::MemoryOutputStream out;
    out.write (pluginState.getData(), pluginState.getSize());
    out.writeInt64 (0);
    out.write (privateData.getData(), privateData.getSize());
    out.writeInt64 ((juce::int64) privateData.getSize());
    out.write (privateDataMarker, std::strlen (privateDataMarker));
    return out.getMemoryBlock();
}

class HostCraftedPrivateData : public ::testing::TestWithParam<CraftedTrailer>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (loaded.ok()) << loaded.error().toStdString();
        brevalon::host::prepareForBlocks (loaded.plugin(), block, blockSize);
        ASSERT_TRUE (brevalon::host::waitUntilANoteSounds (loaded.plugin(), block)) << "the sound's waves are built";
        pluginState = withoutTrailer (brevalon::host::componentStateOf (brevalon::host::saveState (loaded.plugin())));
        ASSERT_GT (pluginState.getSize(), 64u) << "the component state ends with the wrapper's private data";
    }

    // Peak of a held note after the previous notes have ended.
    float soundPeak()
    {
        for (int b = 0; b < 8; ++b)
            brevalon::host::heldNotePeak (loaded.plugin(), block, 1);
        return brevalon::host::heldNotePeak (loaded.plugin(), block, 16);
    }

    static constexpr int blockSize = 128;
    LoadedPlugin loaded;
    juce::AudioBuffer<float> block;
    juce::MemoryBlock pluginState;
};

TEST_P (HostCraftedPrivateData, RestoresTheSoundAndPlays)
{
    const auto& row = GetParam();
    const auto state = withTrailer (pluginState, row.privateData());
    ASSERT_TRUE (brevalon::host::restoreComponentState (loaded.plugin(), state));

    if (row.bypasses)
    {
        EXPECT_EQ (soundPeak(), 0.0f) << "a correct trailer with the bypass on bypasses the plug-in";
        const auto unbypassed = withTrailer (pluginState, bypassTree (markerFalse));
        ASSERT_TRUE (brevalon::host::restoreComponentState (loaded.plugin(), unbypassed));
    }

    EXPECT_GT (soundPeak(), 0.01f) << "the intact sound plays after the trailer " << row.name;
}

INSTANTIATE_TEST_SUITE_P (Trailers, HostCraftedPrivateData, ::testing::ValuesIn (craftedTrailers),
                          [] (const ::testing::TestParamInfo<CraftedTrailer>& info) { return std::string (info.param.name); });
} // namespace
