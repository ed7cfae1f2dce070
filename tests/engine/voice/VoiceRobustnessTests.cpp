/*
 * Checks that voices stay finite and in tune under random settings, NaN parameters and different
 * block sizes, and that the constants and functions in voicedest agree with the modulation
 * destination table. The voice tests set up a VoiceFixture, start notes, render and inspect the
 * output. One of them runs a second fixture on another thread to show that slot randoms come from
 * each context's own generator. The last test takes a BufferPool through exhaustion, release and
 * reuse.
 */
#include "VoiceFixture.h"
#include "VoiceTestHelpers.h"

#include "engine/params/ModulationTables.h"
#include "engine/voice/VoiceDestinations.h"

#include <gtest/gtest.h>

#include <thread>

namespace brevalon::test
{
namespace
{
    // The start randoms of eight "Free" copies of a note's oscillator 1.
    std::vector<float> slotRandoms (VoiceFixture& fx)
    {
        // Starting the note is what draws the randoms. They are copied out in active-slot order
        // before the note is released, so the result no longer depends on the voice and two
        // results can be compared element by element.
        fx.noteOn (60);
        std::vector<float> values;
        const auto& o = fx.voice().oscillatorState (0);
        for (int a = 0; a < o.activeCount; ++a)
            values.push_back (o.slots[o.activeSlots[(size_t) a]].random);
        fx.noteOff (60, false);
        return values;
    }

