// Preparation: every buffer, ring and pool sized for the rate and block size,
// the reported latency, what a repeated preparation leaves alone, and its log.

#include "tests/engine/processor/ProcessorTestsSupport.h"
#include "tests/engine/voice/PageResidency.h"

#include "engine/params/ParameterTables.h"
#include "engine/voice/BrevalonVoice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace brevalon;
using brevalon::test::makeProcessor;
using brevalon::test::ScopedLogging;
using brevalon::test::setNormalised;

// Prepares processors at many rates and block sizes and compares what they then hold with sizes
// worked out here from the same rate. The sizes fall into two groups: working buffers follow the
// block size, while delays and effect rings follow the rate. Further tests prepare again with
// equal or different values, to see which notes, settings and host notifications survive, and read
// the log that preparation writes. Voices and their memory exist only after a first preparation,
// so each test prepares before it looks at them.
int expectedLatency (double rate)
{
    return juce::jmax (1, juce::roundToInt (static_cast<float> (rate) * 0.002f)) + 15;
}

// Uses EXPECT, so a wrong channel count does not hide a wrong length, and the caller goes on to
// the next buffer.
void expectSize (const juce::AudioBuffer<float>& buffer, int channels, int samples, const char* what)
{
    EXPECT_EQ (buffer.getNumChannels(), channels) << what;
    EXPECT_EQ (buffer.getNumSamples(), samples) << what;
}

// Counts the latency changes the host is told about.
struct LatencyListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // The same callback also reports other kinds of change, which must not be counted.
        if (details.latencyChanged)
            ++latencyChanges;
    }
    int latencyChanges = 0;
};

