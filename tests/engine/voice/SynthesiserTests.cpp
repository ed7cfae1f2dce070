// Voice allocation of the synthesiser: the distinct-note limit, stealing by
// priority with the 4 ms fade, repeated notes with the phase hand-over, and
// mono mode with priority, legato and retrigger.

#include "VoiceFixture.h"
#include "VoiceTestHelpers.h"

#include <gtest/gtest.h>

#include <set>

namespace brevalon::test
{
namespace
{
    constexpr float longRelease = 0.7f; // about 2.6 s

    void longReleasePatch (VoiceFixture& fx)
    {
        fx.soloOscillator (0);
        fx.set ("osc1-amp-release", longRelease);
    }

    // Notes of the voices that are active and not fading.
    std::multiset<int> soundingNotes (VoiceFixture& fx)
    {
        std::multiset<int> notes;
        for (auto* v : fx.voices)
            if (v->isVoiceActive() && v->fadeCountdown <= 0)
                notes.insert (v->getCurrentlyPlayingNote());
        return notes;
    }

    BrevalonVoice* voicePlaying (VoiceFixture& fx, int note, bool includeReleased = false)
    {
        for (auto* v : fx.voices)
            if (v->isVoiceActive() && v->getCurrentlyPlayingNote() == note && v->fadeCountdown <= 0
                && (includeReleased || ! v->isReleased()))
                return v;
        return nullptr;
    }
} // namespace

TEST (SynthesiserStealing, AFifthKeyFadesTheNoteItsPriorityGivesUp)
{
    struct Case
    {
        int priority;
        int victim;
        const char* name;
    };
    // Keys pressed oldest first: 64, 60, 67, 72, then 62.
    for (const auto& c : { Case { 0, 72, "Low steals the highest" }, Case { 1, 64, "Last steals the oldest" },
                           Case { 2, 60, "High steals the lowest" } })
    {
        SCOPED_TRACE (c.name);
        VoiceFixture fx (8);
        longReleasePatch (fx);
        fx.synth.voiceLimit = 4;
        fx.synth.notePriority = c.priority;
        for (int note : { 64, 60, 67, 72 })
        {
            fx.noteOn (note);
            fx.render (64, 64);
        }
        ASSERT_EQ (soundingNotes (fx), (std::multiset<int> { 60, 64, 67, 72 }));

        BrevalonVoice* victim = voicePlaying (fx, c.victim);
        ASSERT_NE (victim, nullptr);
        fx.noteOn (62);

        // The victim fades over 4 ms (192 samples at 48 kHz) and the new note
        // starts on a free voice.
        EXPECT_EQ (victim->fadeCountdown, 192);
        EXPECT_FLOAT_EQ (victim->fadeStep, 1.0f / 192.0f);
        EXPECT_EQ (victim->getCurrentlyPlayingNote(), c.victim);
        ASSERT_NE (voicePlaying (fx, 62), nullptr);
        EXPECT_NE (voicePlaying (fx, 62), victim);

        fx.render (256, 256);
        EXPECT_FALSE (victim->isVoiceActive()) << "the faded voice ends with its block";
        std::multiset<int> expected { 60, 62, 64, 67, 72 };
        expected.erase (c.victim);
        EXPECT_EQ (soundingNotes (fx), expected);
    }
}

TEST (SynthesiserStealing, TheFadeLastsFourMillisecondsAndEndsWithItsBlock)
{
    VoiceFixture fx (1, 44100.0);
    fx.soloOscillator (0);
    fx.noteOn (69);
    fx.render (512);
    auto& v = fx.voice();
    BrevalonSynthesiser::fadeOut (v);
    ASSERT_EQ (v.fadeCountdown, 176);

    // 175 samples in: one step is left and the gain is not yet 0.
    fx.render (175, 175);
    ASSERT_TRUE (v.isVoiceActive());
    EXPECT_NEAR (v.fadeGain, 1.0f / 176.0f, 1.0e-5f);

    // The 176th sample brings the gain to 0; the rest of that block is silent and
    // the voice ends with the block.
    const auto out = fx.render (81, 81);
    EXPECT_FALSE (v.isVoiceActive());
    EXPECT_EQ (peakOf (out, 0), 0.0f);
    EXPECT_EQ (v.fadeGain, 1.0f);
    EXPECT_EQ (v.fadeStep, 0.0f);
}

TEST (SynthesiserStealing, AReStruckNoteKeepsTheNewestReleasedVoiceAndItsPhases)
{
    VoiceFixture fx (4);
    longReleasePatch (fx);

    fx.noteOn (60);
    fx.render (300, 100);
    fx.noteOff (60);
    fx.render (100);
    BrevalonVoice* first = voicePlaying (fx, 60, true);
    ASSERT_NE (first, nullptr);
    ASSERT_TRUE (first->isReleased());

    // Second strike: the first voice keeps ringing beside the new one, which
    // continues its phases.
    fx.noteOn (60);
    BrevalonVoice* second = nullptr;
    for (auto* v : fx.voices)
        if (v != first && v->isVoiceActive())
            second = v;
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (first->fadeCountdown, 0);
    EXPECT_EQ (second->oscillatorState (0).slots[0].phase, first->oscillatorState (0).slots[0].phase);

    fx.render (300, 100);
    fx.noteOff (60);
    fx.render (100);

    // Third strike: the newest released voice (the second) rings on, the first
    // fades out; the new voice continues the first voice's phases (the first in
    // voice order that played the note).
    fx.noteOn (60);
    EXPECT_GT (first->fadeCountdown, 0);
    EXPECT_EQ (second->fadeCountdown, 0);
    BrevalonVoice* third = nullptr;
    for (auto* v : fx.voices)
        if (v != first && v != second && v->isVoiceActive())
            third = v;
    ASSERT_NE (third, nullptr);
    EXPECT_EQ (third->oscillatorState (0).slots[0].phase, first->oscillatorState (0).slots[0].phase);

    fx.render (256);
    EXPECT_FALSE (first->isVoiceActive());
    EXPECT_TRUE (second->isVoiceActive());
    EXPECT_TRUE (third->isVoiceActive());
}

TEST (SynthesiserStealing, AReStruckNoteAtTheLimitStealsNothing)
{
    VoiceFixture fx (4);
    longReleasePatch (fx);
    fx.synth.voiceLimit = 2;
    fx.noteOn (60);
    fx.noteOn (64);
    fx.render (256);
    fx.noteOff (64);
    fx.render (256);
    fx.noteOn (64);
    for (auto* v : fx.voices)
        EXPECT_EQ (v->fadeCountdown, 0);
    fx.render (256);
    EXPECT_EQ (soundingNotes (fx), (std::multiset<int> { 60, 64, 64 }));
}

TEST (SynthesiserStealing, WithEveryVoiceBusyAVoiceIsTakenOverDirectly)
{
    VoiceFixture fx (2);
    longReleasePatch (fx);
    fx.synth.voiceLimit = 8;
    fx.synth.notePriority = 0;
    fx.noteOn (60);
    fx.noteOn (70);
    fx.render (128);
    fx.noteOn (65);
    // "Low" gives up 70: its voice fades; with no free voice the lowest-priority
    // sounding voice left (60) is restarted on the new note.
    EXPECT_EQ (soundingNotes (fx), (std::multiset<int> { 65 }));
}

TEST (SynthesiserStealing, StealingNeedsPermission)
{
    VoiceFixture fx (4);
    longReleasePatch (fx);
    fx.synth.voiceLimit = 1;
    fx.synth.setNoteStealingEnabled (false);
    fx.noteOn (60);
    fx.noteOn (64);
    EXPECT_EQ (soundingNotes (fx), (std::multiset<int> { 60 })) << "the note is dropped";
}

//==============================================================================
TEST (SynthesiserHeldNotes, PickFollowsThePriorityAndTiesKeepTheEarlierEntry)
{
    BrevalonSynthesiser synth;
    EXPECT_EQ (synth.pickHeldNote(), -1);
    const int notes[] { 64, 60, 67, 60 };
    for (int n : notes)
        synth.heldNotes[(size_t) synth.heldNoteCount++] = { 1, n, 0.5f };
    synth.notePriority = 0;
    EXPECT_EQ (synth.pickHeldNote(), 1);
    synth.notePriority = 1;
    EXPECT_EQ (synth.pickHeldNote(), 3);
    synth.notePriority = 2;
    EXPECT_EQ (synth.pickHeldNote(), 2);

    synth.removeHeldNote (1, 60);
    EXPECT_EQ (synth.heldNoteCount, 3);
    EXPECT_EQ (synth.heldNotes[1].note, 67);
    EXPECT_EQ (synth.heldNotes[2].note, 60);
    EXPECT_EQ (synth.heldNotes[3].note, -1);
    synth.removeHeldNote (2, 64); // another channel: nothing
    EXPECT_EQ (synth.heldNoteCount, 3);
}

TEST (SynthesiserHeldNotes, A129thHeldNoteIsNotRememberedAndDoesNotSound)
{
    VoiceFixture fx (4);
    fx.soloOscillator (0);
    fx.synth.monoMode = true;
    fx.synth.voiceLimit = 1;
    fx.synth.notePriority = 1;
    for (int i = 0; i < 128; ++i)
        fx.synth.noteOn (1 + i / 64, i % 64, 0.8f);
    ASSERT_EQ (fx.synth.heldNoteCount, 128);
    const int sounding = fx.synth.monoNote;

    fx.synth.noteOn (3, 100, 0.8f);
    EXPECT_EQ (fx.synth.heldNoteCount, 128);
    EXPECT_EQ (fx.synth.monoNote, sounding);
    fx.synth.noteOff (3, 100, 0.0f, true);
    EXPECT_EQ (fx.synth.heldNoteCount, 128);
    EXPECT_EQ (fx.synth.monoNote, sounding);
}

TEST (SynthesiserHeldNotes, AllNotesOffOnOneChannelForgetsEverything)
{
    VoiceFixture fx (4);
    fx.soloOscillator (0);
    fx.synth.monoMode = true;
    fx.synth.voiceLimit = 1;
    fx.synth.noteOn (1, 60, 0.8f);
    fx.synth.noteOn (2, 64, 0.8f);
    ASSERT_TRUE (fx.synth.keyDown[60]);
    fx.synth.allNotesOff (5, true);
    EXPECT_EQ (fx.synth.heldNoteCount, 0);
    EXPECT_EQ (fx.synth.monoNote, -1);
    EXPECT_FALSE (fx.synth.keyDown[60]);
    EXPECT_FALSE (fx.synth.keyDown[64]);
}

// A new rate stops every note, forgets the held keys and reaches every voice
// (which its helper threads share out), and the synthesiser then plays as one
// made at that rate.
TEST (SynthesiserRate, ANewRateStopsTheNotesAndReachesEveryVoiceAsAtTheStart)
{
    VoiceFixture fx (40);
    fx.soloOscillator (0);
    for (int note = 40; note < 72; note += 3)
        fx.noteOn (note);
    fx.render (512);
    ASSERT_GT (fx.synth.countActiveVoices(), 0);

    fx.synth.setCurrentPlaybackSampleRate (96000.0);
    EXPECT_EQ (fx.synth.getSampleRate(), 96000.0);
    EXPECT_EQ (fx.synth.countActiveVoices(), 0);
    EXPECT_EQ (fx.synth.heldNoteCount, 0);
    EXPECT_FALSE (fx.synth.keyDown[40]);
    for (auto* v : fx.voices)
    {
        EXPECT_EQ (v->currentSampleRate(), 96000.0);
        EXPECT_EQ (v->getSampleRate(), 96000.0);
    }

    VoiceFixture fresh (40, 96000.0);
    fresh.soloOscillator (0);
    fx.noteOn (64);
    fresh.noteOn (64);
    const auto changed = fx.render (1024);
    const auto made = fresh.render (1024);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ (changed.getSample (c, i), made.getSample (c, i)) << "channel " << c << ", sample " << i;
}

TEST (SynthesiserHeldNotes, KeyDownTableFollowsNoteOnAndOffInBothModes)
{
    VoiceFixture fx (4);
    fx.soloOscillator (0);
    for (bool mono : { false, true })
    {
        fx.synth.monoMode = mono;
        fx.synth.noteOn (1, 61, 0.5f);
        EXPECT_TRUE (fx.synth.keyDown[61]);
        fx.synth.noteOff (1, 61, 0.5f, true);
        EXPECT_FALSE (fx.synth.keyDown[61]);
    }
}

//==============================================================================
// Mono mode: C (60) then E (64) and their releases, for every priority, legato
// and retrigger setting.
TEST (SynthesiserMono, PriorityLegatoAndRetriggerTable)
{
    constexpr int c = 60;
    constexpr int e = 64;
    for (int priority = 0; priority < 3; ++priority)
        for (bool legato : { false, true })
            for (bool retrigger : { false, true })
            {
                SCOPED_TRACE (juce::String ("priority ") + juce::String (priority) + (legato ? " legato" : "")
                              + (retrigger ? " retrigger" : ""));
                VoiceFixture fx (4);
                longReleasePatch (fx);
                fx.set ("voice-retrigger", retrigger ? 1.0f : 0.0f);
                fx.synth.monoMode = true;
                fx.synth.legatoMode = legato;
                fx.synth.voiceLimit = 1;
                fx.synth.notePriority = priority;
                const float cHz = 440.0f * std::exp2 ((float) (c - 69) / 12.0f);
                const float eHz = 440.0f * std::exp2 ((float) (e - 69) / 12.0f);
                // A kept voice continues the note; otherwise the old voice is
                // released and a new one glides from the old pitch.
                const bool continues = legato || ! retrigger;

                fx.noteOn (c);
                fx.render (256);
                BrevalonVoice* first = voicePlaying (fx, c);
                ASSERT_NE (first, nullptr);
                EXPECT_FALSE (first->isGlideActive()) << "the first note does not glide";
                EXPECT_EQ (fx.synth.monoNote, c);

                fx.noteOn (e);
                fx.render (256);
                if (priority == 0)
                {
                    // "Low": E only joins the list.
                    EXPECT_EQ (fx.synth.monoNote, c);
                    EXPECT_EQ (voicePlaying (fx, c), first);
                    EXPECT_EQ (voicePlaying (fx, e), nullptr);

                    // Releasing C moves to E.
                    fx.noteOff (c);
                    fx.render (256);
                    EXPECT_EQ (fx.synth.monoNote, e);
                    BrevalonVoice* moved = voicePlaying (fx, e);
                    ASSERT_NE (moved, nullptr);
                    EXPECT_EQ (moved == first, continues);
                    EXPECT_TRUE (moved->isGlideActive());
                    EXPECT_FLOAT_EQ (moved->glideStartFrequency(), cHz);

                    fx.noteOff (e);
                    fx.render (256);
                    EXPECT_EQ (fx.synth.monoNote, -1);
                    EXPECT_TRUE (moved->isReleased());
                    continue;
                }

                // "Last" and "High": E takes over.
                EXPECT_EQ (fx.synth.monoNote, e);
                BrevalonVoice* atE = voicePlaying (fx, e);
                ASSERT_NE (atE, nullptr);
                EXPECT_EQ (atE == first, continues);
                EXPECT_TRUE (atE->isGlideActive());
                EXPECT_FLOAT_EQ (atE->glideStartFrequency(), cHz);
                if (! continues)
                {
                    EXPECT_TRUE (first->isReleased() || ! first->isVoiceActive() || first->fadeCountdown > 0);
                }

                // Releasing E returns to C.
                fx.noteOff (e);
                fx.render (256);
                EXPECT_EQ (fx.synth.monoNote, c);
                BrevalonVoice* back = voicePlaying (fx, c);
                ASSERT_NE (back, nullptr);
                EXPECT_EQ (back == atE, continues);
                EXPECT_TRUE (back->isGlideActive());
                EXPECT_FLOAT_EQ (back->glideStartFrequency(), eHz);

                // Releasing C releases the voice.
                fx.noteOff (c);
                fx.render (256);
                EXPECT_EQ (fx.synth.monoNote, -1);
                EXPECT_TRUE (back->isReleased());
                EXPECT_EQ (voicePlaying (fx, c), nullptr);
            }
}

TEST (SynthesiserMono, AReStruckWinningNoteStartsAgain)
{
    VoiceFixture fx (4);
    longReleasePatch (fx);
    fx.synth.monoMode = true;
    fx.synth.voiceLimit = 1;
    fx.synth.notePriority = 2; // High: 60 only joins the list
    fx.noteOn (64);
    fx.noteOn (60);
    fx.render (256);
    BrevalonVoice* before = voicePlaying (fx, 64);
    ASSERT_NE (before, nullptr);
    EXPECT_EQ (voicePlaying (fx, 60), nullptr);

    fx.noteOn (64);
    EXPECT_EQ (fx.synth.heldNotes[(size_t) fx.synth.heldNoteCount - 1].note, 64) << "moved to the end of the list";
    BrevalonVoice* after = voicePlaying (fx, 64);
    ASSERT_NE (after, nullptr);
    EXPECT_NE (after, before) << "with retrigger on the note starts on a new voice";
    EXPECT_TRUE (before->isReleased() || before->fadeCountdown > 0);
}

// The passes leave out voices they found silent; every way a note starts must
// bring its voice back, and a held note must keep its voice in every pass.
TEST (SynthesiserPasses, ANoteStartedOnAVoiceFoundSilentSoundsInEveryBlockUntilItEnds)
{
    struct Case
    {
        bool mono;
        bool legato;
        const char* name;
    };
    for (const auto& c : { Case { false, false, "poly" }, Case { true, false, "mono" }, Case { true, true, "mono legato" } })
    {
        SCOPED_TRACE (c.name);
        VoiceFixture fx (4);
        fx.soloOscillator (0);
        fx.synth.voiceLimit = c.mono ? 1 : 4;
        fx.synth.monoMode = c.mono;
        fx.synth.legatoMode = c.legato;
        const auto soundsInEveryBlock = [&fx] (int blocks)
        {
            const auto out = fx.render (64 * blocks, 64);
            for (int b = 0; b < blocks; ++b)
                if (! (out.getMagnitude (0, b * 64, 64) > 1.0e-3f))
                    return false;
            return true;
        };
        const auto activeVoices = [&fx]
        {
            int n = 0;
            for (auto* v : fx.voices)
                n += v->isVoiceActive() ? 1 : 0;
            return n;
        };

        fx.render (256, 64); // every voice visited and found silent
        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE (round);
            // Each round ends every note first, so the starts find silent voices
            // (in poly mode a chord reaches voices beyond the first).
            const std::vector<int> notes = c.mono ? std::vector<int> { 60 + round } : std::vector<int> { 60, 64, 67 };
            for (int note : notes)
                fx.noteOn (note);
            EXPECT_TRUE (soundsInEveryBlock (6));
            EXPECT_EQ (activeVoices(), (int) notes.size());
            for (int note : notes)
                fx.noteOff (note);
            fx.render (4096, 64);
            ASSERT_EQ (activeVoices(), 0);
            EXPECT_EQ (fx.render (256, 64).getMagnitude (0, 0, 256), 0.0f);
        }

        // A voice added between passes is visited too.
        auto* added = new BrevalonVoice (&fx.context);
        fx.voices.push_back (added);
        fx.synth.addVoice (added);
        fx.synth.voiceLimit = c.mono ? 1 : 5;
        for (int note : { 50, 52, 55, 59, 62 })
            if (! c.mono || note == 50)
                fx.noteOn (note);
        EXPECT_TRUE (soundsInEveryBlock (4));
        EXPECT_EQ (activeVoices(), c.mono ? 1 : 5);
        if (! c.mono)
            EXPECT_TRUE (added->isVoiceActive()) << "the fifth note takes the added voice";
    }
}

} // namespace brevalon::test
