// REVERB and CONV on their lanes: the synthesised impulses, their requests,
// rebuilds and hand-over to the engines in real time and offline, the idle
// rest after silence, and the reverb lock, which the audio thread never waits
// for longer than a block.

#include "tests/engine/effects/BusTestSupport.h"

#include "engine/effects/FxSlotState.h"
#include "engine/effects/ReverbImpulse.h"
#include "support/HeldOnAnotherThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace brevalon;
using test::BusRig;
using test::EffectSetting;
namespace bus = test::bus;

const std::vector<EffectSetting> fullConvolution (float size, float damping = 0.5f)
{
    return { { "convolution-size", size }, { "convolution-damp", damping }, { "convolution-mix", 1.0f },
             { "convolution-pre", 0.0f }, { "convolution-width", 0.5f } };
}

// A CONV slot on the series lane, in real time: the audio thread asks for its
// impulse and the message thread builds it.
void buildConvolution (BusRig& rig, float size)
{
    rig.put (0, bus::convolution, bus::series, fullConvolution (size));
    rig.run (test::silence (rig.block));
    rig.p().handleAsyncUpdate();
}

// Holds the reverb lock on another thread until stopped.
struct ReverbLockHolder : test::HeldOnAnotherThread
{
    explicit ReverbLockHolder (std::mutex& m)
        : HeldOnAnotherThread ([&m] (auto waitUntilStopped)
          {
              const std::lock_guard<std::mutex> held (m);
              waitUntilStopped();
          })
    {
    }
};

// Runs quiet blocks until the slot's engine runs an impulse of `length`
// samples (its background thread prepares it), at most 20 s. (A silent slot
// would rest and leave the new impulse waiting until it wakes.)
bool waitForImpulse (BusRig& rig, int slot, int length)
{
    const auto quiet = test::noise (1.0e-3f, rig.block);
    for (int i = 0; i < 20000; ++i)
    {
        rig.run (quiet);
        if (rig.p().convolutions[(size_t) slot]->getCurrentIRSize() == length)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return false;
}

TEST (ConvolutionImpulse, EverySizeGivesItsLengthPreDelayFadeAndDecay)
{
    for (int step = 0; step <= 48; ++step)
    {
        const float size = (float) step / 48.0f;
        SCOPED_TRACE (size);
        juce::AudioBuffer<float> impulse;
        reverbir::synthesiseImpulse (impulse, size, 0.5f, 48000.0);
        const int length = (int) std::max (64.0, std::ceil (0.15 * std::pow (40.0, (double) size) * 48000.0));
        ASSERT_EQ (impulse.getNumChannels(), 2);
        ASSERT_EQ (impulse.getNumSamples(), length);
        ASSERT_TRUE (test::allFinite (impulse));
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ (impulse.getMagnitude (c, 0, 384), 0.0f); // 8 ms before the first sample
            EXPECT_GT (impulse.getMagnitude (c, 384, 480), 0.01f);
            EXPECT_EQ (impulse.getSample (c, length - 1), 0.0f); // the fade ends at 0
            EXPECT_LE (impulse.getMagnitude (c, 0, length), 1.0f);
            // Far down by the end of the tail.
            EXPECT_LT (test::rms (impulse, c, length - length / 8, length / 8), 1.0e-2 * test::rms (impulse, c, 384, length / 8));
        }
        EXPECT_NE (impulse.getSample (0, 500), impulse.getSample (1, 500)); // the noise runs on into channel 1
    }
    juce::AudioBuffer<float> shortest, longest, slow;
    reverbir::synthesiseImpulse (shortest, 0.0f, 0.0f, 48000.0);
    reverbir::synthesiseImpulse (longest, 1.0f, 0.0f, 48000.0);
    EXPECT_EQ (shortest.getNumSamples(), 7200);
    EXPECT_EQ (longest.getNumSamples(), 288000);
    // A very low rate keeps the shortest length and a fade of 2 samples.
    reverbir::synthesiseImpulse (slow, 0.0f, 0.0f, 100.0);
    EXPECT_EQ (slow.getNumSamples(), 64);
    EXPECT_EQ (slow.getSample (0, 63), 0.0f);
    EXPECT_NE (slow.getSample (0, 62), 0.0f);
}