TEST (PrepareSizes, EveryRateAndBlockSizeSizesEveryBufferRingAndPool)
{
    // One processor goes through all the combinations, so sizes shrink as well as grow: after 4096
    // samples the next rate starts again at 1, and nothing may keep its earlier length.
    auto p = makeProcessor();
    const int voices = BrevalonProcessor::voiceCapacity; // made by the first preparation

    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        for (int block : { 1, 7, 64, 333, 512, 4096 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (block) + " samples");
            p->prepareToPlay (rate, block);

            const int latency = expectedLatency (rate);
            const int lookahead = latency - 15;
            EXPECT_EQ (p->getLatencySamples(), latency);
            EXPECT_DOUBLE_EQ (p->synth.getSampleRate(), rate);

            expectSize (p->modulationBuffer, modulationDestinationCount, block, "modulationBuffer");
            EXPECT_EQ (p->perSampleModulation.rows, modulationDestinationCount);
            EXPECT_EQ (p->perSampleModulation.columns, block);
            // The matrix view borrows the buffer's channel pointers. Resizing the buffer can move
            // them, so the view has to be set again after each preparation.
            EXPECT_EQ (p->perSampleModulation.values, p->modulationBuffer.getArrayOfReadPointers());
            for (const auto& lane : p->laneBuffers)
                expectSize (lane, 2, block, "laneBuffers");
            for (const auto& bus : p->auxBuses)
                expectSize (bus, 2, block, "auxBuses");
            for (const auto& ring : p->auxDelays)
                expectSize (ring, 2, latency, "auxDelays");
            for (const auto& lane : p->voiceLanes)
                expectSize (lane, 2, block, "voiceLanes");
            expectSize (p->externalInput, 2, block, "externalInput");
            expectSize (p->busWork, 2, block, "busWork");

            EXPECT_EQ (p->limiter.lookahead, lookahead);
            EXPECT_EQ (p->limiter.delayLength, latency);
            expectSize (p->limiter.delay, 2, latency, "limiter delay");
            EXPECT_EQ (p->limiter.history.size(), 2u);
            EXPECT_EQ (p->limiter.windowGains.size(), (size_t) (lookahead + 2));
            EXPECT_EQ (p->limiter.windowTimes.size(), (size_t) (lookahead + 2));
            EXPECT_EQ (p->limiter.average.size(), (size_t) lookahead);

            // Room for 25 ms plus 8 samples: 1208 at 48 kHz.
            const int noteFxRing = (int) std::ceil (rate * 0.025) + 8;
            EXPECT_EQ (p->noteFxStorage.size(), (size_t) voices * 4u * (size_t) noteFxRing);
            for (int v : { 0, 1, voices - 1 })
            {
                auto* voice = dynamic_cast<BrevalonVoice*> (p->synth.getVoice (v));
                ASSERT_NE (voice, nullptr);
                const float* base = p->noteFxStorage.data() + (size_t) v * 4u * (size_t) noteFxRing;
                EXPECT_EQ (voice->noteFxLine (0).ring, base);
                EXPECT_EQ (voice->noteFxLine (1).ring, base + 2 * noteFxRing);
                EXPECT_EQ (voice->noteFxLine (0).ringLength, noteFxRing);
                for (int line = 2; line < 6; ++line)
                {
                    EXPECT_EQ (voice->noteFxLine (line).ring, nullptr);
                    EXPECT_EQ (voice->noteFxLine (line).ringLength, 0);
                }
            }

            // The lower limits matter only at very low rates, where the rounded length would be
            // too small or zero. Ring 1 adds its two samples after rounding: at 48 kHz 12000
            // becomes 12002.
            const int ringLengths[7] = { juce::jmax (64, (int) std::ceil (rate * 0.03)),
                                         juce::jmax (64, (int) std::ceil (rate * 0.25) + 2),
                                         juce::jmax (64, (int) std::ceil (rate * 0.06)),
                                         juce::jmax (64, (int) std::ceil (rate * 0.03)),
                                         juce::jmax (1, (int) std::ceil (rate * 12.85)),
                                         juce::jmax (64, (int) std::ceil (rate * 0.1)),
                                         juce::jmax (64, (int) std::ceil (rate * 0.025)) };
            for (const auto& slot : p->fxSlots)
            {
                for (int r = 0; r < 7; ++r)
                {
                    EXPECT_EQ (slot.rings[(size_t) r].length, ringLengths[r]) << "ring " << r;
                    expectSize (slot.rings[(size_t) r].buffer, r == 6 ? 1 : 2, ringLengths[r], "slot ring");
                }
            }

            EXPECT_DOUBLE_EQ (p->spec.sampleRate, rate);
            EXPECT_EQ (p->spec.maximumBlockSize, (juce::uint32) block);
            EXPECT_EQ (p->spec.numChannels, 2u);
            // Both the requested and the built values go back to -1, which lies outside the 0 to 1
            // range of the parameters.
            for (const auto* cache : { &p->impulseCaches.requestedSize, &p->impulseCaches.requestedDamping,
                                       &p->impulseCaches.builtSize, &p->impulseCaches.builtDamping })
                for (const auto& value : *cache)
                    EXPECT_EQ (value.load(), -1.0f);
            ASSERT_NE (p->spectralFft, nullptr);
            EXPECT_EQ (p->spectralFft->getSize(), 1024);
            EXPECT_EQ (p->routeListRevision, 0);
            EXPECT_EQ (p->display.countdown, 0);
            EXPECT_FALSE (p->notePlayers.chords.havePrevious);

            // The callback finds a silent, finite block of any size up to the prepared one.
            juce::AudioBuffer<float> buffer (2, block);
            // A new AudioBuffer has undefined contents, and JUCE clears it when the gain is
            // exactly 0. The single 1.0 set next must not reach the output, since the whole block
            // is expected to be silent.
            buffer.applyGain (0.0f);
            buffer.setSample (0, 0, 1.0f);
            juce::MidiBuffer midi;
            p->processBlock (buffer, midi);
            EXPECT_EQ (buffer.getMagnitude (0, block), 0.0f);
        }
    }
}

