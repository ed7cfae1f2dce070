// The audio callback as a whole: notes sound through the voices with no
// number that is not finite at any rate and block size, the output gain and
// master level ramps, the master-filter route check, the auxiliary buses that
// stay aligned with the latency, blocks longer than the prepared one, and a
// block in which another thread holds the synthesiser.

#include "tests/engine/processor/CallbackTestSupport.h"

#include "engine/modulation/Graph.h"
#include "engine/voice/BrevalonVoice.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{
using namespace brevalon;
using brevalon::test::CallbackRig;
using brevalon::test::noteOff;
using brevalon::test::noteOn;

// Takes the largest absolute sample over all channels, as this overload of getMagnitude scans each
// of them. An empty buffer counts as silence, 0.
float peakOf (const juce::AudioBuffer<float>& b)
{
    return b.getNumSamples() > 0 ? b.getMagnitude (0, b.getNumSamples()) : 0.0f;
}

TEST (CallbackSound, AChordSoundsAtEveryRateAndBlockSizeWithNothingNotFinite)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (int block : { 1, 7, 64, 333, 512, 4096 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (block));
            CallbackRig rig (rate, block);
            // 50 ms of audio: 2205 samples at 44.1 kHz, 9600 at 192 kHz. The loop rounds up to
            // whole blocks, so 4096-sample blocks at 44.1 kHz need just one pass, while blocks of
            // 1 need 2205.
            const int total = (int) (rate * 0.05);
            float peak = 0.0f;
            bool finite = true;
            for (int done = 0; done < total; done += block)
            {
                // The notes go in with the first block only; sending them again would retrigger
                // the chord. The reference is to the rig's own buffer, which the next render
                // overwrites, so both checks are taken inside the loop.
                const auto& out = done == 0 ? rig.render ({ noteOn (0, 60), noteOn (0, 64), noteOn (0, 67) }) : rig.render();
                finite = finite && brevalon::test::allFinite (out);
                peak = std::max (peak, peakOf (out));
            }
            EXPECT_TRUE (finite);
            // An all-zero output would pass the finite check, so the peak has to show that the
            // voices really sounded.
            EXPECT_GT (peak, 0.001f);
        }
    }
}
} // namespace

namespace
{
// The main output of a fresh processor playing a chord from sample 0 whose
// keys are released at `release`, rendered in blocks of `block` samples.
std::vector<float> renderChord (int block, int total, int release, const std::function<void (CallbackRig&)>& setUp = {})
{
    CallbackRig rig (48000.0, block);
    if (setUp)
        setUp (rig);
    std::vector<float> left;
    left.reserve ((size_t) total);
    for (int start = 0; start < total; start += block)
    {
        std::vector<brevalon::test::ScriptEvent> events;
        if (start == 0)
            events = { noteOn (0, 60), noteOn (0, 64), noteOn (0, 67) };
        // The half-open range puts the release in exactly one block, and the subtraction makes its
        // offset relative to that block. With blocks of 333 the release at 5000 falls in the block
        // starting at 4995, at offset 5.
        if (release >= start && release < start + block)
            for (int note : { 60, 64, 67 })
                events.push_back (noteOff (release - start, note));
        const auto& out = rig.render (events);
        // The last block usually runs past the total, and its surplus is dropped: 512-sample
        // blocks end with one starting at 8704, of which 296 samples are kept. All block sizes
        // thus return vectors of the same length.
        for (int i = 0; i < block && start + i < total; ++i)
            left.push_back (out.getSample (0, i));
    }
    return left;
}

TEST (CallbackInvariance, TheSameNotesGiveTheSameSamplesWhateverTheBlockSize)
{
    const int total = 9000, release = 5000;
    const auto reference = renderChord (512, total, release);
    for (int block : { 1, 7, 64, 333, 4096 })
    {
        SCOPED_TRACE (block);
        const auto other = renderChord (block, total, release);
        ASSERT_EQ (other.size(), reference.size());
        // Keeps the index of the first sample that is off by more than 1e-6, with -1 meaning none.
        // On failure the index tells which block or event boundary to look at, and the worst
        // difference tells how serious it is.
        int firstDifference = -1;
        float worst = 0.0f;
        for (size_t i = 0; i < reference.size(); ++i)
        {
            const float d = std::abs (other[i] - reference[i]);
            if (d > 1.0e-6f && firstDifference < 0)
                firstDifference = (int) i;
            worst = std::max (worst, d);
        }
        EXPECT_EQ (firstDifference, -1) << "worst " << worst;
    }
}
} // namespace