TEST (ConvolutionImpulse, DampingDarkensTheTailAndEqualRequestsGiveEqualImpulses)
{
    juce::AudioBuffer<float> bright, dark, again;
    reverbir::synthesiseImpulse (bright, 0.5f, 0.0f, 48000.0);
    reverbir::synthesiseImpulse (dark, 0.5f, 1.0f, 48000.0);
    reverbir::synthesiseImpulse (again, 0.5f, 1.0f, 48000.0);
    EXPECT_EQ (test::largestDifference (dark, again, 0, dark.getNumSamples()), 0.0f);

    // High-frequency share of the second half: the sample-to-sample difference
    // against the level.
    const auto brightness = [] (const juce::AudioBuffer<float>& b)
    {
        const int from = b.getNumSamples() / 2;
        double change = 0.0, level = 0.0;
        for (int k = from + 1; k < b.getNumSamples(); ++k)
        {
            const double d = b.getSample (0, k) - b.getSample (0, k - 1);
            change += d * d;
            level += (double) b.getSample (0, k) * b.getSample (0, k);
        }
        return change / level;
    };
    EXPECT_GT (brightness (bright), 4.0 * brightness (dark));
    EXPECT_EQ (reverbir::quantise (0.5f + 0.4f / 96.0f), 0.5f);
    EXPECT_EQ (reverbir::quantise (2.0f), 1.0f);
    EXPECT_EQ (reverbir::quantise (std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST (ConvolutionImpulse, NoImpulseIsBuiltBeforeTheFirstPreparation)
{
    auto processor = test::makeProcessor();
    auto& p = *processor;
    p.impulseRebuildPending.store (true);
    p.handleAsyncUpdate();
    for (int s = 0; s < 6; ++s)
    {
        EXPECT_FALSE (p.rebuildConvolutionImpulse (s));
        EXPECT_FALSE (p.impulseCaches.handovers[(size_t) s].waiting());
        EXPECT_EQ (p.impulseCaches.builtSize[(size_t) s].load(), -1.0f);
    }
}

TEST (ConvolutionImpulse, ARequestIsBuiltOnTheMessageThreadAndLoadedByTheAudioThread)
{
    BusRig rig;
    auto& p = rig.p();
    for (const float size : { 1.0f, 0.3f, 0.0f })
    {
        SCOPED_TRACE (size);
        rig.put (0, bus::convolution, bus::series, fullConvolution (size));
        rig.run (test::silence (rig.block));
        // The audio thread only asked.
        EXPECT_EQ (p.impulseCaches.requestedSize[0].load(), reverbir::quantise (size));
        EXPECT_TRUE (p.impulseRebuildPending.load());
        EXPECT_FALSE (p.impulseCaches.handovers[0].waiting());

        p.handleAsyncUpdate();
        EXPECT_FALSE (p.impulseRebuildPending.load());
        EXPECT_TRUE (p.impulseCaches.handovers[0].waiting());
        // The same values again are recognised as built.
        EXPECT_FALSE (p.rebuildConvolutionImpulse (0));

        const int length = reverbir::impulseLength (reverbir::quantise (size), rig.rate);
        ASSERT_TRUE (waitForImpulse (rig, 0, length));
        EXPECT_FALSE (p.impulseCaches.handovers[0].waiting());
    }

    // After a rest, a click through the full mix comes out as the impulse, 8 ms later.
    rig.run (test::silence (48000));
    ASSERT_TRUE (p.fxSlots[0].idle);
    const auto result = rig.run (test::click (4096));
    EXPECT_LT (test::peakMagnitude (result.out, 0, 384), 1.0e-6f);
    EXPECT_GT (test::peakMagnitude (result.out, 384, 1024), 1.0e-3f);

    // A move of less than half a step asks for nothing.
    p.impulseRebuildPending.store (false);
    rig.set (0, "convolution-size", 0.4f / 96.0f);
    rig.run (test::silence (rig.block));
    EXPECT_FALSE (p.impulseRebuildPending.load());
}

TEST (ConvolutionImpulse, TheMessageThreadStartsTheRebuildOnItsOwn)
{
    BusRig rig;
    auto& p = rig.p();
    rig.put (0, bus::convolution, bus::series, fullConvolution (0.4f));
    rig.run (test::silence (rig.block));
    ASSERT_TRUE (p.impulseRebuildPending.load());
    // Its poll sees the audio thread's flag and runs the asynchronous update.
    for (int i = 0; i < 200 && ! p.impulseCaches.handovers[0].waiting(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_TRUE (p.impulseCaches.handovers[0].waiting());
    EXPECT_FALSE (p.impulseRebuildPending.load());
}

TEST (ConvolutionImpulse, OfflineTheNewImpulseIsInstalledBeforeTheBlockGoesOn)
{
    BusRig rig;
    auto& p = rig.p();
    p.setNonRealtime (true);
    rig.put (0, bus::convolution, bus::series, fullConvolution (0.25f));
    const auto result = rig.run (test::click (rig.block));
    EXPECT_EQ (p.convolutions[0]->getCurrentIRSize(), reverbir::impulseLength (0.25f, rig.rate));
    EXPECT_EQ (p.impulseCaches.builtSize[0].load(), 0.25f);
    EXPECT_FALSE (p.impulseRebuildPending.load());
    // The block already sounds through the new impulse.
    EXPECT_LT (test::peakMagnitude (result.out, 0, 384), 1.0e-6f);
    EXPECT_GT (test::peakMagnitude (result.out, 384, 128), 1.0e-3f);
}

TEST (ConvolutionImpulse, ChangingTheSizeNeverBlocksTheAudioThread)
{
    BusRig rig;
    auto& p = rig.p();
    buildConvolution (rig, 0.25f);

    {
        ReverbLockHolder holder (p.reverbMutex);
        // In real time a new size is only a request.
        rig.set (0, "convolution-size", 0.75f);
        auto realtime = std::async (std::launch::async, [&] { rig.run (test::silence (rig.block)); });
        ASSERT_EQ (realtime.wait_for (std::chrono::seconds (10)), std::future_status::ready);
        EXPECT_TRUE (p.impulseRebuildPending.load());

        // Offline it waits for the lock no longer than the block lasts, and
        // tries again with the next block.
        p.setNonRealtime (true);
        const auto started = std::chrono::steady_clock::now();
        auto offline = std::async (std::launch::async, [&] { rig.run (test::silence (rig.block)); });
        ASSERT_EQ (offline.wait_for (std::chrono::seconds (10)), std::future_status::ready);
        EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::milliseconds (500));
        EXPECT_EQ (p.impulseCaches.builtSize[0].load(), 0.25f);
    }
    rig.run (test::silence (rig.block));
    EXPECT_EQ (p.impulseCaches.builtSize[0].load(), 0.75f);
    EXPECT_EQ (p.convolutions[0]->getCurrentIRSize(), reverbir::impulseLength (0.75f, rig.rate));
}

TEST (ConvolutionImpulse, PreparingAgainDropsAnImpulseBuiltForTheOldRate)
{
    BusRig rig;
    auto& p = rig.p();
    buildConvolution (rig, 0.5f);
    ASSERT_TRUE (p.impulseCaches.handovers[0].waiting());
    p.prepareToPlay (96000.0, 512);
    EXPECT_FALSE (p.impulseCaches.handovers[0].waiting());
    EXPECT_EQ (p.impulseCaches.requestedSize[0].load(), -1.0f);
}

//==============================================================================
// A slot reverb is settled at preparation without running it: what it then
// plays is, bit for bit, what a reverb played after being run on silence
// until its smoothing settled and cleared, whatever it played before and at
// every rate (mono and stereo).
TEST (FxBusReverb, ASettledReverbPlaysAsOneRunOnSilenceUntilSettled)
{
    juce::Reverb::Parameters before, neutral, after;
    before.roomSize = 0.9f;
    before.damping = 0.2f;
    before.wetLevel = 0.8f;
    before.dryLevel = 0.1f;
    before.width = 0.3f;
    neutral.roomSize = 0.5f;
    neutral.damping = 0.5f;
    neutral.wetLevel = 0.0f;
    neutral.dryLevel = 0.5f;
    neutral.width = 1.0f;
    after.roomSize = 0.7f;
    after.damping = 0.4f;
    after.wetLevel = 0.6f;
    after.dryLevel = 0.3f;
    after.width = 0.6f;

    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (testing::Message() << rate << " Hz");
        juce::Random noise (7);
        juce::AudioBuffer<float> history (2, 2048), input (2, 1500);
        for (auto* buffer : { &history, &input })
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer->getNumSamples(); ++i)
                    buffer->setSample (c, i, noise.nextFloat() * 2.0f - 1.0f);

        juce::Reverb ran, settled;
        for (auto* reverb : { &ran, &settled })
        {
            reverb->setSampleRate (rate);
            reverb->setParameters (before);
            auto played = history;
            reverb->processStereo (played.getWritePointer (0), played.getWritePointer (1), played.getNumSamples());
        }

        // Run on silence for a tenth of a second, in blocks, then cleared.
        ran.setParameters (neutral);
        juce::AudioBuffer<float> silence (2, 512);
        for (int done = 0; done < (int) (rate * 0.1); done += silence.getNumSamples())
        {
            silence.clear();
            ran.processStereo (silence.getWritePointer (0), silence.getWritePointer (1), silence.getNumSamples());
        }
        ran.reset();
        brevalon::settleReverb (settled, neutral, rate);

        for (auto* reverb : { &ran, &settled })
            reverb->setParameters (after);
        auto fromRan = input, fromSettled = input;
        ran.processStereo (fromRan.getWritePointer (0), fromRan.getWritePointer (1), fromRan.getNumSamples());
        settled.processStereo (fromSettled.getWritePointer (0), fromSettled.getWritePointer (1), fromSettled.getNumSamples());
        auto monoRan = input, monoSettled = input;
        ran.processMono (monoRan.getWritePointer (0), monoRan.getNumSamples());
        settled.processMono (monoSettled.getWritePointer (0), monoSettled.getNumSamples());
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (std::memcmp (fromRan.getReadPointer (c), fromSettled.getReadPointer (c),
                                    sizeof (float) * (size_t) input.getNumSamples()),
                       0)
                << "channel " << c;
        EXPECT_EQ (std::memcmp (monoRan.getReadPointer (0), monoSettled.getReadPointer (0),
                                sizeof (float) * (size_t) input.getNumSamples()),
                   0);
    }
}

TEST (FxBusReverb, AReverbRingsOnRestsAfterSilenceAndStartsAgainCleared)
{
    BusRig rig;
    auto& slot = rig.p().fxSlots[0];
    rig.put (0, bus::reverb, bus::laneA, { { "reverb-size", 0.8f }, { "reverb-mix", 1.0f }, { "reverb-damp", 0.3f },
                                           { "reverb-pre", 0.0f }, { "reverb-width", 0.5f } });
    const auto hit = rig.run (test::click (48000));
    EXPECT_GT (test::rms (hit.feeds[1], 0, 4800, 9600), 1.0e-4);
    EXPECT_TRUE (test::allFinite (hit.feeds[1]));

    // After its input and output have been silent for half a second it rests,
    // passing its lane on.
    for (int b = 0; b < 2000 && ! slot.idle; ++b)
        rig.run (test::silence (rig.block));
    ASSERT_TRUE (slot.idle);
    const auto rest = rig.run (test::silence (rig.block));
    EXPECT_EQ (test::peakMagnitude (rest.feeds[1]), 0.0f);

    // Sound wakes it, cleared.
    rig.run (test::noise (0.3f, rig.block));
    EXPECT_FALSE (slot.idle);

    // Switched off, it rests at once.
    rig.setOn (0, false);
    rig.run (test::noise (0.3f, rig.block));
    EXPECT_TRUE (slot.idle);
}

TEST (FxBusReverb, ThePreDelayHoldsTheWetSignalBack)
{
    BusRig rig;
    rig.put (0, bus::reverb, bus::series, { { "reverb-size", 0.5f }, { "reverb-mix", 1.0f }, { "reverb-pre", 1.0f } });
    const auto result = rig.run (test::click (24000));
    EXPECT_EQ (test::peakMagnitude (result.out, 0, 12000), 0.0f); // 250 ms
    EXPECT_GT (test::peakMagnitude (result.out, 12000, 12000), 1.0e-4f);
}

TEST (FxBusReverb, AReverbThatMeetsANumberThatIsNotFiniteStartsAgain)
{
    BusRig rig;
    rig.put (0, bus::reverb, bus::laneA, { { "reverb-size", 0.9f }, { "reverb-mix", 0.5f } });
    rig.put (1, bus::convolution, bus::laneB, fullConvolution (0.1f));
    rig.p().setNonRealtime (true);
    rig.run (test::noise (0.5f, 4096));
    auto faulty = test::noise (0.5f, 512);
    faulty.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    rig.run (faulty);
    const auto after = rig.run (test::noise (0.5f, 8192));
    for (const auto& feed : after.feeds)
        EXPECT_TRUE (test::allFinite (feed));
    EXPECT_TRUE (test::allFinite (after.out));
    EXPECT_GT (test::peakMagnitude (after.feeds[1]), 0.0f);
    EXPECT_GT (test::peakMagnitude (after.feeds[2]), 0.0f);
}
} // namespace