// Everything the audio thread may write is in memory once the preparation
// returns (a page it met first would fault inside a callback): every voice,
// the buffer pools the voices borrow from, the voices' note-effect rings and
// every effect slot's rings. Before the first preparation an instance holds
// none of that memory.
TEST (PrepareSizes, ThePreparationLeavesEveryPageTheAudioThreadWritesPresent)
{
    auto p = makeProcessor();
    EXPECT_EQ (p->synth.getNumVoices(), 0);
    EXPECT_TRUE (p->noteFxStorage.empty());

    // The second rate needs longer rings, so memory allocated by a later preparation is checked as
    // well as that of the first.
    for (double rate : { 48000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        p->prepareToPlay (rate, 512);
        ASSERT_EQ (p->synth.getNumVoices(), BrevalonProcessor::voiceCapacity);
        for (int v = 0; v < p->synth.getNumVoices(); ++v)
            ASSERT_TRUE (brevalon::test::countPresentPages (p->synth.getVoice (v), sizeof (BrevalonVoice)).allPresent()) << v;

        for (auto* pool : { &p->largeBlocks, &p->smallBlocks })
        {
            // The first block is where the whole pool starts.
            auto* first = pool->acquire();
            pool->release (first);
            ASSERT_EQ (pool->pages().data, first);
            ASSERT_EQ (pool->pages().bytes, (std::size_t) pool->blockCount() * pool->blockBytes());
            const auto pages = brevalon::test::countPresentPages (first, pool->pages().bytes);
            EXPECT_TRUE (pages.allPresent()) << pages.present << " of " << pages.total;
        }

        const auto notePages = brevalon::test::countPresentPages (p->noteFxStorage.data(), p->noteFxStorage.size() * sizeof (float));
        EXPECT_TRUE (notePages.allPresent()) << notePages.present << " of " << notePages.total;

        for (const auto& slot : p->fxSlots)
            for (const auto& ring : slot.rings)
                for (int c = 0; c < ring.buffer.getNumChannels(); ++c)
                    ASSERT_TRUE (brevalon::test::countPresentPages (ring.buffer.getReadPointer (c),
                                                                    (std::size_t) ring.buffer.getNumSamples() * sizeof (float))
                                     .allPresent());
    }
}

TEST (PrepareSizes, TheWorkedExamplesHold)
{
    // Two milliseconds rounded, plus 15: 48000 gives 96 + 15, 44100 gives 88.2, rounded to 88, +
    // 15, and 96000 gives 192 + 15. At a rate of 0 the first part is held at 1, which makes 16.
    const std::pair<double, int> latencies[] = { { 48000.0, 111 }, { 44100.0, 103 }, { 96000.0, 207 }, { 0.0, 16 } };
    auto p = makeProcessor();
    for (const auto& [rate, latency] : latencies)
    {
        p->prepareToPlay (rate, 512);
        EXPECT_EQ (p->getLatencySamples(), latency) << rate;
    }

    // A rate of 0 still leaves every ring with its minimum length.
    for (const auto& slot : p->fxSlots)
        for (size_t r = 0; r < 7; ++r)
            EXPECT_GE (slot.rings[r].length, r == 4 ? 1 : 64);
    // At a rate of 0 the 25 ms part counts as one sample, so each ring has 1 + 8 = 9.
    EXPECT_EQ (p->noteFxStorage.size(), 512u * 4u * 9u);

    p->prepareToPlay (48000.0, 512);
    EXPECT_EQ (p->noteFxStorage.size(), 2473984u); // 512 voices x 4 x 1208
}

TEST (PrepareSizes, AMonoMainOutputPreparesOneChannelLanes)
{
    auto p = makeProcessor();
    auto layout = p->getBusesLayout();
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (p->setBusesLayout (layout));
    // Lanes, external input and limiter take the width of the main output when they are prepared,
    // so the layout has to be set first. The aux buses stay stereo.
    p->prepareToPlay (48000.0, 256);
    expectSize (p->laneBuffers[0], 1, 256, "laneBuffers");
    expectSize (p->externalInput, 1, 256, "externalInput");
    expectSize (p->limiter.delay, 1, 111, "limiter delay");
    expectSize (p->auxBuses[0], 2, 256, "auxBuses");
}

//==============================================================================
TEST (PrepareRepeat, TheSameValuesChangeNothingAndCutNoNote)
{
    auto p = makeProcessor();
    LatencyListener listener;
    p->addListener (&listener);

    p->prepareToPlay (48000.0, 512);
    EXPECT_EQ (listener.latencyChanges, 1);

    p->synth.noteOn (1, 60, 0.9f);
    ASSERT_EQ (p->synth.countActiveVoices(), 1);
    setNormalised (*p, "cutoff", 0.3f);
    p->setMacroName (0, "Bright");
    // Holds the parameter and the macro name set above, so the later comparisons show that
    // preparing does not touch the sound.
    const auto before = p->capturePatchXml();

    p->prepareToPlay (48000.0, 512);
    EXPECT_EQ (listener.latencyChanges, 1); // not told again
    EXPECT_EQ (p->synth.countActiveVoices(), 1);
    EXPECT_EQ (p->capturePatchXml(), before);

    // A new block size alone keeps the note too; a new rate stops it at once.
    p->prepareToPlay (48000.0, 128);
    EXPECT_EQ (p->synth.countActiveVoices(), 1);
    p->prepareToPlay (96000.0, 128);
    EXPECT_EQ (p->synth.countActiveVoices(), 0);
    // The move to 96 kHz takes the latency from 111 to 207, the second real change. The new block
    // size before it left the latency alone and was not reported.
    EXPECT_EQ (listener.latencyChanges, 2);
    EXPECT_EQ (p->capturePatchXml(), before);

    // The listener is declared after the processor and so destroyed before it, and must not stay
    // registered.
    p->removeListener (&listener);
}

TEST (PrepareRepeat, SmoothersStartAtTheirTargets)
{
    auto p = makeProcessor();
    setNormalised (*p, "voice-gain", 0.5f);
    setNormalised (*p, "level", 0.6f);
    // Comes after the two settings, so the smoothers have to jump to the new targets instead of
    // gliding there from older values.
    p->prepareToPlay (48000.0, 512);

    EXPECT_FALSE (p->outputGain.isSmoothing());
    // A voice-gain of 0.5 comes out as 12 dB, a factor of about 3.98. The master level is the
    // square of its setting: 0.6 gives 0.36.
    EXPECT_NEAR (p->outputGain.getCurrentValue(), std::pow (10.0f, 12.0f / 20.0f), 1.0e-4f);
    EXPECT_NEAR (p->masterLevel.getCurrentValue(), 0.36f, 1.0e-4f);
    EXPECT_FLOAT_EQ (p->trimGain.getCurrentValue(), 1.0f);

    // The smoothing takes 20 ms worth of steps.
    p->outputGain.setTargetValue (1.0f);
    // 20 ms at 48 kHz are 960 steps, so the ramp is still running after 959 and ends with the next
    // one.
    p->outputGain.skip (959);
    EXPECT_TRUE (p->outputGain.isSmoothing());
    p->outputGain.skip (1);
    EXPECT_FALSE (p->outputGain.isSmoothing());
}

//==============================================================================
TEST (PrepareLog, WritesItsLinesAndOneEventWithExactlyThreeKeys)
{
    const ScopedLogging logging (juce::String ("yes"));
    auto p = makeProcessor();
    p->prepareToPlay (48000.0, 512);
    // The fractional rate shows that the log keeps decimals where there are some, while 48000 is
    // written without any.
    p->prepareToPlay (44100.5, 64);

    const auto lines = ScopedLogging::lines();
    EXPECT_GE (lines.indexOf ("prepareToPlay: sampleRate=48000 samplesPerBlock=512"), 0);
    EXPECT_GE (lines.indexOf ("prepareToPlay: sampleRate=44100.5 samplesPerBlock=64"), 0);
    // 2473984 floats of 4 bytes are 9895936 bytes, which is 9.4 when a megabyte is counted as
    // 1048576 bytes.
    EXPECT_GE (lines.indexOf ("note fx lines: 9.4 MB"), 0);

    int events = 0;
    for (const auto& line : lines)
    {
        if (! line.startsWith ("{"))
            continue;
        const auto parsed = juce::JSON::parse (line);
        auto* object = parsed.getDynamicObject();
        ASSERT_NE (object, nullptr) << line;
        const auto& properties = object->getProperties();
        // Applies to each JSON line in the log, not just to the prepare events.
        ASSERT_EQ (properties.size(), 3) << line;
        EXPECT_EQ (properties.getName (0).toString(), "t");
        EXPECT_EQ (properties.getName (1).toString(), "event");
        EXPECT_EQ (properties.getName (2).toString(), "data");
        // The second preparation used blocks of 64, so a single event is left to count.
        if (parsed["event"] == juce::var ("prepare") && (int) parsed["data"]["samplesPerBlock"] == 512)
        {
            ++events;
            EXPECT_DOUBLE_EQ ((double) parsed["data"]["sampleRate"], 48000.0);
            // The time is too large for an int, hence the 64-bit cast on both sides.
            EXPECT_GT ((juce::int64) parsed["t"], (juce::int64) 1600000000000);
        }
    }
    EXPECT_EQ (events, 1);
}
} // namespace