namespace
{
// Plays a chord and renders until it sounds.
void playChord (CallbackRig& rig)
{
    rig.render ({ noteOn (0, 60), noteOn (0, 64), noteOn (0, 67) });
    // Four more blocks give the attack time to rise. The rig's buffer is left holding the fifth
    // block, which is the one the callers measure.
    for (int b = 0; b < 4; ++b)
        rig.render();
}

TEST (CallbackGain, VoiceGainAtZeroIsExactlyUnityAndAtOneRampsTo24Decibels)
{
    // 480 samples are 10 ms at 48 kHz, half of the 20 ms smoothing time, so one block ends in the
    // middle of a ramp and two blocks end it.
    CallbackRig rig (48000.0, 480);
    rig.set ("voice-gain", 0.0f);
    rig.render();
    EXPECT_EQ (rig.p().outputGain.getCurrentValue(), 1.0f);
    EXPECT_FALSE (rig.p().outputGain.isSmoothing());

    rig.set ("voice-gain", 1.0f);
    rig.render();
    // After 480 of 960 samples the gain must lie strictly between 1 and the target of about 15.85,
    // which is 24 dB as a factor. A gain that jumped, or had not yet moved, would fail one of the
    // two bounds.
    const float halfway = rig.p().outputGain.getCurrentValue();
    EXPECT_GT (halfway, 1.0f);
    EXPECT_LT (halfway, std::pow (10.0f, 24.0f / 20.0f));
    rig.render(); // 960 samples: the 20 ms smoothing time
    EXPECT_NEAR (rig.p().outputGain.getCurrentValue(), std::pow (10.0f, 24.0f / 20.0f), 1e-3f);
}

TEST (CallbackGain, TheMasterLevelScalesTheOutputByItsSquare)
{
    // Each level gets a fresh rig, so the chord starts from the same state and the measured peaks
    // differ only through the level.
    const auto peakAt = [] (float level)
    {
        CallbackRig rig (48000.0, 512);
        rig.set ("level", level);
        rig.p().prepareToPlay (48000.0, 512); // the level is taken at once
        playChord (rig);
        return rig.buffer.getMagnitude (0, 512);
    };
    const float full = peakAt (1.0f);
    ASSERT_GT (full, 0.0f);
    // Half the level squared is 0.25. Dividing by the peak at full level removes the loudness of
    // the chord itself from the check.
    EXPECT_NEAR (peakAt (0.5f) / full, 0.25f, 1e-4f);
    EXPECT_EQ (peakAt (0.0f), 0.0f);
}

TEST (CallbackRoutes, WithoutARouteFromTheMasterFilterToTheOutputOnlyTheDirectOutputSounds)
{
    for (bool direct : { false, true })
    {
        SCOPED_TRACE (direct);
        CallbackRig rig (48000.0, 512);
        for (const char* id : { "route-osc1-f1", "route-osc1-f2", "route-osc1-f3" }) // osc1 bypasses the filters
            rig.set (id, 0.0f);
        Graph graph;
        graph.add (Graph::osc1, Graph::masterFilter, 1.0f);
        if (direct)
            graph.add (Graph::osc1, Graph::output, 1.0f);
        rig.p().publishPatchGraph (graph);
        playChord (rig);
        EXPECT_GT (rig.p().voiceLanes[3].getMagnitude (0, 512), 0.0f); // the master filter bus has sound
        // The comparison works both ways: silence is required without the direct route and sound
        // with it. The bus check before it shows that the silence does not come from voices that
        // failed to play.
        EXPECT_EQ (rig.buffer.getMagnitude (0, 512) > 0.0f, direct);
    }
}

TEST (CallbackRoutes, TheFinishedOutputIsCopiedForTheVoicesReturns)
{
    CallbackRig rig (48000.0, 256);
    playChord (rig);
    const auto& finished = rig.p().voiceLanes[2];
    // Every 37th sample of both channels is compared, 0 to 222, and exactly, because a copy must
    // not alter the values.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; i += 37)
            EXPECT_EQ (finished.getSample (c, i), rig.buffer.getSample (c, i));
}

TEST (CallbackEffects, AfterAFinishedTailSilenceSkipsTheEffectsAndClearsTheLanes)
{
    CallbackRig rig (48000.0, 256);
    auto& p = rig.p();
    rig.render();
    EXPECT_TRUE (p.isFxInputSilent (rig.buffer, 256));
    p.voiceLanes[4].setSample (0, 3, 0.5f); // the direct output is not examined
    EXPECT_TRUE (p.isFxInputSilent (rig.buffer, 256));
    // Even a sample as small as 1e-8 counts as input here.
    p.voiceLanes[5].setSample (1, 3, 1.0e-8f);
    EXPECT_FALSE (p.isFxInputSilent (rig.buffer, 256));

    // Sets the finished state by hand instead of waiting for a tail to die away. The lane sample
    // and the meter value planted next are stale data, so finding both at zero after the render
    // shows that the skipped block clears them.
    p.masterCaches.tailFinished = true;
    p.voiceLanes[0].setSample (0, 0, 0.5f);
    p.meters.levels[10].store (0.7f);
    rig.render();
    EXPECT_TRUE (p.masterCaches.tailFinished);
    EXPECT_EQ (p.voiceLanes[0].getMagnitude (0, 256), 0.0f);
    EXPECT_EQ (p.meters.levels[10].load(), 0.0f);

    // The first block with sound runs the effects again.
    rig.render ({ noteOn (0, 60) });
    rig.render();
    EXPECT_FALSE (p.masterCaches.tailFinished);
}

//==============================================================================
// A processor with "Bus A" enabled; the host buffer holds the main output's
// two channels, then Bus A's two ("Dry" is disabled and has none).
struct BusRig
{
    explicit BusRig (int block) : p (brevalon::test::makeProcessor())
    {
        auto layout = p->getBusesLayout();
        // Output bus 2 is Bus A, after the main output and Dry. The layout has to be set before
        // the processor is prepared and before the host buffer is sized, since the channel count
        // of 4 follows from it.
        layout.outputBuses.getReference (2) = juce::AudioChannelSet::stereo();
        EXPECT_TRUE (p->setBusesLayout (layout));
        p->prepareToPlay (48000.0, block);
        host.setSize (p->getTotalNumOutputChannels(), block);
    }