    void eightFreeCopies (VoiceFixture& fx, int64_t seed)
    {
        fx.soloOscillator (0);
        fx.set ("osc1-unison", 1.0f);
        fx.setChoice ("osc1-start", 0, 3);
        // Seeding comes last, just before the first note, so the sequence starts from a known
        // point whatever the calls above did.
        fx.context.slotRandom.setSeed (seed);
    }
} // namespace

TEST (VoiceRobustness, EachProcessorDrawsNewSlotsFromItsOwnGenerator)
{
    // The reference: one context alone.
    VoiceFixture alone;
    eightFreeCopies (alone, 4242);
    const auto first = slotRandoms (alone);
    // The second note continues the random sequence where the first left off, so this also records
    // how many draws the first note used up.
    const auto second = slotRandoms (alone);
    // Full unison gives eight copies. Without this check two empty lists would compare equal and
    // the test would prove nothing.
    ASSERT_EQ (first.size(), 8u);

    // The same context seed while another processor's voices start notes on
    // another thread at the same time: its draws must not change ours.
    VoiceFixture ours;
    eightFreeCopies (ours, 4242);
    VoiceFixture theirs;
    eightFreeCopies (theirs, 4242);
    std::atomic<bool> stop { false };
    // The thread touches only its own fixture and the stop flag, so the two sides can meet only in
    // state shared between contexts. It captures both by reference, so it has to be joined before
    // they go out of scope.
    std::thread other ([&]
                       {
                           while (! stop.load())
                           {
                               theirs.noteOn (62);
                               theirs.render (64, 64);
                               theirs.noteOff (62, false);
                           }
                       });
    const auto a = slotRandoms (ours);
    // The reference had no render between its two notes, so the comparison of b also requires that
    // rendering this patch takes nothing from the slot generator.
    ours.render (256);
    const auto b = slotRandoms (ours);
    // The flag must be set before join, or the loop would never end. The comparisons wait until
    // after the join, so no check can leave the test while the thread is still running.
    stop.store (true);
    other.join();
    EXPECT_EQ (a, first);
    EXPECT_EQ (b, second);
}

TEST (VoiceRobustness, RandomParameterSweepStaysFinite)
{
    // One seeded generator feeds all twelve rounds, so the round number in a failure message
    // points to settings that come back on the next run.
    juce::Random random (20240611);
    for (int round = 0; round < 12; ++round)
    {
        VoiceFixture fx (2);
        for (const auto& id : fx.boundIds())
            fx.set (id, random.nextFloat());
        for (auto& w : fx.selectedWaves)
            w.store (random.nextInt (4));
        // Set after the sweep, which would otherwise overwrite them: oscillator 1 is on at full
        // level in each round, so the finite checks have a sounding source to work on.
        fx.set ("osc1-on", 1.0f);
        fx.set ("osc1-level", 1.0f);
        // Entries of a braced list are evaluated from left to right, so the draws keep a fixed
        // order. The second value lies between 1 and 101, the last between 0 and 5.
        for (int e = 0; e < 6; ++e)
            fx.context.sampleHolds[(size_t) e] = { random.nextBool() ? 1 : 0, 1.0f + 100.0f * random.nextFloat(), random.nextFloat(),
                                                   random.nextInt (6) };
        EnvelopeRoute route;
        route.source = random.nextInt (18);
        route.destination = random.nextInt (voiceDestinationCount);
        // Maps 0..1 to -1..1, so a draw of 0.25 becomes -0.5 and inverted routes are covered too.
        route.amount = random.nextFloat() * 2.0f - 1.0f;
        // Gives -1 to 17, the range of source above plus one value below it.
        route.via = random.nextInt (19) - 1;
        route.neutral = 0;
        route.curve = random.nextFloat();
        fx.setEnvelopeRoutes ({ route });
        TrackerRoute tracker;
        tracker.source = random.nextInt (5);
        tracker.destination = voicedest::pitch;
        tracker.amount = random.nextFloat();
        fx.setTrackerRoutes ({ tracker });
        fx.setGlobal (random.nextInt (voiceDestinationCount), random.nextFloat() - 0.5f);
        // The wheel is a 14-bit MIDI value from 0 to 16383, with 8192 as its centre.
        fx.pitchWheel (random.nextInt (16384));

        fx.noteOn (random.nextInt (128), random.nextFloat());
        fx.noteOn (random.nextInt (128), random.nextFloat());
        // Blocks are 1 to 700 samples long, so most draws do not divide 2048 evenly.
        auto out = fx.render (2048, 1 + random.nextInt (700));
        ASSERT_TRUE (allFinite (out)) << "round " << round;
        fx.noteOff (0, true);
        // The two random notes were not kept, so a note-off goes to all 128 note numbers, which
        // must also be harmless for notes that are not sounding.
        for (int n = 0; n < 128; ++n)
            fx.noteOff (n, true);
        out = fx.render (1024, 333);
        ASSERT_TRUE (allFinite (out)) << "round " << round << " after release";
    }
}

TEST (VoiceRobustness, NonFiniteParameterValuesReadAsTheirDefaults)
{
    VoiceFixture fx;
    fx.soloOscillator (0);
    std::atomic<float> broken { std::numeric_limits<float>::quiet_NaN() };
    // The context holds pointers to its parameter values, so redirecting three of them to one NaN
    // bypasses whatever the fixture's own setters do. The atomic has to live until rendering is
    // done.
    fx.context.oscillators[0].position = &broken;
    fx.context.oscillators[0].pitch = &broken;
    fx.context.unison.voices = &broken;
    fx.noteOn (69);
    const auto out = fx.render (4800);
    ASSERT_TRUE (allFinite (out));
    // Note 69 is A at 440 Hz. A finite check alone would accept a wrong fallback pitch, so the
    // frequency shows that the pitch really was read as its default.
    EXPECT_NEAR (measureFrequency (out, 0, 48000.0, 480), 440.0, 0.5);
}

TEST (VoiceRobustness, BlockSizesAndSampleRates)
{
    for (double rate : { 44100.0, 96000.0, 192000.0 })
    {
        // 8192 samples are 248 blocks of 33 with 8 left over, and exactly two blocks of 4096.
        for (int block : { 1, 33, 4096 })
        {
            VoiceFixture fx (1, rate);
            fx.soloOscillator (0);
            fx.set ("osc1-unison", 0.5f);
            fx.set ("osc1-split", 0.5f);
            fx.set ("osc1-filter-mix", 0.5f);
            fx.noteOn (69);
            const auto out = fx.render (8192, block);
            ASSERT_TRUE (allFinite (out)) << rate << " " << block;
            // At 192000 Hz the 8192 samples last about 43 ms, some 19 cycles of 440 Hz, against
            // about 82 cycles at 44100 Hz.
            EXPECT_NEAR (measureFrequency (out, 0, rate, 4096), 440.0, 2.0) << rate << " " << block;
        }
    }
}

TEST (VoiceDestinations, IndicesMatchTheDestinationTable)
{
    // Looks a name up in the table, while voicedest supplies the index directly. Inserting,
    // removing or moving a table entry without adjusting voicedest makes the two disagree here.
    const auto index = [] (const char* name) { return modulationIndex (name, modulationDestinations); };
    EXPECT_EQ (voicedest::pitch, index ("pitch"));
    for (int o = 0; o < 3; ++o)
    {
        const juce::String p = "osc" + juce::String (o + 1);
        // toRawUTF8 points into the temporary string, which lives until the end of the full
        // expression. The lookup must therefore stay inside it, and the pointer must not be stored
        // first.
        EXPECT_EQ (voicedest::oscLevel (o), index ((p + "-level").toRawUTF8()));
        EXPECT_EQ (voicedest::oscPitch (o), index ((p + "-pitch").toRawUTF8()));
        EXPECT_EQ (voicedest::oscPosition (o), index ((p + "-position").toRawUTF8()));
        EXPECT_EQ (voicedest::oscVel (o), index ((p + "-vel").toRawUTF8()));
        EXPECT_EQ (voicedest::oscUnison (o), index ((p + "-unison").toRawUTF8()));
        EXPECT_EQ (voicedest::oscUnisonRandom (o), index ((p + "-unison-random").toRawUTF8()));
        EXPECT_EQ (voicedest::oscSpread (o), index ((p + "-spread").toRawUTF8()));
        EXPECT_EQ (voicedest::oscWidth (o), index ((p + "-width").toRawUTF8()));
        EXPECT_EQ (voicedest::oscCurve (o), index ((p + "-curve").toRawUTF8()));
        EXPECT_EQ (voicedest::oscJitter (o), index ((p + "-jitter").toRawUTF8()));
        EXPECT_EQ (voicedest::oscPhase (o), index ((p + "-phase").toRawUTF8()));
        EXPECT_EQ (voicedest::oscPan (o), index ((p + "-pan").toRawUTF8()));
        EXPECT_EQ (voicedest::oscXmodDepth (o), index ((p + "-xmod-depth").toRawUTF8()));
        EXPECT_EQ (voicedest::oscFilterCutoff (o), index ((p + "-filter-cutoff").toRawUTF8()));
        EXPECT_EQ (voicedest::oscFilterMix (o), index ((p + "-filter-mix").toRawUTF8()));
        EXPECT_EQ (voicedest::oscMorph (o), index ((p + "-morph").toRawUTF8()));
        EXPECT_EQ (voicedest::oscMorphRate (o), index ((p + "-morph-rate").toRawUTF8()));
        EXPECT_EQ (voicedest::oscMorphWidth (o), index ((p + "-morph-width").toRawUTF8()));
        EXPECT_EQ (voicedest::ampAttack (o), index ((p + "-amp-attack").toRawUTF8()));
        EXPECT_EQ (voicedest::ampDecay (o), index ((p + "-amp-decay").toRawUTF8()));
        EXPECT_EQ (voicedest::ampSustain (o), index ((p + "-amp-sustain").toRawUTF8()));
        EXPECT_EQ (voicedest::ampRelease (o), index ((p + "-amp-release").toRawUTF8()));
    }
    // The amp envelope functions take 0 to 2 for the oscillators and 3 for the sub.
    EXPECT_EQ (voicedest::ampAttack (3), index ("sub-amp-attack"));
    EXPECT_EQ (voicedest::ampSustain (3), index ("sub-amp-sustain"));
    EXPECT_EQ (voicedest::ampRelease (3), index ("sub-amp-release"));

    // The position in this list is the source index, with oscillators and noises taking turns: 0
    // is osc1, 1 is noise, 2 is osc2 and 6 is sub. Grouping the names by kind would pair them with
    // the wrong indices.
    const char* sources[] { "osc1", "noise", "osc2", "noise2", "osc3", "noise3", "sub" };
    for (int s = 0; s < 7; ++s)
    {
        const juce::String p (sources[s]);
        EXPECT_EQ (voicedest::sourceFxSendA (s), index ((p + "-fx-send-a").toRawUTF8())) << p;
        EXPECT_EQ (voicedest::sourceFxSendB (s), index ((p + "-fx-send-b").toRawUTF8())) << p;
        // Both indices count from 0 but the filter's name counts from 1, so sourceFilterRoute (1,
        // 2) has to match route-noise-f3.
        for (int f = 0; f < 3; ++f)
            EXPECT_EQ (voicedest::sourceFilterRoute (s, f), index (("route-" + p + "-f" + juce::String (f + 1)).toRawUTF8()));
    }
    for (int n = 0; n < 3; ++n)
    {
        // The first noise has no number in its name: noise, noise2, noise3.
        const juce::String p = n == 0 ? juce::String ("noise") : "noise" + juce::String (n + 1);
        EXPECT_EQ (voicedest::noiseLevel (n), index ((p + "-level").toRawUTF8()));
        EXPECT_EQ (voicedest::noiseVel (n), index ((p + "-vel").toRawUTF8()));
        EXPECT_EQ (voicedest::noiseWidth (n), index ((p + "-width").toRawUTF8()));
        EXPECT_EQ (voicedest::noiseFreq (n), index ((p + "-freq").toRawUTF8()));
        EXPECT_EQ (voicedest::noiseRate (n), index ((p + "-rate").toRawUTF8()));
        // Stages count attack, decay, sustain, release from 0, so 0 and 3 are the two ends of the
        // envelope.
        EXPECT_EQ (voicedest::noiseAmpStage (n, 0), index ((p + "-amp-attack").toRawUTF8()));
        EXPECT_EQ (voicedest::noiseAmpStage (n, 3), index ((p + "-amp-release").toRawUTF8()));
    }
    for (int f = 0; f < 3; ++f)
    {
        // Destination names number the first filter too, as in filter1-cutoff, unlike the
        // parameter id of the same control, which is plain cutoff.
        const juce::String p = "filter" + juce::String (f + 1);
        EXPECT_EQ (voicedest::filterCutoff (f), index ((p + "-cutoff").toRawUTF8()));
        EXPECT_EQ (voicedest::filterRes (f), index ((p + "-res").toRawUTF8()));
        EXPECT_EQ (voicedest::filterEnv (f), index ((p + "-env").toRawUTF8()));
        EXPECT_EQ (voicedest::filterAttack (f), index ((p + "-attack").toRawUTF8()));
        EXPECT_EQ (voicedest::filterDecay (f), index ((p + "-decay").toRawUTF8()));
        EXPECT_EQ (voicedest::filterSustain (f), index ((p + "-sustain").toRawUTF8()));
        EXPECT_EQ (voicedest::filterRelease (f), index ((p + "-release").toRawUTF8()));
        EXPECT_EQ (voicedest::filterDrive (f), index ((p + "-drive").toRawUTF8()));
        EXPECT_EQ (voicedest::filterCharacter (f), index ((p + "-character").toRawUTF8()));
        EXPECT_EQ (voicedest::filterFxSendA (f), index ((p + "-fx-send-a").toRawUTF8()));
        EXPECT_EQ (voicedest::filterFxSendB (f), index ((p + "-fx-send-b").toRawUTF8()));
        EXPECT_EQ (voicedest::filterMix (f), index ((p + "-mix").toRawUTF8()));
        EXPECT_EQ (voicedest::filterFeedback (f), index ((p + "-feedback").toRawUTF8()));
        EXPECT_EQ (voicedest::filterAmount (f), index ((p + "-amount").toRawUTF8()));
    }
    for (int e = 0; e < 8; ++e)
    {
        const juce::String p = "modenv" + juce::String (e + 1);
        EXPECT_EQ (voicedest::modEnvelopeStage (e, 0), index ((p + "-attack").toRawUTF8()));
        EXPECT_EQ (voicedest::modEnvelopeStage (e, 2), index ((p + "-sustain").toRawUTF8()));
        EXPECT_EQ (voicedest::modEnvelopeStage (e, 3), index ((p + "-release").toRawUTF8()));
        // Curves have their own stage numbers: sustain has none, so attack is 0, decay 1 and
        // release 2, whereas release is stage 3 in modEnvelopeStage.
        EXPECT_EQ (voicedest::envelopeCurve (e, 0), index ((p + "-curve-attack").toRawUTF8()));
    }
    // Curve indices 0 to 7 are the modenv envelopes checked above. The others follow in the same
    // numbering, with the filter at 8, the first noise at 11, osc3 at 16 and the sub at 17.
    EXPECT_EQ (voicedest::envelopeCurve (8, 0), index ("filter-curve-attack"));
    EXPECT_EQ (voicedest::envelopeCurve (11, 1), index ("noise-amp-curve-decay"));
    EXPECT_EQ (voicedest::envelopeCurve (16, 2), index ("osc3-amp-curve-release"));
    EXPECT_EQ (voicedest::envelopeCurve (17, 2), index ("sub-amp-curve-release"));
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ (voicedest::trackerLevel (t), index (("track" + juce::String (t + 1) + "-level").toRawUTF8()));
    EXPECT_EQ (voicedest::nodeLevel (0), index ("node1-level"));
    EXPECT_EQ (voicedest::nodeCurve (15), index ("node16-curve"));
    // Slot index 5 is fx-slot6. A high slot with a high parameter index shows up errors that add
    // up: one entry too many per slot would be five entries off here.
    EXPECT_EQ (voicedest::fxSlotParameter (5, 158), index ("fx-slot6-drift-width"));
    const std::pair<int, const char*> singles[] {
        { voicedest::portaAmount, "porta-amount" }, { voicedest::stereoBalance, "voice-stereo-balance" },
        { voicedest::stereoWidth, "voice-stereo-width" }, { voicedest::subVel, "sub-vel" }, { voicedest::velFilter, "vel-filter" },
        { voicedest::bendRange, "bend-range" }, { voicedest::velocityCurve, "velocity-curve" }, { voicedest::semitones, "semitones" },
        { voicedest::unisonDetune, "unison-detune" }, { voicedest::unisonWidth, "unison-width" }, { voicedest::ringLevel, "ring-level" },
        { voicedest::stereoDecorrelation, "voice-stereo-decorrelation" }, { voicedest::subLevel, "sub-level" },
        { voicedest::subTune, "sub-tune" }, { voicedest::subSpread, "sub-spread" }, { voicedest::subDrift, "sub-drift" },
        { voicedest::subUnison, "sub-unison" }, { voicedest::subPhase, "sub-phase" }, { voicedest::subWidth, "sub-width" },
    };
    for (const auto& [d, name] : singles)
        EXPECT_EQ (d, index (name)) << name;
}

TEST (BufferPool, HandsOutZeroedAlignedBlocksUntilEmpty)
{
    BufferPool pool (3, 1000);
    // 1000 bytes are rounded up to 1024, a multiple of 32, so that blocks laid end to end all keep
    // the alignment.
    EXPECT_EQ (pool.blockBytes(), 1024u);
    auto* a = pool.acquire();
    auto* b = pool.acquire();
    auto* c = pool.acquire();
    ASSERT_NE (a, nullptr);
    ASSERT_NE (c, nullptr);
    // An empty pool returns null instead of allocating more, so callers have to check the result.
    EXPECT_EQ (pool.acquire(), nullptr);
    // The second block is the telling one: with a spacing of 1000 bytes it would start 8 bytes
    // past a multiple of 32 even if the first were aligned.
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (b) % 32u, 0u);
    EXPECT_EQ (pool.takenCount(), 3);
    // Leaves a mark in the block, so that the zero found after it is taken again can only come
    // from clearing.
    b[10] = 5.0f;
    pool.release (b);
    pool.release (b + 1); // not a block: ignored
    EXPECT_EQ (pool.takenCount(), 2);
    auto* again = pool.acquire();
    EXPECT_EQ (again, b) << "the first free block";
    EXPECT_EQ (again[10], 0.0f) << "zeroed when taken";
    // Three successful calls, the one that returned null and the last one make five: failed calls
    // are counted too.
    EXPECT_EQ (pool.acquireCalls(), 5u);
}
} // namespace brevalon::test
