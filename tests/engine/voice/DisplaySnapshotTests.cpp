// The display snapshot: distinct live voices, the earliest playhead of every
// envelope, and the newest voice's modulation.

#include "VoiceFixture.h"
#include "VoiceTestHelpers.h"

#include "engine/voice/VoiceDestinations.h"

#include <gtest/gtest.h>

namespace brevalon::test
{
TEST (DisplaySnapshot, WithoutVoicesEverythingIsEmpty)
{
    VoiceFixture fx (4);
    VoiceDisplaySnapshot snapshot;
    // A value the capture would not produce by itself, so the zeros checked below show that the
    // array is written even when no voice is active.
    snapshot.modulation.fill (7.0f);
    EXPECT_EQ (fx.synth.captureDisplaySnapshot (snapshot), 0);
    // An envelope without a voice reports -1 for playhead, segment and progress, because 0 is a
    // real value there (the start of a note). The two levels report plain 0.
    for (int k = 0; k < voiceEnvelopeCount; ++k)
    {
        EXPECT_EQ (snapshot.playheadSeconds[(size_t) k], -1.0f);
        EXPECT_EQ (snapshot.segment[(size_t) k], -1.0f);
        EXPECT_EQ (snapshot.progress[(size_t) k], -1.0f);
        EXPECT_EQ (snapshot.normalisedLevel[(size_t) k], 0.0f);
        EXPECT_EQ (snapshot.segmentStartLevel[(size_t) k], 0.0f);
    }
    for (float m : snapshot.modulation)
        ASSERT_EQ (m, 0.0f);
}

TEST (DisplaySnapshot, VoicesThatLookTheSameShowOnceAndAtMostSixteenAreListed)
{
    VoiceFixture fx (20);
    fx.soloOscillator (0);
    // The release must outlast the 192 samples that follow the first note-off, otherwise one voice
    // would be left and the merging below would go untested.
    fx.set ("osc1-amp-release", 0.7f);
    fx.noteOn (60, 0.5f);
    fx.render (64);
    fx.noteOff (60);
    fx.render (64);
    fx.noteOn (60, 0.5f); // the same key and velocity, the first still ringing beside it
    fx.render (64);
    fx.noteOff (60);
    fx.render (64);
    VoiceDisplaySnapshot snapshot;
    // Both voices are in their release by now, so the single entry and its sounding flag also show
    // that a released voice is listed for as long as it rings.
    ASSERT_EQ (fx.synth.countActiveVoices(), 2);
    EXPECT_EQ (fx.synth.captureDisplaySnapshot (snapshot), 1);
    EXPECT_FLOAT_EQ (snapshot.liveVoices[0].key, 60.0f / 127.0f);
    EXPECT_FLOAT_EQ (snapshot.liveVoices[0].velocity, fx.voice (0).curvedVelocity());
    EXPECT_TRUE (snapshot.liveVoices[0].sounding);

    // Two ringing voices and 17 new keys make 19 voices, which fit in the 20 of the fixture. They
    // look like 18 different ones (key 60 once, keys 70 to 86), two more than the list takes.
    for (int i = 0; i < 17; ++i)
        fx.noteOn (70 + i, 0.8f);
    EXPECT_EQ (fx.synth.captureDisplaySnapshot (snapshot), 16);
}

TEST (DisplaySnapshot, EachEnvelopeShowsTheMostRecentNote)
{
    VoiceFixture fx (4);
    fx.soloOscillator (0);
    fx.set ("osc1-amp-attack", 0.5f); // a long attack: the playhead moves through it
    // With attack and decay at 0 the one-shot noise envelope runs out while both keys are still
    // held, which sets up the -1 checks at the end.
    fx.set ("noise-oneshot", 1.0f);
    fx.set ("noise-amp-attack", 0.0f);
    fx.set ("noise-amp-decay", 0.0f);
    fx.noteOn (60);
    // 9600 samples are 200 ms at 48 kHz. At the capture the older note is 210 ms old and the newer
    // one 10 ms, so the playhead tolerance of 2 ms cannot confuse them.
    fx.render (9600);
    fx.noteOn (64);
    fx.render (480);

    VoiceDisplaySnapshot snapshot;
    fx.synth.captureDisplaySnapshot (snapshot);
    const int osc1 = BrevalonVoice::firstOscillatorEnvelope;
    const auto& newer = fx.voice (1).envelope (osc1);
    // The comparisons below rest on the second note having gone to voice 1, so stop here if it did
    // not.
    ASSERT_EQ (fx.voice (1).getCurrentlyPlayingNote(), 64);
    EXPECT_EQ (snapshot.segment[(size_t) osc1], (float) newer.segment);
    EXPECT_NEAR (snapshot.progress[(size_t) osc1], (float) newer.phase, 1.0e-6f);
    EXPECT_NEAR (snapshot.playheadSeconds[(size_t) osc1], 0.01f, 0.002f) << "10 ms into the newer note";
    EXPECT_NEAR (snapshot.normalisedLevel[(size_t) osc1], newer.output, 1.0e-6f);

    // A one-shot noise envelope that has ended in every voice shows -1 while the
    // oscillator envelopes still run.
    const int noise1 = BrevalonVoice::firstNoiseEnvelope;
    EXPECT_EQ (snapshot.segment[(size_t) noise1], -1.0f);
    EXPECT_EQ (snapshot.playheadSeconds[(size_t) noise1], -1.0f);
    EXPECT_EQ (snapshot.progress[(size_t) noise1], -1.0f);
}

TEST (DisplaySnapshot, ModulationComesFromTheNewestVoice)
{
    VoiceFixture fx (4);
    fx.soloOscillator (0);
    const int destination = voicedest::oscPosition (0);
    fx.setTrackerRoutes ({ TrackerRoute { 0, destination, 1.0f, 0.0f, 1.0f, 0.5f, 0, 1 } }); // track1 ("Note")
    fx.set ("track1-unipolar", 1.0f);
    fx.noteOn (40);
    fx.noteOn (100);
    fx.render (256);

    std::array<float, voiceDestinationCount> modulation {};
    // A filler that must be gone afterwards: the neighbouring destination, which has no route, has
    // to read 0 and not 3.
    modulation.fill (3.0f);
    fx.synth.captureNewestModulation (modulation.data());
    // The note tracker gives key / 127, so the newest note yields 100 / 127 = 0.787. The older key
    // 40 would give 0.315, and a sum or an average of the two would miss as well.
    EXPECT_NEAR (modulation[(size_t) destination], 100.0f / 127.0f, 1.0e-5f);
    EXPECT_EQ (modulation[(size_t) destination + 1], 0.0f);

    VoiceDisplaySnapshot snapshot;
    fx.synth.captureDisplaySnapshot (snapshot);
    EXPECT_NEAR (snapshot.modulation[(size_t) destination], 100.0f / 127.0f, 1.0e-5f);
}
} // namespace brevalon::test