    std::unique_ptr<BrevalonProcessor> p;
    juce::AudioBuffer<float> host;
};

TEST (CallbackAuxBuses, AClickOnBusAArrives111SamplesLaterAt48kHzAlsoAcross64SampleBlocks)
{
    for (int block : { 64, 512, 1 })
    {
        SCOPED_TRACE (block);
        BusRig rig (block);
        ASSERT_EQ (rig.p->getLatencySamples(), 111);
        ASSERT_EQ (rig.host.getNumChannels(), 4);
        std::vector<float> busA;
        // The click leaves in a later call than it entered for the small blocks: with 64 samples
        // it comes out at index 47 of the second block, as 64 + 47 = 111. The delay must therefore
        // keep its contents from call to call.
        for (int start = 0; start < 512; start += block)
        {
            rig.host.clear();
            // The test plays the part of the voices here and empties the buses before each block,
            // so the click is fed in once only.
            for (auto& bus : rig.p->auxBuses)
                bus.clear();
            if (start == 0)
                for (int c = 0; c < 2; ++c)
                    rig.p->auxBuses[1].setSample (c, 0, 1.0f);
            rig.p->delayAndCopyAuxBuses (rig.host, block);
            for (int i = 0; i < block; ++i)
            {
                busA.push_back (rig.host.getSample (2, i));
                EXPECT_EQ (rig.host.getSample (3, i), rig.host.getSample (2, i));
                EXPECT_EQ (rig.host.getSample (0, i), 0.0f); // the main output is not touched
            }
        }
        // Exact equality at each sample means a delay of whole samples at unity gain, with nothing
        // smeared onto the neighbours of sample 111.
        for (size_t i = 0; i < busA.size(); ++i)
            ASSERT_EQ (busA[i], i == 111 ? 1.0f : 0.0f) << i;
    }
}

TEST (CallbackAuxBuses, TheCallbackFillsTheEnabledBusesAndLeavesTheMainOutputToTheVoices)
{
    BusRig rig (256);
    rig.p->setNonRealtime (true);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    float main = 0.0f;
    for (int b = 0; b < 4; ++b)
    {
        for (int c = 0; c < rig.host.getNumChannels(); ++c)
            rig.host.clear (c, 0, 256);
        rig.host.setSample (2, 5, 0.9f); // whatever the host left in Bus A
        rig.p->processBlock (rig.host, midi);
        // The note-on belongs to the first block only, and the same MIDI buffer is passed again
        // each time.
        midi.clear();
        main = std::max (main, rig.host.getMagnitude (0, 0, 256));
        EXPECT_EQ (rig.host.getMagnitude (2, 0, 256), 0.0f); // no bus signal yet: zeros
        EXPECT_EQ (rig.host.getMagnitude (3, 0, 256), 0.0f);
    }
    EXPECT_GT (main, 0.0f);
}

//==============================================================================
TEST (CallbackBlocks, ABlockLongerThanThePreparedOneIsRenderedInPreparedSlices)
{
    const auto render = [] (int prepared, const std::vector<int>& blocks)
    {
        CallbackRig rig (48000.0, prepared);
        std::vector<float> out;
        int start = 0;
        for (int n : blocks)
        {
            std::vector<brevalon::test::ScriptEvent> events;
            // The notes stand at absolute samples and are turned into offsets within the current
            // block. In the second block of 500, the note at 700 has offset 200, which is 8
            // samples into the fourth slice of 64, so slicing must shift the event times too.
            for (const auto& [at, note] : { std::pair { 0, 60 }, std::pair { 150, 64 }, std::pair { 700, 67 } })
                if (at >= start && at < start + n)
                    events.push_back (noteOn (at - start, note));
            const auto& b = rig.render (events, n);
            EXPECT_TRUE (brevalon::test::allFinite (b));
            for (int i = 0; i < n; ++i)
                out.push_back (b.getSample (1, i));
            start += n;
        }
        return out;
    };
    // Both lists add up to 1024 samples. A block of 500 splits into seven slices of 64 and one of
    // 52, so the slice edges of the two runs do not line up, yet the samples must agree.
    const auto sliced = render (64, { 500, 500, 24 });
    const auto plain = render (64, std::vector<int> (16, 64));
    ASSERT_EQ (sliced.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i)
        ASSERT_NEAR (sliced[i], plain[i], 1e-6f) << i;
    EXPECT_GT (*std::max_element (plain.begin(), plain.end()), 0.0f);
}

//==============================================================================
TEST (CallbackDisplay, TheDisplayAndScopeRunOnlyWhileAnEditorIsOpen)
{
    CallbackRig rig (48000.0, 512);
    auto& p = rig.p();
    playChord (rig);
    float scope[8192];
    // The chord has already played, but with the editor closed no samples were gathered for the
    // scope.
    EXPECT_EQ (p.readScopeSamples (scope, 8192), 0);
    EXPECT_EQ (p.display.countdown, 0);
    EXPECT_EQ (p.display.count.load(), 0);
    // Before its first refresh the display shows every envelope at rest.
    for (size_t k = 0; k < (size_t) brevalon::voiceEnvelopeCount; ++k)
    {
        EXPECT_EQ (p.display.envelopes[0][k].load(), -1.0f) << k;
        EXPECT_EQ (p.display.envelopes[2][k].load(), -1.0f) << k;
        EXPECT_EQ (p.display.envelopes[4][k].load(), -1.0f) << k;
    }

    p.editorOpen.store (true);
    rig.render();
    EXPECT_EQ (p.display.countdown, 1600); // refreshed at once, then every 1600 samples at 48 kHz
    EXPECT_EQ (p.display.count.load(), 3);
    // Exactly one block is there to read: the one rendered since the editor opened, and none of
    // the earlier ones.
    EXPECT_EQ (p.readScopeSamples (scope, 8192), 512);
    // Each block takes 512 from the countdown. The last one finds only 64 left, so it refreshes
    // the display and starts again from the full 1600 without carrying over the 448 samples by
    // which it overshot.
    for (int expected : { 1088, 576, 64, 1600 })
    {
        rig.render();
        EXPECT_EQ (p.display.countdown, expected);
    }
    // The peaks and the envelope playheads of the playing voices are there.
    EXPECT_GE (p.display.envelopes[0][14].load(), 0.0f); // osc1's amplitude envelope plays
    // No voice plays modenv1 (nothing routes it): the global envelope stands in.
    EXPECT_EQ (p.display.envelopes[2][0].load(), (float) p.globalEnvelopes[0].segment);
    EXPECT_GE (p.display.envelopes[0][0].load(), 0.0f);
    rig.route ("macro1", "level", 0.5f);
    rig.set ("macro1", 1.0f);
    rig.render();
    // The route amount of 0.5 times the macro's value of 1 gives the expected peak.
    EXPECT_NEAR (p.matrix.takeModulationPeak (26), 0.5f, 1e-6f);

    p.editorOpen.store (false);
    rig.render();
    // With the countdown back at zero, the next opening refreshes in its first block, as the first
    // opening did.
    EXPECT_EQ (p.display.countdown, 0);
}

TEST (CallbackDisplay, EachEnvelopeShowsItsLevelLevelOverGainStageStageValueAndProgress)
{
    CallbackRig rig (48000.0, 512);
    auto& p = rig.p();
    rig.set ("osc1-amp-attack", 0.0f);
    rig.set ("osc1-amp-decay", 0.1f);
    rig.set ("osc1-amp-sustain", 0.5f);
    rig.set ("osc1-amp-release", 0.0f);
    p.editorOpen.store (true);
    rig.render ({ noteOn (0, 60) });
    rig.renderFor (48000); // the amplitude envelope holds at its sustain

    const auto field = [&p] (int f, int envelope) { return p.display.envelopes[(size_t) f][(size_t) envelope].load(); };
    const BrevalonVoice* voice = nullptr;
    for (int i = 0; i < p.synth.getNumVoices() && voice == nullptr; ++i)
        if (p.synth.getVoice (i)->isVoiceActive())
            voice = dynamic_cast<const BrevalonVoice*> (p.synth.getVoice (i));
    ASSERT_NE (voice, nullptr);
    const auto& amp = voice->envelope (14);
    // The following checks compare the display with the live envelope, although the display is
    // only refreshed every 1600 samples. They can agree only while the envelope stands still, so
    // holding is a precondition.
    ASSERT_TRUE (amp.holding);
    EXPECT_NEAR (field (0, 14), 0.5f, 1e-4f) << "the level, not a time";
    EXPECT_NEAR (field (0, 14), amp.output, 1e-6f);
    EXPECT_NEAR (field (1, 14), amp.output / amp.settings.gain, 1e-6f);
    EXPECT_EQ (field (2, 14), (float) amp.segment);
    EXPECT_NEAR (field (3, 14), amp.startLevel, 1e-6f);
    EXPECT_NEAR (field (4, 14), 1.0f, 1e-6f);

    // A mod envelope no voice plays shows the global one: its level runs
    // straight between the nodes, its level over gain is the curved output.
    const auto& global = p.globalEnvelopes[0];
    // A negative segment would turn into a huge index in the casts below, so the test stops here
    // if the envelope is not in a segment.
    ASSERT_GE (global.segment, 0);
    const auto& from = global.table.nodes[(size_t) global.segment];
    const auto& to = global.table.nodes[(size_t) global.segment + 1];
    const float phase = std::min ((float) global.phase, 1.0f);
    EXPECT_NEAR (field (0, 0), from.level + (to.level - from.level) * phase, 1e-6f);
    EXPECT_NEAR (field (1, 0), global.output / global.settings.gain, 1e-6f);

    // Once no voice runs an envelope its level is negative.
    rig.render ({ noteOff (0, 60) });
    // One second covers the release and also leaves time for a display refresh after the voice has
    // ended.
    rig.renderFor (48000);
    ASSERT_EQ (p.countVoicesWithoutWaiting(), 0);
    EXPECT_LT (field (0, 14), 0.0f);
    EXPECT_EQ (field (1, 14), 0.0f);
}

TEST (CallbackMeters, PeakMetersHoldTheNewestPeakAndDecayOncePerBlock)
{
    CallbackRig rig (48000.0, 256);
    auto& p = rig.p();
    // The peaks are stored by hand in place of those the voices would leave. The filter peak of 2
    // shows that a meter is limited to 1.
    p.sourcePeaks[2].store (0.5f);
    p.filterPeaks[1].store (2.0f);
    rig.render();
    EXPECT_FLOAT_EQ (p.meters.levels[2].load(), 0.5f);
    EXPECT_FLOAT_EQ (p.meters.levels[8].load(), 1.0f);
    rig.render();
    // With no new peak the meter falls to 0.5 * 0.88 = 0.44, and the stored peak has been reset,
    // so an old peak is not picked up twice.
    EXPECT_FLOAT_EQ (p.meters.levels[2].load(), 0.5f * 0.88f);
    EXPECT_EQ (p.sourcePeaks[2].load(), 0.0f);

    // The output level: the RMS of channel 0 times 2.5, at most 1.
    juce::AudioBuffer<float> constant (2, 100);
    // Channel 1 is much louder so that the result shows it is ignored: 0.1 * 2.5 = 0.25. After the
    // gain of 10, channel 0 would give 2.5 and is limited to 1.
    juce::FloatVectorOperations::fill (constant.getWritePointer (0), 0.1f, 100);
    juce::FloatVectorOperations::fill (constant.getWritePointer (1), 0.9f, 100);
    p.updateOutputMeter (constant, 100);
    EXPECT_NEAR (p.meters.outputLevel.load(), 0.25f, 1e-6f);
    constant.applyGain (10.0f);
    p.updateOutputMeter (constant, 100);
    EXPECT_EQ (p.meters.outputLevel.load(), 1.0f);

    playChord (rig);
    EXPECT_GT (p.meters.outputLevel.load(), 0.0f);
    EXPECT_LE (p.meters.outputLevel.load(), 1.0f);
}
} // namespace
